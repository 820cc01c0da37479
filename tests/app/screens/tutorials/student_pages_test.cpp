// The student's pages around a bought course: the notes' words and line
// directions, the dashboard's sections and comments, the course list with its
// live strip, and the promoted-course banner.
#include "courses_support.h"
#include "ink_span.h"
#include "screenshot_fixture.h"

#include "../wallet/refusing_store.h"

#include "screens/tutorials/lesson_screen.h"
#include "screens/tutorials/my_tutorial_screen.h"
#include "screens/tutorials/rating_block.h"
#include "screens/tutorials/text_services.h"
#include "screens/tutorials/tutorial_catalogue.h"
#include "screens/tutorials/tutorial_dashboard_students_screen.h"
#include "screens/tutorials/tutorial_details_screen2.h"
#include "screens/rooms/search_screen.h"
#include "toolkit/clock.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "widgets/tutorial_photo_widget.h"

#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace coursetest;
using text_services::WordKind;

namespace {

TEST(NotesText, WordsAndDirections)
{
    const struct {
        const char* word;
        WordKind kind;
    } words[] = {
        {"https://example.com/a", WordKind::WebLink}, {"http://x", WordKind::WebLink},
        {"HTTPS://example.com", WordKind::Plain},     {"example.com", WordKind::Plain},
        {"1234567890123", WordKind::RoomLink},        {"123456789012", WordKind::Plain},
        {"12345678901234", WordKind::Plain},          {"1234567890123.", WordKind::Plain},
        {"١٢٣٤٥٦٧٨٩٠١٢٣", WordKind::Plain},           {"", WordKind::Plain},
    };
    for (const auto& w : words)
        EXPECT_EQ(text_services::wordKind(QString::fromUtf8(w.word)), w.kind) << w.word;

    // The first letter decides the direction, while digits, spaces and punctuation before it are
    // passed over: "12 درس" runs right to left, "Lesson درس" does not. Hebrew and Arabic
    // presentation forms count as right-to-left letters, and a line without letters runs left to
    // right.
    const struct {
        const char* line;
        bool rtl;
    } lines[] = {
        {"درس https://example.com مهم", true}, {"12 درس", true},     {"Lesson درس", false},
        {"1234567890123", false},              {"", false},          {"  — שלום", true},
        {"é درس", false},                       {"ﻻ", true},
    };
    for (const auto& l : lines)
        EXPECT_EQ(text_services::isRightToLeft(QString::fromUtf8(l.line)), l.rtl) << l.line;

    // The text is cut at line breaks and then at single spaces, and each piece gets a space
    // appended. Two spaces in a row therefore enclose an empty word, which becomes a span holding
    // one space.
    const QList<text_services::LineBox> boxes = text_services::buildLines(
        QStringLiteral("درس https://example.com مهم\n\nroom  1234567890123"));
    // The checks below index the list, so a wrong count must end the test here.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_TRUE(boxes[0].rightToLeft);
    EXPECT_EQ(boxes[0].spans, (QList<text_services::Span>{{"درس ", WordKind::Plain},
                                                          {"https://example.com ", WordKind::WebLink},
                                                          {"مهم ", WordKind::Plain}}));
    // An empty line still yields one span, so it is kept as a line of its own between the other
    // two.
    EXPECT_EQ(boxes[1].spans, (QList<text_services::Span>{{" ", WordKind::Plain}}));
    EXPECT_EQ(boxes[2].spans, (QList<text_services::Span>{{"room ", WordKind::Plain},
                                                          {" ", WordKind::Plain},
                                                          {"1234567890123 ", WordKind::RoomLink}}));
}

class StudentPages : public CourseFixture {
protected:
    QString uid;
    void signInStudent() { uid = signIn("student@example.com"); }
    // Call this after signInStudent, since it writes uid into the JSON; before that the member
    // would have an empty uid and the course would not belong to the student.
    QByteArray memberJson() const
    {
        return "\"members\": [{\"uid\": \"" + uid.toUtf8() + "\", \"dateJoined\": " + jsonTime(QDateTime::currentDateTime())
            + ", \"dateLastEntered\": " + jsonTime(QDateTime::currentDateTime()) + "}]";
    }
};

TEST_F(StudentPages, TheDashboardShowsOnlyTheSectionsItHas)
{
    project.load("{\"documents\": {" + courseJson("c") + "}}");
    signInStudent();
    // Whether a live lesson can be joined depends on the current time, so the clock is fixed at
    // noon on 8 March.
    const QDateTime now(QDate(2025, 3, 8), QTime(12, 0));
    // The scoped clock holds a pointer to this one, so the fake clock is declared first and
    // outlives it.
    toolkit::FakeClock clock(now);
    toolkit::ScopedClock scoped(&clock);

    Tutorial bare = Tutorial::fromMap(*doc("tutorials/c"));
    auto* empty = new TutorialDashboardStudentsScreen(bare);
    nav->push(empty);
    settle();
    EXPECT_EQ(empty->sectionTitles(), QStringList({"الدروس", "تقييم الدورة", "تعليقاتكم بخصوص الدورة"}));

    Tutorial full = bare;
    full.lessons = {{"مقدمة", "https://player.example/1"}, {"الدرس 1", "https://player.example/2"}};
    full.files = {{"ملخص", "https://files.example/a.pdf"}};
    // Against the fixed noon, the first lesson began 17.5 hours ago and the second begins in one
    // hour. Their times are written in two different forms, and the third has a word where the
    // time should be.
    full.liveLessons = QList<LiveLesson>{{"أمس", "2025-03-07T18:30:00", "https://meet.example/a"},
                                         {"بعد ساعة", "2025-03-08 13:00", "https://meet.example/b"},
                                         {"تالف", "غدا", "https://meet.example/c"}};
    full.notes = QStringLiteral("انظر الغرفة 1234567890123");
    auto* page = new TutorialDashboardStudentsScreen(full);
    nav->push(page);
    settle();
    // The order of the titles is checked too: files, live lessons and notes go between the lessons
    // and the rating.
    EXPECT_EQ(page->sectionTitles(), QStringList({"الدروس", "الملفات", "الحصص المباشرة", "ملاحظات الاستاذ",
                                                  "تقييم الدورة", "تعليقاتكم بخصوص الدورة"}));
    ASSERT_EQ(page->lessonCards().size(), 2);
    EXPECT_EQ(page->lessonCards().first()->text(), QStringLiteral("مقدمة"));
    const QList<TutorialDashboardStudentsScreen::LiveCard> live = page->liveCards();
    ASSERT_EQ(live.size(), 2); // the unreadable one is skipped, the others stay
    // Both stored forms are turned into one display form, so the T and the seconds of the stored
    // text do not appear.
    EXPECT_EQ(live[0].start, QStringLiteral("تبدأ في: 2025 - 03 - 07 18:30"));
    // A lesson that has begun can be joined, and one still ahead cannot.
    EXPECT_TRUE(live[0].enabled);
    EXPECT_FALSE(live[1].enabled);
    EXPECT_TRUE(log.contains("Skipping live lesson with an unreadable time in course: c"));

    // A room number in the notes opens the room lookup.
    auto* line = page->findChildren<NotesLineView*>().first();
    // The word is activated directly, not by a mouse click, so the test does not depend on where
    // the text is laid out.
    line->activate(QStringLiteral("1234567890123"), WordKind::RoomLink);
    settle();
    EXPECT_NE(topAs<SearchScreen2>(), nullptr);
    nav->pop();
    settle();

    // A lesson opens its page; without a web engine it keeps "LOADING ...".
    QTest::mouseClick(page->lessonCards().first(), Qt::LeftButton);
    settle();
    auto* lesson = qobject_cast<LessonScreen*>(nav->topPage());
    ASSERT_NE(lesson, nullptr);
    // The web engine's absence is known once its start has been tried.
    EXPECT_TRUE(WaitFor([lesson] { return !lesson->isLoading(); }));
    closeWebViewError();
    // The end of loading does not mean success: without an engine the page has stopped loading, is
    // still not ready, and goes on showing its text.
    EXPECT_FALSE(lesson->isReady());
    EXPECT_TRUE(lesson->loadingText()->isVisible());
}

// The same steps run once with a working store and once with a refusing one. The stored comments
// are read after both rounds, so a comment that slipped through in the refused round would make
// the final count 2.
TEST_F(StudentPages, CommentsAreWrittenBeforeSuccessIsShownAndKeptOnFailure)
{
    project.load("{\"documents\": {" + courseJson("c") + "}}");
    signInStudent();
    const Tutorial course = Tutorial::fromMap(*doc("tutorials/c"));
    auto store = std::make_shared<wallettest::RefusingStore>(cloud::firestore(), QStringLiteral("tutorials"));
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "stored");
        // The history is shared between pages, and each round expects exactly one message in it.
        toolkit::clearSnackBarHistory();
        auto* page = new TutorialDashboardStudentsScreen(course, refused ? store : cloud::firestore());
        nav->push(page);
        settle();
        // The signal marks the end of a send, failed or not, so both rounds can wait for it in the
        // same way.
        QSignalSpy done(page, &TutorialDashboardStudentsScreen::feedbackFinished);
        QTest::mouseClick(page->sendButton(), Qt::LeftButton); // empty: nothing
        settle();
        EXPECT_EQ(done.count(), 0);
        page->feedbackField()->setPlainText(QStringLiteral("  شكرا  "));
        QTest::mouseClick(page->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return done.count() == 1; }));
        const QStringList shown = toolkit::snackBarHistory();
        ASSERT_EQ(shown.size(), 1);
        if (refused) {
            EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Failed to add feedback: "))) << shown.last().toStdString();
            // A refused comment stays in the field exactly as typed, so the student can send it
            // again.
            EXPECT_EQ(page->feedbackField()->toPlainText(), QStringLiteral("  شكرا  "));
        } else {
            EXPECT_EQ(shown.last(), QStringLiteral("تم إرسال التعليق بنجاح"));
            EXPECT_EQ(page->feedbackField()->toPlainText(), QString());
        }
        nav->pop();
        settle();
    }
    const QList<FeedBACK> feedback = Tutorial::fromMap(*doc("tutorials/c")).feedback;
    ASSERT_EQ(feedback.size(), 1);
    // The comment is stored with its outer spaces, just as it was entered.
    EXPECT_EQ(feedback[0].comment, QStringLiteral("  شكرا  "));
    EXPECT_EQ(feedback[0].uid, uid);
}

