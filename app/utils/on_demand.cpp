#include "utils/on_demand.h"

#include <QCoro/QCoroTimer>
#include <QEvent>

#include <chrono>

namespace on_demand {
namespace {

// Notes the first paint of the widget it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QCoro::Task<> untilDrawn(QPointer<QWidget> page, QString module)
{
    using namespace std::chrono_literals;
    if (!page || nimbel::Modules::isLoaded(module))
        co_return;
    PaintWatch watch;
    page->installEventFilter(&watch);
    // A page that is not on the screen within a quarter of a second (hidden,
    // or made by a test) does not hold the module back any longer.
    for (int i = 0; i < 25 && page && !watch.painted; ++i)
        co_await QCoro::sleepFor(10ms);
    if (page)
        page->removeEventFilter(&watch);
    // One more turn of the event loop: the frame reaches the screen.
    co_await QCoro::sleepFor(0ms);
}

} // namespace on_demand
