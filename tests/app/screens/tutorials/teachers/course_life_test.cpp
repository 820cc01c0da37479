// A course's whole life on a local project, through the real pages: a teacher
// publishes it with the local video library, the back office accepts it, a
// student buys it, plays a lesson and reads its PDF, and the teacher then
// sees the subscriber, the earnings and the statistics.
#include "app_fixture.h"
#include "wait_for.h"
#include "web_view_fakes.h"

#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "models/tutorial.h"
#include "screens/pdf/pdf_viewer_screen2.h"
#include "screens/tutorials/add_tutorial_screen.h"
#include "screens/tutorials/course_statistics_page.h"
#include "screens/tutorials/files_screen.h"
#include "screens/tutorials/lesson_screen.h"
#include "screens/tutorials/my_tutorial_list_screen.h"
#include "screens/tutorials/subscriptions.h"
#include "screens/tutorials/success_screen.h"
#include "screens/tutorials/teacher_pages.h"
#include "screens/tutorials/tutorial_dashboard_students_screen.h"
#include "screens/tutorials/tutorial_details_screen.h"
#include "screens/tutorials/tutorial_teacher_screen.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_picker.h"
#include "toolkit/image_picker.h"
#include "utils/session.h"

#include <nimbel/services.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

using testing_support::AppFixture;

namespace {

// Stands in for the image dialog: a pick is answered at once with `next`, and an empty `next` is
// the answer of a user who chose nothing.
class ChosenImage : public toolkit::ImagePicker {
public:
    // Returned by copy, so the same answer is given to later picks until a test sets another one.
    std::optional<QString> next;
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget*) override { co_return next; }
};

// The same idea for the file dialog, but only single-file picks get `next`. A pick of several
// files is answered with nothing.
class ChosenFile : public toolkit::FilePicker {
public:
    std::optional<QString> next;
    QCoro::Task<std::optional<QStringList>> pickFiles(QWidget*, toolkit::FileKind) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickFile(QWidget*, toolkit::SingleFileKind) override { co_return next; }
};

// Draws one word on each of two pages into memory. The course page's PDF check at the end of the
// test counts these two pages.
QByteArray twoPagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed before the writer it draws on, and
        // ending the painting writes the closing part of the PDF. Reading the buffer inside the
        // block would give an unfinished document.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Limites"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Dérivées"));
    }
    return buffer.data();
}

class CourseLife : public AppFixture {
protected:
    // The base set-up runs first, then the fakes are put in place, so that pages built by a test
    // meet them from the start.
    void SetUp() override
    {
        AppFixture::SetUp();
        toolkit::setImagePicker(&images);
        toolkit::setFilePicker(&files);
        // The HTML that the lesson page hands to the web view lands in this fake, where the test
        // reads the video address from it.
        nimbel::ServiceRegistry::instance().publish(QStringLiteral("web_view"), &webView);
    }
    // The pickers are set by plain pointer to members of this fixture, so they are unset while
    // those members still exist.
    void TearDown() override
    {
        toolkit::setImagePicker(nullptr);
        toolkit::setFilePicker(nullptr);
        AppFixture::TearDown();
    }

    // Gives back the full path inside the scratch folder. The file is closed when `f` goes out of
    // scope, so the bytes are on disk before the caller picks the path. EXPECT is used because
    // ASSERT needs a function that returns void.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile f(scratch.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    // Both fakes get the path, so one helper serves the cover button as well as the video and PDF
    // buttons. The answer reaches the form through a coroutine, so the helper waits for `chosen`
    // rather than looking right after the click.
    void choose(QAbstractButton* button, const QString& path, const std::function<bool()>& chosen)
    {
        files.next = path;
        images.next = path;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(WaitFor(chosen));
    }
    // Works only for accounts made with the one password written here. It blocks until the change
    // of user is complete, so the next store call already runs as the new user.
    void becomeUser(const QString& email)
    {
        cloud::blockingWait(cloud::auth()->signOut());
        cloud::blockingWait(cloud::auth()->signInWithEmailAndPassword(email, QStringLiteral("secret1")));
    }
    // Reads the document afresh on each call, so it shows what has just been written. A missing
    // document gives nothing; callers that dereference the result at once rely on the document
    // being there.
    std::optional<cloud::ValueMap> doc(const QString& path)
    {
        const auto snap = cloud::blockingWait(cloud::firestore()->doc(path).get());
        if (!snap.exists())
            return std::nullopt;
        return snap.data();
    }
    template <typename Page>
    Page* pushed(Page* page)
    {
        nav->push(page);
        settle();
        return page;
    }
    template <typename Page>
    Page* opened(TutorialTeacherScreen* dashboard, const char* label)
    {
        // The entry is found by its visible Arabic label. The result is null when the page now on
        // top is of another type, which the callers check.
        QTest::mouseClick(dashboard->entry(QString::fromUtf8(label)), Qt::LeftButton);
        settle();
        return topAs<Page>();
    }