TEST_F(StudentPages, MyCoursesWithTheLiveStripInStartOrder)
{
    project.load(R"({"documents": {}})");
    signInStudent();
    const QDateTime now(QDate(2025, 3, 8), QTime(12, 0));
    toolkit::FakeClock clock(now);
    toolkit::ScopedClock scoped(&clock);

    auto* none = new MyTutorialScreen();
    nav->push(none);
    // The courses and the live sessions report their loading separately, so both flags are awaited
    // before the empty text is checked.
    ASSERT_TRUE(WaitFor([none] { return none->coursesLoaded() && none->sessionsLoaded(); }));
    EXPECT_EQ(none->emptyText(), QStringLiteral("لم تشترك في دورات بعد"));
    EXPECT_TRUE(none->joinButtons().isEmpty());

    // Mixed text forms: sorted by their times, not as texts.
    const QByteArray live = R"("liveLessons": [
        {"title": "b", "dateTime": "2025-03-08T11:00:00.000", "meetLink": "https://m/b"},
        {"title": "old", "dateTime": "2025-03-07T11:00:00", "meetLink": "https://m/old"},
        {"title": "a", "dateTime": "2025-03-08 10:00", "meetLink": "https://m/a"},
        {"title": "c", "dateTime": "2025-03-09T09:00:00+00:00", "meetLink": "https://m/c"}])";
    // The documents are replaced while the page stays open, so the same page must pick up the
    // change by itself. The student is a member of c1 alone, and that course is listed although it
    // is not active.
    project.load("{\"documents\": {" + courseJson("c1", memberJson() + ", \"active\": false, " + live) + ", "
                 + courseJson("c2", "\"members\": []") + "}}");
    // Of the four lessons three remain. The one titled "old" began 25 hours before the fixed noon
    // and is left out.
    ASSERT_TRUE(WaitFor([none] { return none->courses().size() == 1 && none->sessions().size() == 3; }));
    QStringList order;
    for (const LiveSessionItem& s : none->sessions())
        order << s.liveLesson.title;
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));
    const QList<QPushButton*> buttons = none->joinButtons();
    ASSERT_EQ(buttons.size(), 3);
    // Lessons a and b began at 10:00 and 11:00, before noon, so they can be joined. Lesson c
    // carries a UTC offset and lies on the next day, which is ahead of the fixed noon in every
    // time zone.
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_TRUE(buttons[1]->isEnabled());
    EXPECT_FALSE(buttons[2]->isEnabled());

    // A tap on a course opens its dashboard.
    settle();
    // The next line calls through this pointer, so a missing grid must stop the test.
    ASSERT_NE(none->grid(), nullptr);
    QTest::mouseClick(none->grid()->findChild<MyTutorialCard*>(), Qt::LeftButton);
    settle();
    auto* dashboard = topAs<TutorialDashboardStudentsScreen>();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->tutorial().tutorialID, QStringLiteral("c1"));
}

