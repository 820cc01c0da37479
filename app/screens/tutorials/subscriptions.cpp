/*
 * Shows one page of a stack at a time: spinner, blank page, message, course list or subscriber
 * table. The constructor starts fetchTutorials(), which fills m_courses and calls showCourses(); a
 * tapped card starts fetchSubscribers(), which ends in showSubscribers() or back at the list.
 * m_loading is set for the length of a read and blocks card taps and the back arrow meanwhile.
 * m_chosenId and m_chosenName are filled only while a course's subscribers are shown, and
 * showCourses() clears them.
 */
#include "screens/tutorials/subscriptions.h"

#include "cloud/app.h"
#include "common/log.h"
#include "resources/tutorial_service.h"
#include "common/spawn.h"
#include "screens/tutorials/glyph_icon.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/theme.h"
#include "screens/tutorials/teacher_pages.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "utils/failure.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An absent key and a value of another type both give an empty string, so a course or user without
// a usable name still gets its card or row.
QString subscriptionTextOf(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = data.find(key);
    return (v && v->isText()) ? v->asText() : QString();
}

// Nanoseconds decide only between equal seconds: 10 s + 5 ns comes before 10 s + 9 ns, and both
// come before 11 s + 0 ns.
bool earlier(const cloud::Timestamp& a, const cloud::Timestamp& b)
{
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanos < b.nanos;
}

} // namespace

Subscriptions::Subscriptions(QWidget* parent) : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("Subscriptions"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الدورات"));

    m_stack = new QStackedWidget;
    m_spinner = toolkit::makeCentredProgressIndicator();
    m_stack->addWidget(m_spinner);
    m_blank = new QWidget;
    m_stack->addWidget(m_blank);
    m_empty = new QLabel;
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);

    auto* scroll = toolkit::makePlainScrollArea();
    auto* holder = new QWidget;
    m_courseLayout = new QVBoxLayout(holder);
    m_courseLayout->setContentsMargins(12, 12, 12, 12);
    m_courseLayout->setSpacing(8);
    // This stretch has to stay the last item: it pushes the cards to the top, and showCourses()
    // inserts new cards just before it.
    m_courseLayout->addStretch(1);
    scroll->setWidget(holder);
    m_courseList = scroll;
    m_stack->addWidget(m_courseList);

    m_table = new QTableWidget(0, 3);
    m_table->setObjectName(QStringLiteral("subscribers"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("الرقم"), QStringLiteral("الاسم"), QStringLiteral("تاريخ الاشتراك")});
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(60);
    m_table->horizontalHeader()->setFixedHeight(60);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setStyleSheet(QStringLiteral("QTableWidget::item { padding-left: 20px; padding-right: 20px; }"));
    m_stack->addWidget(m_table);
    setBody(m_stack);

    velnor::spawn(fetchTutorials(), QStringLiteral("Error fetching courses"));
}

void Subscriptions::setLoading()
{
    m_loading = true;
    m_stack->setCurrentWidget(m_spinner);
}

// Leaves the blank page showing. After a failed course read that is where the page stays, while
// fetchSubscribers() follows up with showCourses() to bring the list back.
void Subscriptions::fail(const velnor::Error& failure)
{
    m_loading = false;
    m_stack->setCurrentWidget(m_blank);
    toolkit::showSnackBar(this, failureText(failure, QLocale::Arabic));
}

QCoro::Task<> Subscriptions::fetchTutorials()
{
    // The page can be closed during the wait. The pointer then turns null, and the coroutine must
    // end without touching a member.
    QPointer<Subscriptions> self(this);
    setLoading();
    const auto user = cloud::auth()->currentUser();
    const QString uid = user ? user->uid : QString();
    QList<Course> courses;
    try {
        const cloud::QuerySnapshot snapshot = co_await TutorialService().coursesBy(uid).get();
        for (const cloud::DocumentSnapshot& doc : snapshot.docs())
            courses.append({doc.id(), subscriptionTextOf(doc.data(), QStringLiteral("name"))});
    } catch (const std::exception& e) {
        // The failure is logged even when the page is gone; only the message on screen depends on
        // self.
        const velnor::Error failure = asError(e);
        velnor::logLine(QStringLiteral("Error fetching courses: ") + failure.text());
        if (self)
            self->fail(failure);
        co_return;
    }
    if (!self)
        co_return;
    self->m_courses = courses;
    self->m_loading = false;
    self->showCourses();
}