    ChosenImage images;
    ChosenFile files;
    testing_support::RecordingWebViewService webView;
};

TEST_F(CourseLife, PublishedAcceptedBoughtFollowedAndCounted)
{
    // The fees are percentages of the price. Budget and profit start at zero, so the totals
    // checked after the purchase come from that one sale alone.
    project.load(R"({"documents": {"settings/tutorial": {"normalfees": 10.0, "priorityfees": 20.0,
        "superiorfees": 30.0, "budget": 0.0, "profit": 0.0}}})");
    const QString teacherUid = signIn("prof@example.com", "secret1", true, "DZ", "استاذ");
    const QString studentUid = signIn("student@example.com");
    // Enough credit for one course at 1000, with 500 left over.
    cloud::blockingWait(cloud::firestore()->doc("users/" + studentUid).update({{"credit", qint64(1500)}}));
    becomeUser("prof@example.com");

    // The teacher fills the form: the introduction, two lessons and one PDF.
    nav->push(new QWidget);
    session().setUsername("Prof Amine");
    auto* form = pushed(new AddTutorialScreen);
    // The shares are worked out from the plan fees, so the form must have read the settings before
    // it is submitted.
    ASSERT_TRUE(WaitFor([form] { return form->hasReadSettings(); }));
    // This plan takes the priority fee, 20 percent in the settings above.
    form->planBox()->setCurrentText("نظام الاولوية");
    form->subjectBox()->setCurrentText("رياضيات");
    form->titleField()->setText("Analyse 3AS");
    form->descriptionField()->setPlainText("Limites et dérivées");
    form->notesField()->setPlainText("Bon courage");
    form->priceField()->setText("1000");
    form->streamBox("رياضيات")->setChecked(true);
    // 70 x 30 is already in the 7:3 shape of a cover.
    QImage cover(70, 30, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    ASSERT_TRUE(cover.save(scratch.filePath("cover.png"), "PNG"));
    // The form keeps a copy of the cover at a path of its own, so the check is for any path,
    // whereas the videos and the PDF are compared with the chosen one.
    choose(form->coverButton(), scratch.filePath("cover.png"), [form] { return !form->coverCopyPath().isEmpty(); });
    const QString intro = writeFile("intro.mp4", "introduction video bytes");
    // Row 0 is the introduction, so lesson n of the loop below goes into row n + 1.
    choose(form->lessonFileButton(0), intro, [form, intro] { return form->lessonVideo(0) == intro; });
    const QByteArray lessonBytes[] = {"first lesson video bytes", "second lesson video bytes"};
    const QString lessonNames[] = {"Limites", "Dérivées"};
    for (int n = 0; n < 2; ++n) {
        // The click comes first because it creates the row that the next lines fill.
        QTest::mouseClick(form->addLessonButton(), Qt::LeftButton);
        form->lessonNameField(n + 1)->setText(lessonNames[n]);
        const QString video = writeFile(QStringLiteral("lesson%1.mp4").arg(n + 1), lessonBytes[n]);
        choose(form->lessonFileButton(n + 1), video, [form, n, video] { return form->lessonVideo(n + 1) == video; });
    }
    const QByteArray pdf = twoPagePdf();
    form->fileNameField(0)->setText("Résumé");
    const QString pdfPath = writeFile("resume.pdf", pdf);
    choose(form->fileFileButton(0), pdfPath, [form, pdfPath] { return form->filePdf(0) == pdfPath; });
    // A successful save may close and delete the form. The guarded pointer turns null then, so the
    // wait never touches a deleted page.
    QPointer<AddTutorialScreen> guard(form);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([guard] { return !guard || !guard->isBusy(); }, 15000));
    settle();
    ASSERT_NE(topAs<SuccessScreen>(), nullptr);

    const auto saved = cloud::blockingWait(cloud::firestore()->collection("tutorials").get()).docs();
    ASSERT_EQ(saved.size(), 1);
    // The test did not choose the id, so it takes it from the only stored course.
    const QString courseId = saved.first().id();
    const QString coursePath = "tutorials/" + courseId;
    {
        const cloud::ValueMap stored = saved.first().data();
        // Null means not decided yet, which the list below shows as under review.
        EXPECT_TRUE(stored.value("accepted").isNull());
        EXPECT_EQ(stored.value("price"), cloud::Value(1000.0));
        // 20 percent of 1000 goes to the platform, and the remaining 800 to the teacher.
        EXPECT_EQ(stored.value("platformShare"), cloud::Value(200.0));
        EXPECT_EQ(stored.value("teacherShare"), cloud::Value(800.0));
    }

    // The teacher's list shows it under review until the back office, from a
    // connection of its own, accepts it.
    nav->popUntil([this](QWidget* route) { return nav->routeIndexOf(route) == 0; });
    settle();
    auto* dashboard = pushed(new TutorialTeacherScreen(teacherUid));
    auto* mine = opened<MyTutorialListScreen>(dashboard, "دوراتي");
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(WaitFor([mine] { return mine->rows().size() == 1; }));
    EXPECT_EQ(mine->rows()[0].name, "Analyse 3AS");
    EXPECT_EQ(mine->rows()[0].state, "قيد المراجعة");
    // The list page stays open during this write and is not reloaded, so the new state can reach
    // it only by following the store.
    auto backOffice = project.openStore();
    cloud::blockingWait(backOffice->doc(coursePath).update({{"accepted", true}, {"active", true}}));
    // `value(0)` gives an empty row if the list is empty for a moment, where an index would be out
    // of range.
    ASSERT_TRUE(WaitFor([mine] { return mine->rows().value(0).state == "نشط"; }));
    nav->popUntil([this](QWidget* route) { return nav->routeIndexOf(route) == 0; });
    settle();

    // The student buys it from its details page with the wallet credit.
    becomeUser("student@example.com");
    // Read after the acceptance, so the details page starts from a course that is open for sale.
    const Tutorial accepted = Tutorial::fromMap(*doc(coursePath));
    ASSERT_EQ(accepted.accepted, std::optional<bool>(true));
    auto* details = pushed(new TutorialDetailsScreen(accepted));
    ASSERT_TRUE(WaitFor([details] { return details->feedbackLoaded(); }));
    // Set up before the click, so the signal cannot be missed.
    QSignalSpy finished(details, &CourseDetailsPage::purchaseFinished);
    QTest::mouseClick(details->subscribeButton(), Qt::LeftButton);
    settle();
    // Subscribing first asks for confirmation; the purchase goes on only from this button.
    QPushButton* ok = toolkit::dialogButton(details, QStringLiteral("موافق"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    settle();
    auto* course = topAs<TutorialDashboardStudentsScreen>();
    ASSERT_NE(course, nullptr);

    // One sale, followed through the books: the student pays 1000 out of 1500, the teacher earns
    // 800, and the settings document counts the full price as budget and the 200 share as profit.
    EXPECT_EQ(doc("users/" + studentUid)->value("credit"), cloud::Value(500.0));
    EXPECT_EQ(doc("users/" + teacherUid)->value("profit"), cloud::Value(800.0));
    EXPECT_EQ(cloud::blockingWait(cloud::firestore()->collection("financial_record").get()).size(), 3);
    EXPECT_EQ(doc("settings/tutorial")->value("budget"), cloud::Value(1000.0));
    EXPECT_EQ(doc("settings/tutorial")->value("profit"), cloud::Value(200.0));
    // `accepted` was read before the purchase and has no member, so the course is read again.
    const Tutorial bought = Tutorial::fromMap(*doc(coursePath));
    ASSERT_EQ(bought.members.size(), 1);
    EXPECT_EQ(bought.members[0].uid, studentUid);
    EXPECT_EQ(bought.budget, 1000.0);
    EXPECT_EQ(bought.teacherprofit, 800.0);

    // A lesson plays its stored video in the local player page.
    ASSERT_EQ(course->lessonCards().size(), 3);
    // The cards are the introduction and the two lessons, so index 1 is the first lesson.
    EXPECT_EQ(course->lessonCards()[1]->text(), "Limites");
    QTest::mouseClick(course->lessonCards()[1], Qt::LeftButton);
    settle();
    auto* lesson = qobject_cast<LessonScreen*>(nav->topPage());
    ASSERT_NE(lesson, nullptr);
    ASSERT_TRUE(WaitFor([lesson] { return lesson->isReady(); }));
    // The address stands in an HTML attribute, where `&` is written as `&amp;`. It has to be
    // turned back before the address is read as a URL.
    const QRegularExpressionMatch src = QRegularExpression("<video src=\"([^\"]*)\"").match(webView.html);
    ASSERT_TRUE(src.hasMatch()) << webView.html.toStdString();
    QFile played(QUrl(QString(src.captured(1)).replace("&amp;", "&")).toLocalFile());
    ASSERT_TRUE(played.open(QIODevice::ReadOnly)) << played.fileName().toStdString();
    // Each video has its own bytes, so this also shows that the right lesson is played.
    EXPECT_EQ(played.readAll(), lessonBytes[0]);
    nav->pop();
    settle();

    // The PDF opens in the viewer with its two pages.
    ASSERT_EQ(course->fileCards().size(), 1);
    QTest::mouseClick(course->fileCards()[0], Qt::LeftButton);
    settle();
    auto* file = qobject_cast<FilesScreen*>(nav->topPage());
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WaitFor([file] { return !file->viewer()->isLoading(); }));
    EXPECT_EQ(file->appBar()->title(), "Résumé");
    ASSERT_FALSE(file->viewer()->localPathShown().isEmpty());
    EXPECT_EQ(file->viewer()->document()->pageCount(), 2);
    nav->popUntil([this](QWidget* route) { return nav->routeIndexOf(route) == 0; });
    settle();

    // The teacher sees the earnings, the subscriber and the counts.
    becomeUser("prof@example.com");
    // The earlier dashboard was popped, so a new one reads the earnings after the sale.
    auto* after = pushed(new TutorialTeacherScreen(teacherUid));
    ASSERT_TRUE(WaitFor([after] { return after->profitText() == "800.0 DZD"; })) << after->profitText().toStdString();
    auto* registrations = opened<Subscriptions>(after, "التسجيلات");
    ASSERT_NE(registrations, nullptr);
    ASSERT_TRUE(WaitFor([registrations] { return !registrations->isLoading(); }));
    ASSERT_EQ(registrations->courses().size(), 1);
    // Subscriber rows are loaded for one course at a time, after its card is clicked.
    QTest::mouseClick(registrations->courseCard(0), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([registrations] { return !registrations->rows().isEmpty(); }));
    // The expected time goes through the same formatting function as the page, from the stored
    // join date, so the check does not depend on the clock.
    EXPECT_EQ(registrations->rows(), (QList<QStringList>{
                                         {"1", "user student", teacher::joinTimeText(bought.members[0].dateJoined)}}));
    nav->pop();
    settle();
    auto* statistics = opened<CourseStatisticsPage>(after, "الاحصائيات");
    ASSERT_NE(statistics, nullptr);
    ASSERT_TRUE(WaitFor([statistics] { return statistics->view() != CourseStatisticsPage::View::Loading; }));
    // The rating is 0.0 because nobody has rated the course, and the earnings are the teacher's
    // share, not the price.
    EXPECT_EQ(statistics->cards(), (QList<QStringList>{{"Analyse 3AS", "المشتركين في الدورة: 1", "التقييم: 0.0",
                                                        "الارباح: 800"}}));
}

} // namespace