TEST_F(StudentPages, TheBannerShowsTheLeastShownCourseAndCountsIt)
{
    project.load("{\"documents\": {" + courseJson("a", "\"impressions\": 3") + ", " + courseJson("b", "\"impressions\": 3")
                 + ", " + courseJson("c", "\"impressions\": 3") + "}}");
    // Builds the entry that the banner's list holds for a course. Its count of 3 matches the
    // stored one, so list and store start out equal.
    auto map = [](const char* id) {
        cloud::ValueMap m;
        m.insert("tutorialID", QString::fromLatin1(id));
        m.insert("impressions", qint64(3));
        m.insert("photoUrls", cloud::ValueList{});
        return m;
    };
    // The lowest count wins, and among equals the last one: {4, 2, 2} gives index 2. An empty list
    // gives -1.
    const struct {
        QList<qint64> counts;
        int chosen;
    } choices[] = {{{10, 3, 7}, 1}, {{4, 2, 2}, 2}, {{3, 3, 3}, 2}, {{}, -1}};
    for (const auto& c : choices) {
        QList<cloud::ValueMap> list;
        for (qint64 n : c.counts) {
            cloud::ValueMap m;
            m.insert("impressions", n);
            list << m;
        }
        EXPECT_EQ(TutorialPhotoWidget::chooseIndex(list), c.chosen);
    }

    // The banners share this list through a pointer, and each one raises the count of the course
    // it shows. The counts go 3, 3, 3, then 3, 3, 4, then 3, 4, 4, so the choice moves from c to b
    // to a.
    QList<cloud::ValueMap> shared = {map("a"), map("b"), map("c")};
    QStringList shown;
    // Each banner is destroyed at the end of its round, so the next choice can rest on nothing but
    // the shared list and the store.
    for (int i = 0; i < 3; ++i) {
        TutorialPhotoWidget banner(&shared);
        ASSERT_TRUE(WaitFor([&] { return !banner.isLoading(); }));
        shown << banner.chosenId();
    }
    EXPECT_EQ(shown, QStringList({"c", "b", "a"}));
    // Each course was shown once, so each stored count went from 3 to 4.
    for (const char* id : {"a", "b", "c"})
        EXPECT_EQ(doc(QStringLiteral("tutorials/") + id)->value("impressions"), cloud::Value(qint64(4)));

    QList<cloud::ValueMap> nothing;
    TutorialPhotoWidget emptyBanner(&nothing);
    // With nothing to choose the banner must still end its loading, and then it hides itself.
    ASSERT_TRUE(WaitFor([&] { return !emptyBanner.isLoading(); }));
    EXPECT_TRUE(emptyBanner.isHidden());

    // A failed count leaves the list as it was; a tap opens the course by id.
    QList<cloud::ValueMap> missing = {map("gone")};
    // No document exists for this id, so raising its stored count fails.
    auto* banner = new TutorialPhotoWidget(&missing);
    ASSERT_TRUE(WaitFor([&] { return !banner->isLoading(); }));
    EXPECT_TRUE(log.contains("Error incrementing impressions: "));
    // The count in the list must not run ahead of the store when the store has not taken the
    // change.
    EXPECT_EQ(missing[0].value("impressions"), cloud::Value(qint64(3)));
    nav->push(banner);
    settle();
    QTest::mouseClick(banner, Qt::LeftButton);
    settle();
    auto* details = qobject_cast<TutorialDetailsScreen2*>(nav->topPage());
    ASSERT_NE(details, nullptr);
}

} // namespace