void Subscriptions::showCourses()
{
    // Clears what the subscriber view left behind, so this works as the way back from it as well
    // as for the first showing. The cards are rebuilt from m_courses without a new read.
    m_chosenId.clear();
    m_chosenName.clear();
    m_table->setRowCount(0);
    if (m_back) {
        appBar()->setLeading(nullptr); // the app bar deletes the subscriber view's arrow
        m_back = nullptr;
    }
    appBar()->setAutomaticBackButton(true);
    setTitle(QStringLiteral("الدورات"));
    for (QAbstractButton* card : std::as_const(m_courseCards)) {
        m_courseLayout->removeWidget(card);
        // Hiding takes the old card off the page at once, while deleteLater() leaves its
        // destruction to the event loop, so a card whose click is still being handled is not
        // destroyed under it.
        card->hide();
        card->deleteLater();
    }
    m_courseCards.clear();
    if (m_courses.isEmpty()) {
        m_empty->setText(QStringLiteral("لا توجد دورات"));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    for (int i = 0; i < m_courses.size(); ++i) {
        auto* card = new QPushButton;
        card->setObjectName(QStringLiteral("registrationCourse"));
        card->setCursor(Qt::PointingHandCursor);
        card->setMinimumHeight(56);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 8, 16, 8);
        auto* name = new QLabel(m_courses[i].name);
        name->setTextFormat(Qt::PlainText);
        row->addWidget(name, 1);
        // Onward is the reading direction: leftward on this right-to-left page.
        auto* arrow = new QLabel;
        arrow->setObjectName(QStringLiteral("registrationArrow"));
        arrow->setPixmap(isRightToLeft() ? glyphPixmap(glyphs::ForwardRtl, Qt::gray, 18, QStringLiteral("‹"))
                                         : glyphPixmap(glyphs::Forward, Qt::gray, 18, QStringLiteral("›")));
        row->addWidget(arrow);
        // The click handler keeps its own copy, so it does not depend on m_courses staying
        // unchanged or on the index i.
        const Course course = m_courses[i];
        // Taps during a running read are dropped, so a second tap cannot start another read beside
        // the first.
        connect(card, &QPushButton::clicked, this, [this, course] {
            if (!m_loading)
                velnor::spawn(fetchSubscribers(course.id, course.name), QStringLiteral("Error fetching subscribers"));
        });
        // The last position belongs to the stretch. With two cards present count() is 3, so the
        // new card goes in at index 2, below both cards and above the stretch.
        m_courseLayout->insertWidget(m_courseLayout->count() - 1, card);
        m_courseCards.append(card);
    }
    m_stack->setCurrentWidget(m_courseList);
}

