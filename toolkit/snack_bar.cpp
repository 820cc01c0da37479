/*
 * Shows short messages along the bottom edge of a host widget, which is the context's navigator or
 * else its window. Each host gets one bar, created with its first message and reused afterwards,
 * with its own queue and single-shot timer. A running timer means a message is on screen: new
 * texts then wait, and each timeout shows the next one or hides the bar.
 */
#include "toolkit/snack_bar.h"

#include "toolkit/navigator.h"
#include "toolkit/text_label.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace toolkit {
namespace {

constexpr int kDurationMs = 4000;

QStringList& history()
{
    static QStringList list;
    return list;
}

// Lives as a child of the host widget; shows queued texts one after another.
class SnackBarHost : public QWidget {
public:
    explicit SnackBarHost(QWidget* host)
        : QWidget(host)
        , m_label(textLabel(QString(), this))
    {
        // forHost() finds the bar again by this name, and the style sheet in next() selects by it.
        setObjectName(QStringLiteral("snackBar"));
        m_label->setObjectName(QStringLiteral("snackBarText"));
        m_label->setWordWrap(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->addWidget(m_label);
        setAttribute(Qt::WA_StyledBackground);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { next(); });
        // The bar is not in the host's layout, so it watches the host's resize events to stay at
        // the bottom edge.
        host->installEventFilter(this);
        hide();
    }

    static SnackBarHost* forHost(QWidget* host)
    {
        auto* existing = host->findChild<SnackBarHost*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
        return existing ? existing : new SnackBarHost(host);
    }

    void enqueue(const QString& text)
    {
        m_queue.enqueue(text);
        if (!m_timer.isActive())
            next();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A hidden bar needs no update here, since next() places it before showing it.
        if (watched == parent() && event->type() == QEvent::Resize && isVisible())
            place();
        return QWidget::eventFilter(watched, event);
    }

private:
    void next()
    {
        // The timer is not restarted here, so the next enqueue() finds it idle and shows its text
        // at once.
        if (m_queue.isEmpty()) {
            hide();
            return;
        }
        const Theme& t = theme();
        const QColor bg = t.dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x32, 0x32, 0x32);
        const QColor fg = t.dark ? QColor(0x12, 0x12, 0x12) : QColor(0xF5, 0xF5, 0xF5);
        setStyleSheet(QStringLiteral("#snackBar { background: %1; } #snackBarText { color: %2; font-size: 14px; }")
                          .arg(bg.name(), fg.name()));
        m_label->setText(m_queue.dequeue());
        // Placed after the text is set, because the height depends on how the text wraps.
        place();
        show();
        raise();
        m_timer.start(kDurationMs);
    }

    // The 32 and 28 are the layout's margins, 16 on each side and 14 above and below. A host 400
    // wide gives a label of 368, and text wrapping to a height of 40 gives a bar 68 tall.
    void place()
    {
        auto* host = parentWidget();
        const int width = host->width();
        m_label->setFixedWidth(qMax(0, width - 32));
        const int height = m_label->heightForWidth(m_label->width()) + 28;
        setGeometry(0, host->height() - height, width, height);
    }

    QLabel* m_label;
    QQueue<QString> m_queue;
    QTimer m_timer;
};

} // namespace

void showSnackBar(QWidget* context, const QString& text)
{
    // Recorded before a host is looked for, so a text that finds none is still in the history.
    history().append(text);
    QWidget* host = Navigator::of(context);
    if (!host && context)
        host = context->window();
    if (!host)
        return;
    SnackBarHost::forHost(host)->enqueue(text);
}

QStringList snackBarHistory()
{
    return history();
}

void clearSnackBarHistory()
{
    history().clear();
}

} // namespace toolkit