namespace {

// How tall the ink is in the last few inked columns of `label`'s light text,
// drawn by itself on black: the height of what ends the text, in logical
// pixels; -1 when nothing is drawn.
int lastColumnsInkHeight(QLabel* label)
{
    // The image has the label's logical size and a pixel ratio of 1, so its rows count as logical
    // pixels on a high-density screen as well.
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Passing DrawChildren alone leaves out the window background, so the black fill stays behind
    // the text.
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor background(Qt::black);
    const auto span = testing_support::inkColumns(image, label->rect(), background);
    if (!span)
        return -1;
    // These start values lie outside the image, so the first inked pixel replaces both, and a
    // bottom of -1 means that none was found.
    int top = image.height(), bottom = -1;
    // The last three columns up to and including the last inked one are examined; max keeps the
    // start inside the image.
    for (int x = std::max(0, span->second - 2); x <= span->second; ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // One bright channel is enough, so coloured text counts, while the faint edges of
            // smoothed glyphs do not.
            if (std::max({c.red(), c.green(), c.blue()}) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    // Both end rows are counted: ink from row 10 to row 11 gives 2.
    return bottom < 0 ? 0 : bottom - top + 1;
}

} // namespace

// The course pages read right to left: the dashboard's lesson and file cards
// and the "my courses" cards start at the right edge; the English "LOADING ..."
// keeps its dots after the word; the lesson player's progress indicator stands
// clear of that text.
TEST_F(StudentPages, RightToLeftCoursePagesStartOnTheRight)
{
    project.load("{\"documents\": {" + courseJson("c") + "}}");
    signInStudent();
    Tutorial course = Tutorial::fromMap(*doc("tutorials/c"));
    course.lessons = {{"مقدمة", "https://player.example/1"}};
    course.files = {{"ملخص", "https://files.example/a.pdf"}};
    auto* dashboard = new TutorialDashboardStudentsScreen(course);
    nav->push(dashboard);
    settle();
    for (QPushButton* card : dashboard->lessonCards() + dashboard->fileCards()) {
        SCOPED_TRACE(card->text().toStdString());
        const QImage image = card->grab().toImage();
        // The outer 8 pixels are left out so that the card's edge is not taken for ink.
        const QRect inside = card->rect().adjusted(8, 8, -8, -8);
        // The background colour is sampled near the top edge in the middle. A grabbed picture is
        // in device pixels, so the logical point is scaled by the pixel ratio first.
        const auto ink = testing_support::inkColumns(image, inside, image.pixelColor(QPoint(card->width() / 2, 4) * image.devicePixelRatio()));
        ASSERT_TRUE(ink.has_value());
        // The leftmost inked column is tested, so the whole content has to lie beyond the middle
        // and not just its right end.
        EXPECT_GT(ink->first, inside.width() / 2) << "icon and name stand at the right";
    }
    testing_support::expectShows(window.get(), {QStringLiteral("مقدمة"), QStringLiteral("ملخص")}, "course dashboard");
    testing_support::writeShot(window.get(), QStringLiteral("09_course_dashboard_rtl"));
    nav->pop();
    settle();

    project.load("{\"documents\": {" + courseJson("c1", memberJson()) + "}}");
    auto* mine = new MyTutorialScreen();
    nav->push(mine);
    ASSERT_TRUE(WaitFor([mine] { return mine->coursesLoaded() && mine->courses().size() == 1; }));
    settle();
    auto* card = mine->grid()->findChild<MyTutorialCard*>();
    ASSERT_NE(card, nullptr);
    // The card's centre is compared with the page's, so the card's own width does not matter.
    EXPECT_GT(card->mapTo(mine, QPoint(0, 0)).x() + card->width() / 2, mine->width() / 2) << "the first card is on the right";
    for (const char* part : {"name", "teacher"}) {
        SCOPED_TRACE(part);
        auto* label = card->findChild<QLabel*>(QString::fromLatin1(part));
        const auto ink = testing_support::inkColumnsOf(card, label, QPoint(card->width() / 2, card->height() - 3));
        ASSERT_TRUE(ink.has_value());
        // The text may fill up to two thirds of its label and must still leave the left third
        // empty.
        EXPECT_GT(ink->first, label->width() / 3);
    }
    testing_support::expectShows(window.get(), {card->findChild<QLabel*>(QStringLiteral("name"))->text()}, "my courses");
    testing_support::writeShot(window.get(), QStringLiteral("09_my_courses_rtl"));
    nav->pop();
    settle();

    // "LOADING ..." ends with its dots (low and short), not with the word's last letter.
    auto* lesson = new LessonScreen(course.lessons.first());
    // The page is not placed in the window here, so the direction is set by hand.
    lesson->setLayoutDirection(Qt::RightToLeft);
    lesson->resize(800, 600);
    lesson->show();
    // Delivers the pending layout requests at once, so the label has its final size without
    // running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLabel* text = lesson->loadingText();
    // The height of a capital letter is the yardstick: were the dots moved to the front, the text
    // would end with a G of about this height.
    const int tall = text->fontMetrics().capHeight();
    const int ending = lastColumnsInkHeight(text);
    ASSERT_GT(ending, 0) << "the text is drawn";
    EXPECT_LT(ending, tall / 2) << "the text ends with its dots";
    QWidget* spinner = lesson->findChild<toolkit::CircularProgressIndicator*>();
    ASSERT_NE(spinner, nullptr);
    spinner->show();   // as while the player loads
    // Showing the indicator asks for a new layout, which must be carried out before the positions
    // are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Both rectangles are mapped to the page's coordinates, since widgets report positions
    // relative to their own parents.
    const QRect spinnerArea(spinner->mapTo(lesson, QPoint(0, 0)), spinner->size());
    const QRect textArea(text->mapTo(lesson, QPoint(0, 0)), text->size());
    EXPECT_FALSE(spinnerArea.intersects(textArea)) << "the indicator stands clear of the text";
    // The page has no parent and was not pushed, so the test has to delete it.
    delete lesson;
}
