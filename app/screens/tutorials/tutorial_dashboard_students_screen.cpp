/*
 * Builds the page of one course from the Tutorial it is given: lessons, files, live lessons, the
 * teacher's notes, the rating and a feedback form. The constructor lays out everything once, top
 * to bottom, and leaves out the files, live lessons and notes when there are none. Lesson and file
 * cards push further screens, live lessons open a web link. sendFeedback() is the one step that
 * waits, appending a comment to the course's document. sectionTitles() and liveCards() read the
 * page back from its widgets by object name.
 */
#include "screens/tutorials/tutorial_dashboard_students_screen.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/tutorial_service.h"
#include "screens/tutorials/plain_label.h"
#include "screens/tutorials/files_screen.h"
#include "screens/tutorials/lesson_screen.h"
#include "screens/tutorials/rating_block.h"
#include "screens/tutorials/text_services.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/clock.h"
#include "toolkit/navigator.h"
#include "toolkit/with_navigator.h"
#include "toolkit/snack_bar.h"
#include "utils/url_launcher.h"
#include "widgets/post_icons.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using course_pages::plain;

// A lesson or file card: its icon, then its name, from the card's starting
// edge (the right one on this right-to-left page), whatever the script of the
// name. A style sheet's text-align cannot say that for a button with an icon:
// it puts the icon at one edge and the text at the other.
class ItemCard : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Lets the style draw an empty button, so that background, border and pressed look still
    // follow the style sheet, then paints icon and name on top itself.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Only this local option is emptied; the button keeps its text and icon, which are painted
        // below.
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButton, option);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect inside = rect().adjusted(12, 4, -12, -4);
        // AlignLeft means the starting edge here, as alignedRect() mirrors it for a right-to-left
        // layout. In a card 300 wide `inside` runs from 12 to 287, so a 24 px icon covers 264 to
        // 287 on this page and the name ends at 256.
        const QRect iconArea = QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, iconSize(), inside);
        icon().paint(&painter, iconArea);
        QRect textArea = inside;
        if (rtl)
            textArea.setRight(iconArea.left() - 8);
        else
            textArea.setLeft(iconArea.right() + 1 + 8);
        painter.setPen(option.palette.color(QPalette::ButtonText));
        // The side is already chosen by `rtl`, and AlignAbsolute keeps Qt from mirroring it a
        // second time. Without the mnemonic flag an "&" in a name is drawn as it stands. On a very
        // narrow card the text area can turn negative, so the width is held at 0.
        painter.drawText(textArea, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, textArea.width())));
    }
};