// id and name are taken by value because the coroutine still uses them after its first wait, when
// the caller's strings may be gone.
QCoro::Task<> Subscriptions::fetchSubscribers(QString id, QString name)
{
    QPointer<Subscriptions> self(this);
    setLoading();
    QList<Subscriber> subscribers;
    bool exists = false;
    try {
        const TutorialService store;
        const cloud::DocumentSnapshot course = co_await store.course(id).get();
        exists = course.exists();
        const cloud::Value* members = course.field(QStringLiteral("members"));
        if (exists && members && members->isList()) {
            // The entries are read in place from the course snapshot, which has to outlive the
            // loop and does so as a local of this coroutine. A uid listed twice gives two rows.
            for (const cloud::Value& entry : members->asList()) {
                if (!entry.isMap())
                    continue;
                const cloud::ValueMap& member = entry.asMap();
                const cloud::Value* uid = member.find(QStringLiteral("uid"));
                const cloud::Value* joined = member.find(QStringLiteral("dateJoined"));
                // Entries without a non-empty text uid or a real timestamp are skipped, since the
                // first is needed to find the user and the second to sort and show the row.
                if (!uid || !uid->isText() || uid->asText().isEmpty() || !joined || !joined->isTimestamp())
                    continue;
                // Users are read one after another, so the time grows with the number of members.
                // An exception from one of these reads leaves the loop and drops the rows gathered
                // so far; no partial table is shown.
                const cloud::DocumentSnapshot user =
                    co_await store.user(uid->asText()).get();
                if (!user.exists())
                    continue; // a member whose account is gone is left out
                subscribers.append({subscriptionTextOf(user.data(), QStringLiteral("username")), joined->asTimestamp()});
            }
        }
    } catch (const std::exception& e) {
        const velnor::Error failure = asError(e);
        velnor::logLine(QStringLiteral("Error fetching subscribers: ") + failure.text());
        if (self) {
            // The order matters: fail() switches to the blank page, and showCourses() then
            // replaces it with the list while the message stays up.
            self->fail(failure);
            self->showCourses();
        }
        co_return;
    }
    if (!self)
        co_return;
    self->m_loading = false;
    // The course was deleted after the list was read. The page goes back to that list, which still
    // holds its card until the courses are read again.
    if (!exists) {
        self->showCourses();
        co_return;
    }
    // A stable sort keeps members with the same join time in the order of the stored list.
    std::stable_sort(subscribers.begin(), subscribers.end(),
                     [](const Subscriber& a, const Subscriber& b) { return earlier(a.joined, b.joined); });
    // Set only after a successful read and before showSubscribers(), which takes the page title
    // from m_chosenName.
    self->m_chosenId = id;
    self->m_chosenName = name;
    self->showSubscribers(subscribers);
}

void Subscriptions::showSubscribers(const QList<Subscriber>& subscribers)
{
    setTitle(m_chosenName);
    appBar()->setAutomaticBackButton(false);
    // An arrow still in place from an earlier showing is kept. showCourses() removes it, so coming
    // from the list creates a new one.
    if (!m_back) {
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("subscribersBack"));
        m_back->setAutoRaise(true);
        // The same arrow as every other page's back button.
        m_back->setText(isRightToLeft() ? QStringLiteral("→") : QStringLiteral("←"));
        m_back->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 22px; border: none; }")
                                  .arg(toolkit::theme().bodyLarge.name()));
        connect(m_back, &QToolButton::clicked, this, [this] { backToCourses(); });
        toolkit::Navigator::markBackButton(m_back);
        appBar()->setLeading(m_back);
    }
    if (subscribers.isEmpty()) {
        m_empty->setText(QStringLiteral("لا يوجد مشتركين"));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // Each row gets all three cells below, which rows() relies on when it reads them without a
    // null check. Numbering starts at 1 in the sorted order, so number 1 joined first.
    m_table->setRowCount(int(subscribers.size()));
    for (int i = 0; i < subscribers.size(); ++i) {
        m_table->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_table->setItem(i, 1, new QTableWidgetItem(subscribers[i].name));
        m_table->setItem(i, 2, new QTableWidgetItem(teacher::joinTimeText(subscribers[i].joined)));
    }
    m_stack->setCurrentWidget(m_table);
}

// During a read the arrow does nothing; otherwise the finishing read would replace the list the
// user had just returned to.
void Subscriptions::backToCourses()
{
    if (m_loading)
        return;
    showCourses();
}

QList<QStringList> Subscriptions::rows() const
{
    QList<QStringList> out;
    // The table may hold rows while another page is in front, so what counts is the page showing
    // and not the row count.
    if (m_stack->currentWidget() != m_table)
        return out;
    for (int r = 0; r < m_table->rowCount(); ++r)
        out.append({m_table->item(r, 0)->text(), m_table->item(r, 1)->text(), m_table->item(r, 2)->text()});
    return out;
}

// One label serves both the empty course list and the empty subscriber list, and it keeps its last
// text when hidden; hence the test for the current page.
QString Subscriptions::emptyText() const
{
    return m_stack->currentWidget() == m_empty ? m_empty->text() : QString();
}
