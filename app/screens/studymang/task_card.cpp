/*
 * Shows one task as a card and turns mouse input into requests, without changing the task itself.
 * A left press starts a timer: released in time over the card it asks to open, held until the
 * timer fires it asks for the options, as a context menu event does. The check button only asks
 * for a toggle. m_longPressed carries the outcome of a press to its release, so that one press
 * does not ask for both.
 */
#include "screens/studymang/task_card.h"

#include "toolkit/text_label.h"
#include "toolkit/theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TaskCard::TaskCard(std::shared_ptr<Task> task, QWidget* parent)
    : QFrame(parent)
    , m_task(std::move(task))
    , m_check(new QToolButton(this))
    , m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("taskCard"));
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    const toolkit::Theme& t = toolkit::theme();
    setStyleSheet(QStringLiteral("QFrame#taskCard { background: %1; border-radius: 12px; }"
                                 "QLabel { color: %2; background: transparent; }")
                      .arg(t.surface.name(), t.bodyLarge.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    m_check->setObjectName(QStringLiteral("taskCheck"));
    m_check->setCheckable(true);
    // The completion state is read here, at construction; the mark and its colour are not updated
    // later by this class.
    m_check->setChecked(m_task->isCompleted);
    m_check->setText(m_task->isCompleted ? QStringLiteral("☑") : QStringLiteral("☐"));
    m_check->setAutoRaise(true);
    m_check->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 26px; border: none; }")
                               .arg(m_task->isCompleted ? t.primary.name() : t.bodyMedium.name()));
    connect(m_check, &QToolButton::clicked, this, [this] {
        // A checkable button has already flipped itself when clicked arrives, so this puts back
        // the task's real state.
        m_check->setChecked(m_task->isCompleted);   // the planner decides and redraws
        Q_EMIT toggleRequested();
    });
    row->addWidget(m_check, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = toolkit::textLabel(m_task->title, this);
    title->setObjectName(QStringLiteral("taskTitle"));
    QFont tf = title->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    title->setFont(tf);
    title->setWordWrap(true);
    text->addWidget(title);
    // A line whose value is empty ends at its colon: a space left at the end of
    // a right-to-left line pushes the line's first letter out of the label.
    const QStringList lines = {QString(QStringLiteral("المادة: ") + m_task->material).trimmed(),
                               QString(QStringLiteral("الوحدة: ") + m_task->chapter).trimmed(),
                               durationText(m_task->duration).trimmed()};
    auto* details = toolkit::textLabel(lines.join(QLatin1Char('\n')), this);
    details->setObjectName(QStringLiteral("taskDetails"));
    details->setWordWrap(true);
    QFont df = details->font();
    df.setPixelSize(14);
    details->setFont(df);
    text->addWidget(details);
    row->addLayout(text, 1);

    // Fires once per press, after half a second.
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        Q_EMIT optionsRequested();
    });
}

QString TaskCard::durationText(std::chrono::minutes duration)
{
    // 90 minutes gives 1 hour and 30 minutes; both numbers are shown even when zero.
    const qint64 minutes = duration.count();
    return QStringLiteral("المدة: ") + QString::number(minutes / 60) + QStringLiteral(" ساعات ")
        + QString::number(minutes % 60) + QStringLiteral(" دقائق");
}

void TaskCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Clears the mark left by an earlier long press or context menu; otherwise this press
        // could not open the card.
        m_longPressed = false;
        m_longPress->start();
    }
    QFrame::mousePressEvent(event);
}

void TaskCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // An inactive timer also counts as long: it has fired, was stopped by the context menu, or
        // was never started by a press on this card.
        const bool wasLong = m_longPressed || !m_longPress->isActive();
        m_longPress->stop();
        // Moving off the card before releasing cancels the tap.
        if (!wasLong && rect().contains(event->position().toPoint()))
            Q_EMIT openRequested();
    }
    QFrame::mouseReleaseEvent(event);
}

void TaskCard::contextMenuEvent(QContextMenuEvent* event)
{
    // Stops a press in progress from asking for the options a second time, and the flag keeps its
    // release from opening the card.
    m_longPress->stop();
    m_longPressed = true;
    event->accept();
    Q_EMIT optionsRequested();
}
