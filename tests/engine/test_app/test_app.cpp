// A small application library for the engine's and the program's tests. Its
// root view tells what the engine gave it through dynamic properties:
//   "entry"       which entry point ran
//   "arguments"   the arguments it received
//   "services"    the services it found when it started
//   "font_changes" how many font reloads reached its widgets
//   "posted_work"  set by work the entry point posts to the event loop
// With NIMBEL_TEST_APP_CLOSE_WHEN_SHOWN set in the environment it closes the
// window (as the user would) once the window is visible.
#include <nimbel/app_entry.h>
#include <nimbel/services.h>

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

namespace {

class FontChangeCounter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationFontChange && watched == parent())
            parent()->setProperty("font_changes", parent()->property("font_changes").toInt() + 1);
        return false;
    }
};

void Start(nimbel::AppContext* context, const char* entry)
{
    QWidget* root = context->root;
    root->setProperty("entry", QString::fromLatin1(entry));
    root->setProperty("arguments", context->arguments);
    root->setProperty("assets", context->assetsPath);
    root->setProperty("services", context->services->names());
    root->setProperty("font_changes", 0);
    root->installEventFilter(new FontChangeCounter(root));

    auto* layout = new QVBoxLayout(root);
    auto* label = new QLabel(QStringLiteral("test application"), root);
    label->setObjectName(QStringLiteral("content"));
    layout->addWidget(label);
    QMetaObject::invokeMethod(root, [root] { root->setProperty("posted_work", true); }, Qt::QueuedConnection);

    if (qEnvironmentVariableIsSet("NIMBEL_TEST_APP_CLOSE_WHEN_SHOWN")) {
        auto* timer = new QTimer(root);
        QObject::connect(timer, &QTimer::timeout, root, [root] {
            if (root->window() != root && root->window()->isVisible())
                root->window()->close();
        });
        timer->start(20);
    }
}

} // namespace

NIMBEL_APP_ENTRY void nimbel_app_main(nimbel::AppContext* context)
{
    Start(context, "default");
}

NIMBEL_APP_ENTRY void alternate_main(nimbel::AppContext* context)
{
    Start(context, "alternate");
}

NIMBEL_APP_ENTRY void throwing_main(nimbel::AppContext* context)
{
    context->root->setProperty("entry", QStringLiteral("throwing"));
    throw std::runtime_error("entry failed");
}
