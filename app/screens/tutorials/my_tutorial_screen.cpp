/*
 * Shows the signed-in user's courses as a grid, with a strip of upcoming live sessions above it.
 * The constructor puts a progress indicator in both areas and starts two independent listeners, so
 * either part can fill or fail first. Each result is stored and its area rebuilt from scratch by
 * showCourses() or showSessions(), while an error replaces the area's content through showError().
 * A change signal follows each rebuild or error, once the widgets are in place.
 */
#include "screens/tutorials/my_tutorial_screen.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "common/log.h"
#include "resources/tutorial_service.h"
#include "screens/tutorials/tutorial_cards.h"
#include "screens/tutorials/tutorial_catalogue.h"
#include "screens/tutorials/tutorial_dashboard_students_screen.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/clock.h"
#include "toolkit/navigator.h"
#include "toolkit/with_navigator.h"
#include "toolkit/network_image.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "utils/url_launcher.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* tutorialLabel(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// Empties a layout by taking its first item until none is left. takeAt() hands over the item,
// which is deleted here, but not the widget, which needs its own deletion. Widgets inside a nested
// layout would not be reached, so the two areas hold widgets directly.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deferred deletion lets a widget finish an event it may still be handling.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// A time that cannot be parsed becomes an invalid QDateTime, which Qt orders before every valid
// one, so such a session sorts to the front.
QDateTime startOf(const LiveSessionItem& item)
{
    return parseLessonTime(item.liveLesson.dateTime).value_or(QDateTime());
}

} // namespace