QPushButton* itemCard(char16_t glyph, const QString& name)
{
    // The name is shown as typed: a button's text is never read as markup.
    auto* card = new ItemCard(name);
    card->setIcon(post_icons::icon(post_icons::Glyph(glyph), QColor(0x21, 0x96, 0xF3), 24));
    card->setIconSize(QSize(24, 24));
    card->setObjectName(QStringLiteral("itemCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumHeight(48);
    card->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 12px; border-radius: 8px; }"));
    return card;
}

// Opens web addresses only: another scheme, or no host, is logged and goes no further. QUrl puts
// the scheme in lower case, so "HTTPS" passes too, while a link typed without a scheme does not.
// The conditions are tried in order, so launch() runs only after canLaunch() has agreed.
void openMeetLink(const QString& link)
{
    const QUrl url(link);
    const bool web = (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
    if (!web || !url_launcher::canLaunch(url) || !url_launcher::launch(url))
        velnor::logLine(QStringLiteral("Could not launch ") + link);
}

} // namespace

TutorialDashboardStudentsScreen::TutorialDashboardStudentsScreen(Tutorial tutorial,
                                                                 std::shared_ptr<cloud::Firestore> store,
                                                                 QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_tutorial(std::move(tutorial))
    , m_store(TutorialService(std::move(store)).store())
{
    setObjectName(QStringLiteral("TutorialDashboardStudentsScreen"));
    setRightToLeft(true);
    setTitle(m_tutorial.name);
    // Used for the notes below, whose room links need it. sendFeedback() asks for the user again,
    // as that may be much later.
    const auto user = cloud::auth()->currentUser();
    const QString uid = user ? user->uid : QString();

    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    column->addWidget(title(QStringLiteral("الدروس")));
    for (const Lesson& lesson : m_tutorial.lessons) {
        QPushButton* card = itemCard(0xe037, lesson.name);
        // The lesson is captured by value: `lesson` is only the loop's reference, while the click
        // comes long after the loop.
        connect(card, &QPushButton::clicked, this,
                [this, lesson] {
                    toolkit::withNavigator(this, [&](toolkit::Navigator& nav) { nav.push(new LessonScreen(lesson)); });
                });
        m_lessons << card;
        column->addWidget(card);
    }
    if (!m_tutorial.files.isEmpty()) {
        column->addWidget(title(QStringLiteral("الملفات")));
        for (const TutorialFile& file : m_tutorial.files) {
            QPushButton* card = itemCard(0xe24d, file.name);
            connect(card, &QPushButton::clicked, this,
                    [this, file] {
                        toolkit::withNavigator(this,
                                               [&](toolkit::Navigator& nav) { nav.push(new FilesScreen(file)); });
                    });
            m_files << card;
            column->addWidget(card);
        }
    }
    // A course without the field and one with an empty list are treated alike: no section.
    const QList<LiveLesson> live = m_tutorial.liveLessons.value_or(QList<LiveLesson>());
    if (!live.isEmpty()) {
        column->addWidget(title(QStringLiteral("الحصص المباشرة")));
        // Taken once, so all cards are judged against the same moment.
        const QDateTime now = toolkit::now();
        for (const LiveLesson& session : live) {
            const std::optional<QDateTime> start = parseLessonTime(session.dateTime);
            if (!start) {
                // One unreadable entry must not hide the others.
                velnor::logLine(QStringLiteral("Skipping live lesson with an unreadable time in course: ")
                                + m_tutorial.tutorialID);
                continue;
            }
            auto* card = new QFrame;
            card->setObjectName(QStringLiteral("liveCard"));
            auto* row = new QHBoxLayout(card);
            auto* texts = new QVBoxLayout;
            auto* name = plain(session.title, QStringLiteral("font-weight: bold;"));
            name->setObjectName(QStringLiteral("liveTitle"));
            texts->addWidget(name);
            auto* when = plain(QStringLiteral("تبدأ في: ") + formatStart(*start));
            when->setObjectName(QStringLiteral("liveStart"));
            texts->addWidget(when);
            row->addLayout(texts, 1);
            auto* open = new QPushButton(QStringLiteral("فتح الرابط"));
            open->setObjectName(QStringLiteral("openLive"));
            // Decided while the page is built and not looked at again afterwards. The comparison
            // is strict: at exactly the start time the button is still off, a moment later it is
            // on.
            const bool started = now > *start;
            open->setEnabled(started);
            open->setStyleSheet(started ? QStringLiteral("background: #2196F3; color: white;")
                                        : QStringLiteral("background: #9E9E9E;"));
            const QString link = session.meetLink;
            connect(open, &QPushButton::clicked, this, [link] { openMeetLink(link); });
            row->addWidget(open);
            // Only complete cards go in: liveCards() reads the three named children without a null
            // check. Entries skipped above are therefore in neither list.
            m_live << card;
            column->addWidget(card);
        }
    }
    if (!m_tutorial.notes.isEmpty()) {
        column->addWidget(title(QStringLiteral("ملاحظات الاستاذ")));
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("notesContainer"));
        box->setStyleSheet(QStringLiteral("#notesContainer { background: #121212; border-radius: 8px; }"));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->addWidget(TextServices::buildTextSpans(m_tutorial.notes, uid));
        column->addWidget(box);
    }
    column->addWidget(title(QStringLiteral("تقييم الدورة")));
    m_rating = new RatingBlock(m_tutorial, m_store);
    column->addWidget(m_rating);

    column->addWidget(title(QStringLiteral("تعليقاتكم بخصوص الدورة")));
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("feedbackBox"));
    box->setStyleSheet(QStringLiteral("#feedbackBox { background: #1E1E1E; border-radius: 8px; }"));
    auto* inner = new QVBoxLayout(box);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("feedbackField"));
    m_field->setPlaceholderText(QStringLiteral("اكتب تعليقك هنا"));
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 3 + 16);
    inner->addWidget(m_field);
    m_send = new QPushButton(QStringLiteral("إرسال"));
    m_send->setObjectName(QStringLiteral("sendFeedback"));
    // The click starts the coroutine and returns at once; sendFeedback() itself turns away empty
    // text and a second click.
    connect(m_send, &QPushButton::clicked, this,
            [this] { velnor::spawn(sendFeedback(), QStringLiteral("Failed to add feedback")); });
    inner->addWidget(m_send);
    column->addWidget(box);
    column->addStretch(1);

    auto* scroll = toolkit::makePlainScrollArea();
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_content);
    setBody(scroll);
}

