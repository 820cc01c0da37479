/*
 * Runs a stopwatch for one task and books the counted time on it. The constructor builds the page,
 * loads the stored value and starts a one-second timer; each tick reaches updateTimer, which
 * counts only while m_running is set. Buttons change m_running or m_shownValue and call redraw,
 * which derives the clock and the start button from them. m_startingValue holds the value at the
 * start of the visit, and finishVisit books the difference, once, whether the end button or the
 * destructor calls it.
 */
#include "screens/studymang/study_session_screen.h"

#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/preferences.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Green and red are the two states of the start button, paused and running; blue marks the end
// button and orange the reset button.
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kSessionRed(0xC6, 0x28, 0x28);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kOrange(0xEF, 0x6C, 0x00);

} // namespace

StudySessionScreen::StudySessionScreen(std::shared_ptr<Task> task, std::shared_ptr<TaskStore> store,
                                       QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_task(std::move(task))
    , m_store(std::move(store))
    , m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("StudySessionScreen"));
    // The title bar is English; the content below it reads right to left.
    setTitle(QStringLiteral("Study Session"));
    const toolkit::Theme& t = toolkit::theme();

    auto* content = new QWidget;
    content->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(buildInfoCard(QStringLiteral("المهمة"), m_task->title, 22));
    column->addWidget(buildInfoCard(QStringLiteral("المادة"), m_task->material, 17));
    column->addWidget(buildInfoCard(QStringLiteral("الوحدة"), m_task->chapter, 17));
    column->addWidget(buildInfoCard(QStringLiteral("المدة المحددة للمهمة"), formatPlanned(m_task->duration), 17));

    auto* heading = new QLabel(QStringLiteral("المؤقت"), content);
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setPixelSize(22);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("color: %1; margin-top: 12px;").arg(t.bodyLarge.name()));
    column->addWidget(heading);

    m_clock = new QLabel(content);
    m_clock->setObjectName(QStringLiteral("sessionClock"));
    m_clock->setAlignment(Qt::AlignCenter);
    // Keeps hours, minutes and seconds in left-to-right order inside the right-to-left content.
    m_clock->setLayoutDirection(Qt::LeftToRight);
    QFont cf = m_clock->font();
    cf.setPixelSize(44);
    cf.setBold(true);
    m_clock->setFont(cf);
    m_clock->setStyleSheet(QStringLiteral("color: %1;").arg(t.bodyLarge.name()));
    column->addWidget(m_clock);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Created without text because redraw sets its label and colour from m_running.
    m_startPause = buildControlButton(QString(), kGreen);
    m_startPause->setObjectName(QStringLiteral("startPauseButton"));
    connect(m_startPause, &QPushButton::clicked, this, [this] { m_running ? stopTimer() : startTimer(); });
    m_end = buildControlButton(QStringLiteral("نهاية الجلسة"), kBlue);
    m_end->setObjectName(QStringLiteral("endButton"));
    connect(m_end, &QPushButton::clicked, this, &StudySessionScreen::endSession);
    buttons->addWidget(m_startPause);
    buttons->addWidget(m_end);
    column->addLayout(buttons);

    m_reset = buildControlButton(QStringLiteral("اعادة المؤقت للقيمة السابقة"), kOrange);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    connect(m_reset, &QPushButton::clicked, this, &StudySessionScreen::resetSession);
    column->addWidget(m_reset);
    column->addStretch();

    setBody(toolkit::makePlainScrollArea(content));

    // Must come before redraw, so that the clock first shows the resumed value and not zero.
    loadPreviousSessionDuration();
    // Without background execution on the desktop the stopwatch counts while its page exists.
    connect(m_tick, &QTimer::timeout, this, &StudySessionScreen::updateTimer);
    // The timer runs from here on, even while the stopwatch is paused. Starting only sets a flag,
    // so the first counted second can come less than a second after the press.
    m_tick->start(1000);
    redraw();
}

// The timer is a child object and is deleted only after this body, in the base class destructor,
// so finishVisit can still stop it.
StudySessionScreen::~StudySessionScreen()
{
    // Leaving the page by any other way than the end button ends the visit here.
    finishVisit();
}

QString StudySessionScreen::formatClock(qint64 seconds)
{
    // 3725 s gives 3725 / 3600 = 1 hour, the remaining 125 s / 60 = 2 minutes, and 3725 % 60 = 5
    // seconds: "1h 2m 5s". Hours are not wrapped into days.
    return QStringLiteral("%1h %2m %3s").arg(seconds / 3600).arg(seconds % 3600 / 60).arg(seconds % 60);
}