MyTutorialCard::MyTutorialCard(QString photoUrl, QString name, QString module, QString teacher, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MyTutorialCard"));
    setCursor(Qt::PointingHandCursor);
    // Mirrors the row below, so its first widget stands at the right edge. It would also turn a
    // plain AlignRight into left, which is why the labels' alignment carries AlignAbsolute.
    setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    auto* picture = new toolkit::NetworkImage(photoUrl);
    picture->setFit(toolkit::NetworkImage::Fit::Cover);
    picture->setCornerRadius(12);
    picture->setFixedHeight(150);
    // Lets clicks on the picture reach the card, which is what emits clicked().
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(picture);
    auto* title = tutorialLabel(name, QStringLiteral("font-weight: bold; font-size: 18px; color: white;"));
    title->setObjectName(QStringLiteral("name"));
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    auto* teacherLabel = tutorialLabel(teacher, QStringLiteral("color: #E0E0E0;"));
    teacherLabel->setObjectName(QStringLiteral("teacher"));
    // The teacher's name gives way when space is short, while the module keeps its natural width;
    // a long name therefore cannot widen the card.
    teacherLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(courseIcon(0xe7fd));
    row->addWidget(teacherLabel, 1);
    row->addWidget(courseIcon(0xe865));
    auto* moduleLabel = tutorialLabel(module, QStringLiteral("color: #E0E0E0;"));
    moduleLabel->setObjectName(QStringLiteral("module"));
    row->addWidget(moduleLabel);
    column->addLayout(row);
    column->addStretch(1);
    // The card reads right to left whatever the script of its texts: a name
    // written in Latin letters starts at the right edge too.
    for (QLabel* label : {title, teacherLabel, moduleLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void MyTutorialCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Counts only a left-button release inside the card, so dragging off it before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void MyTutorialCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, QColor(0x26, 0x2A, 0x33));
}

QList<LiveSessionItem> MyTutorialScreen::sortedSessions(QList<LiveSessionItem> sessions)
{
    // Earliest first, and stable: sessions at 18:00, 09:00 and 18:00 come out as 09:00 followed by
    // the two 18:00 ones in the order they arrived. The list is taken by value, so the caller's
    // copy keeps its order.
    std::stable_sort(sessions.begin(), sessions.end(), [](const LiveSessionItem& a, const LiveSessionItem& b) {
        return startOf(a) < startOf(b);
    });
    return sessions;
}

MyTutorialScreen::MyTutorialScreen(std::shared_ptr<cloud::Firestore> store, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_service(store)
    , m_store(TutorialService(store).store())
{
    setObjectName(QStringLiteral("MyTutorialScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("دوراتي"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    m_strip = new QWidget;
    m_stripLayout = new QVBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    column->addWidget(m_strip);
    m_area = new QWidget;
    m_areaLayout = new QVBoxLayout(m_area);
    m_areaLayout->setContentsMargins(0, 0, 0, 0);
    m_areaLayout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    // The course area takes the height the strip leaves, and all of it once the strip is hidden.
    column->addWidget(m_area, 1);
    setBody(body);

    const auto user = cloud::auth()->currentUser();
    const QString uid = user ? user->uid : QString();
    // The callbacks come through this page's context: none arrives after it is gone.
    m_coursesListener = m_service.getUserTutorials(
        uid, this,
        [this](const QList<Tutorial>& courses) {
            m_coursesLoaded = true;
            m_courses = courses;
            showCourses();
        },
        [this](const cloud::Error& e) {
            // An error counts as loaded as well: the flag says that an answer has come, not that
            // it was a good one. m_courses keeps what the last good answer gave.
            m_coursesLoaded = true;
            showError(m_areaLayout, QString::fromUtf8(e.what()));
            Q_EMIT coursesChanged();
        });
    m_sessionsListener = m_service.getUserLiveSessions(
        uid, this,
        [this](const QList<LiveSessionItem>& sessions) {
            // The flag and the sorted list are set before the rebuild, because showSessions()
            // reads m_sessions and listeners to sessionsChanged() may read either.
            m_sessionsLoaded = true;
            m_sessions = sortedSessions(sessions);
            showSessions();
        },
        [this](const cloud::Error& e) {
            m_sessionsLoaded = true;
            showError(m_stripLayout, QString::fromUtf8(e.what()));
            Q_EMIT sessionsChanged();
        });
}

void MyTutorialScreen::showError(QVBoxLayout* layout, const QString& error)
{
    clear(layout);
    // The grid was among the widgets just scheduled for deletion, so the pointer is dropped before
    // it can dangle. An error in the strip leaves the grid alone.
    if (layout == m_areaLayout)
        m_grid = nullptr;
    layout->addWidget(tutorialLabel(QStringLiteral("Error: ") + error), 0, Qt::AlignCenter);
}

void MyTutorialScreen::showCourses()
{
    clear(m_areaLayout);
    // The old grid goes with the cleared area; in the empty case below no new one is made, and the
    // pointer stays null.
    m_grid = nullptr;
    if (m_courses.isEmpty()) {
        auto* none = tutorialLabel(QStringLiteral("لم تشترك في دورات بعد"), QStringLiteral("font-size: 25px;"));
        // emptyText() finds the label by this name, so the two must change together.
        none->setObjectName(QStringLiteral("empty"));
        m_areaLayout->addWidget(none, 0, Qt::AlignCenter);
        Q_EMIT coursesChanged();
        return;
    }
    auto* scroll = toolkit::makePlainScrollArea();
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = CourseGrid::withMaxExtent(400, 300, 8);
    for (const Tutorial& t : m_courses) {
        // The first photo serves as the cover; a course without photos passes an empty address, as
        // first() must not be called on an empty list.
        auto* card = new MyTutorialCard(t.photoUrls.isEmpty() ? QString() : t.photoUrls.first(), t.name, t.module,
                                        t.teacher);
        // The course is captured by value, since m_courses may be replaced by a later answer while
        // this card still exists.
        connect(card, &MyTutorialCard::clicked, this, [this, t] {
            toolkit::withNavigator(
                this, [&](toolkit::Navigator& nav) { nav.push(new TutorialDashboardStudentsScreen(t, m_store)); });
        });
        m_grid->addCard(card);
    }
    holderLayout->addWidget(m_grid);
    // Takes up the spare height, so a few cards stay at the top and are not spread over the page.
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    m_areaLayout->addWidget(scroll);
    Q_EMIT coursesChanged();
}

void MyTutorialScreen::showSessions()
{
    clear(m_stripLayout);
    if (m_sessions.isEmpty()) {
        // Without sessions the strip gives its height to the courses; the path below must show it
        // again, because a later answer may bring some.
        m_strip->hide();
        Q_EMIT sessionsChanged();
        return;
    }
    m_strip->show();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("liveStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(350);
    // The row fills the fixed height of the strip, while its width may grow past the viewport and
    // scroll sideways: four cards of 250 already need more than 1000 pixels.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The clock is read once, so that all cards of one build are judged against the same instant.
    // A button keeps the state it gets here until the strip is built again.
    const QDateTime now = toolkit::now();
    for (const LiveSessionItem& item : m_sessions) {
        const QDateTime start = startOf(item);
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("liveSessionCard"));
        card->setFixedWidth(250);
        card->setStyleSheet(QStringLiteral("#liveSessionCard { background: #262A33; border-radius: 12px; }"));
        auto* lines = new QVBoxLayout(card);
        lines->addWidget(tutorialLabel(QStringLiteral("جلسة مباشرة قادمة"), QStringLiteral("font-weight: bold; font-size: 18px;")));
        lines->addWidget(tutorialLabel(QStringLiteral("تبدأ في: ") + TutorialDashboardStudentsScreen::formatStart(start)));
        auto* topic = tutorialLabel(QStringLiteral("موضوع الحصة : ") + item.liveLesson.title);
        // The card's width is fixed, so a long topic has to grow downwards.
        topic->setWordWrap(true);
        lines->addWidget(topic);
        lines->addWidget(tutorialLabel(item.tutorialName));
        auto* join = new QPushButton(QStringLiteral("Join Live Session"));
        join->setObjectName(QStringLiteral("joinLive"));
        // Strictly later than the start: for a session at 18:00 the button is still disabled at
        // exactly 18:00:00.000 and enabled one millisecond after.
        join->setEnabled(now > start);
        const QString link = item.liveLesson.meetLink;
        connect(join, &QPushButton::clicked, this, [this, link] {
            const QUrl url(link);
            // Accepts only http and https links that name a host. Text such as "room/abc" has no
            // scheme and is refused, as are links that would open some other kind of handler.
            const bool web = (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                && !url.host().isEmpty();
            // The tests run from left to right and stop at the first failure, so launch() is tried
            // only on a link that passed the others. Whichever step fails, the user sees the same
            // message with the link.
            if (!web || !url_launcher::canLaunch(url) || !url_launcher::launch(url))
                toolkit::showSnackBar(this, QStringLiteral("Could not launch ") + link);
        });
        lines->addStretch(1);
        lines->addWidget(join);
        rowLayout->addWidget(card);
    }
    // Keeps the cards together at the start of the row when they do not fill the strip.
    rowLayout->addStretch(1);
    scroll->setWidget(row);
    m_stripLayout->addWidget(scroll);
    Q_EMIT sessionsChanged();
}

QList<QPushButton*> MyTutorialScreen::joinButtons() const
{
    // Searches the widget tree by the name given in showSessions(), so no separate list of buttons
    // has to be kept in step with the rebuilds.
    return m_strip->findChildren<QPushButton*>(QStringLiteral("joinLive"));
}

QString MyTutorialScreen::emptyText() const
{
    const QLabel* none = m_area->findChild<QLabel*>(QStringLiteral("empty"));
    return none ? none->text() : QString();
}