// Gives each heading the object name that sectionTitles() searches for; a heading made another way
// would be missing from its list.
QWidget* TutorialDashboardStudentsScreen::title(const QString& text)
{
    auto* label = plain(text, QStringLiteral("font-weight: bold; font-size: 18px;"));
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

// Capital MM is the month and small mm the minutes; HH counts to 23, so five past six in the
// evening is written 18:05.
QString TutorialDashboardStudentsScreen::formatStart(const QDateTime& start)
{
    return start.toString(QStringLiteral("yyyy - MM - dd HH:mm"));
}

QStringList TutorialDashboardStudentsScreen::sectionTitles() const
{
    QStringList out;
    // The headings are direct children of m_content and come back in the order they were added,
    // which is their order on the page.
    for (const QLabel* label : m_content->findChildren<QLabel*>(QStringLiteral("sectionTitle")))
        out << label->text();
    return out;
}

// Reads title, start text and button state from the widgets themselves, so the result is what the
// page shows and not what the course holds.
QList<TutorialDashboardStudentsScreen::LiveCard> TutorialDashboardStudentsScreen::liveCards() const
{
    QList<LiveCard> out;
    for (const QWidget* card : m_live)
        out << LiveCard{card->findChild<QLabel*>(QStringLiteral("liveTitle"))->text(),
                        card->findChild<QLabel*>(QStringLiteral("liveStart"))->text(),
                        card->findChild<QPushButton*>(QStringLiteral("openLive"))->isEnabled()};
    return out;
}

// Appends the typed comment to the course's feedback array. The page may be closed while the
// update is under way, so text, store and document reference are locals, and members are used
// again only once `self` has proved alive.
QCoro::Task<> TutorialDashboardStudentsScreen::sendFeedback()
{
    const QString text = m_field->toPlainText();
    // Only empty text is refused; blanks alone count as a comment. m_sending stops a second send
    // while the first is still waiting.
    if (text.isEmpty() || m_sending)
        co_return;
    QPointer<TutorialDashboardStudentsScreen> self(this);
    const std::shared_ptr<cloud::Firestore> store = m_store;
    const auto user = cloud::auth()->currentUser();
    FeedBACK feedback;
    // With nobody signed in the comment goes out with an empty uid.
    feedback.uid = user ? user->uid : QString();
    feedback.comment = text;
    feedback.date = cloud::Timestamp::now();
    cloud::ValueMap change;
    // arrayUnion adds the entry on the server without rewriting the array, so comments sent by two
    // students at the same time both stay. An entry equal in all fields would not be added twice;
    // the timestamp tells repeated comments apart.
    change.insert(QStringLiteral("feedback"), cloud::FieldValue::arrayUnion({cloud::Value(feedback.toMap())}));
    const cloud::DocumentReference ref = store->doc(QStringLiteral("tutorials/") + m_tutorial.tutorialID);
    // Set before the first wait: from then on the event loop runs again and another click could
    // arrive.
    m_sending = true;
    m_send->setEnabled(false);
    QString failure;
    try {
        // update() changes a document that exists and fails for a missing one, so no course is
        // created by a comment.
        co_await ref.update(change);
        velnor::logLine(QStringLiteral("Feedback added"));
    } catch (const std::exception&) {
        // Fetched inside the handler, where the exception is still current. The string also
        // carries the outcome from here on: empty means sent.
        failure = velnor::currentExceptionText();
        velnor::logLine(QStringLiteral("Failed to add feedback: ") + failure);
    }
    if (!self)
        co_return;
    // Undone after success and failure alike, or the form would stay locked after one failed
    // attempt.
    m_sending = false;
    m_send->setEnabled(true);
    if (failure.isEmpty()) {
        // Only the text that was sent goes; anything typed meanwhile stays.
        if (m_field->toPlainText() == text)
            m_field->clear();
        toolkit::showSnackBar(this, QStringLiteral("تم إرسال التعليق بنجاح"));
    } else {
        // The field is left as it is, so the student can send the same text again.
        toolkit::showSnackBar(this, QStringLiteral("Failed to add feedback: ") + failure);
    }
    Q_EMIT feedbackFinished(failure.isEmpty());
}