QString StudySessionScreen::formatPlanned(std::chrono::minutes duration)
{
    const qint64 minutes = duration.count();
    // 90 minutes gives 90 / 60 = 1 and 90 % 60 = 30; 45 minutes reads "0h 45m".
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QString StudySessionScreen::clockText() const
{
    return m_clock->text();
}

void StudySessionScreen::loadPreviousSessionDuration()
{
    // The key is made from the title, so tasks with equal titles resume from the same value. With
    // nothing stored, both values stay 0.
    if (const auto stored = toolkit::Preferences::instance().getInt(TaskStore::sessionKey(m_task->title))) {
        // Both values start out equal, so a visit without counting adds nothing to the study time.
        m_startingValue = *stored;
        m_shownValue = *stored;
    }
}

void StudySessionScreen::saveSessionDuration()
{
    toolkit::Preferences::instance().setInt(TaskStore::sessionKey(m_task->title), m_shownValue);
}

void StudySessionScreen::updateTimer()
{
    // Ticks keep coming while paused; this is what makes the pause hold.
    if (!m_running)
        return;
    ++m_shownValue;
    redraw();
    // Stores the stopwatch value only. The task's study time is left alone until finishVisit.
    saveSessionDuration();
}

void StudySessionScreen::startTimer()
{
    m_running = true;
    redraw();
}

void StudySessionScreen::stopTimer()
{
    m_running = false;
    redraw();
}

void StudySessionScreen::resetSession()
{
    // Goes back to the start of this visit, not to zero: resumed at 600 and now at 900, the clock
    // returns to 600, and ending then adds 0. The stored value is not rewritten here; the next
    // counted tick or finishVisit does that.
    m_shownValue = m_startingValue;
    m_running = false;
    redraw();
}

void StudySessionScreen::endSession()
{
    // Finishes before the page is popped, while the page surely still exists. The destructor's
    // later call then returns at once.
    finishVisit();
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    // Pops only when this page is on top, so that another page lying over it is not closed
    // instead.
    if (nav && nav->topPage() == this)
        nav->pop();
}

void StudySessionScreen::finishVisit()
{
    // Both endSession and the destructor come here; without this check the same time would be
    // added to the task twice.
    if (m_visitFinished)
        return;
    m_visitFinished = true;
    m_tick->stop();
    m_running = false;
    // Only the time counted during this visit is new study time; the value the
    // stopwatch resumed from was added when the earlier visit ended.
    m_task->accumulatedStudyTime += std::max<qint64>(0, m_shownValue - m_startingValue);
    auto& prefs = toolkit::Preferences::instance();
    // The full stopwatch value is stored for the next visit, while the task gets only the
    // difference: resumed at 600 and ended at 900 stores 900 and adds 300.
    prefs.setInt(TaskStore::sessionKey(m_task->title), m_shownValue);
    prefs.setInt(TaskStore::accumulatedKey(m_task->title), m_task->accumulatedStudyTime);
    // The store is optional; without it the task object and the preferences are still updated.
    if (m_store)
        m_store->save();
}

// Has to be called after each change of m_shownValue or m_running, as nothing else updates the
// clock or the start button.
void StudySessionScreen::redraw()
{
    m_clock->setText(formatClock(m_shownValue));
    m_startPause->setText(m_running ? QStringLiteral("استراحة") : QStringLiteral("بدء الدراسة"));
    const QColor colour = m_running ? kSessionRed : kGreen;
    // setStyleSheet replaces the whole sheet, so the shape is repeated here; keep it equal to
    // buildControlButton or this button will differ from its neighbours.
    m_startPause->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                               " border-radius: 10px; padding: 12px 18px; font-size: 17px; }")
                                    .arg(colour.name()));
}

QWidget* StudySessionScreen::buildInfoCard(const QString& label, const QString& value, int textSize)
{
    const toolkit::Theme& t = toolkit::theme();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("infoCard"));
    // The background is tied to the object name because QLabel is itself a QFrame, and a plain
    // QFrame rule would match the labels too.
    card->setStyleSheet(QStringLiteral("QFrame#infoCard { background: %1; border-radius: 12px; }"
                                       "QLabel { color: %2; background: transparent; }")
                            .arg(t.surface.name(), t.bodyLarge.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    // The label reads ":المهمة" left to right, so its colon faces the value at its left.
    auto* name = new QLabel(QStringLiteral(":") + label, card);
    name->setObjectName(QStringLiteral("infoLabel"));
    name->setTextFormat(Qt::PlainText);
    QFont nf = name->font();
    nf.setPixelSize(textSize);
    nf.setBold(true);
    name->setFont(nf);
    name->setLayoutDirection(Qt::LeftToRight);
    auto* shown = new QLabel(value, card);
    shown->setObjectName(QStringLiteral("infoValue"));
    shown->setWordWrap(true);
    // Beside the label, whatever the value's own direction ("1h 30m" included).
    shown->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    QFont vf = shown->font();
    vf.setPixelSize(textSize);
    shown->setFont(vf);
    // The card takes the content's right-to-left direction, so the label added first stands at the
    // right and the value fills the rest of the width.
    row->addWidget(name);
    row->addWidget(shown, 1);
    return card;
}

QPushButton* StudySessionScreen::buildControlButton(const QString& label, const QColor& colour)
{
    auto* button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 10px; padding: 12px 18px; font-size: 17px; }")
                              .arg(colour.name()));
    return button;
}
