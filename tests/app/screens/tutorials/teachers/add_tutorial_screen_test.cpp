// The course creation form driven as a teacher would: the checks that stop a
// submission before anything is uploaded, a submission into the local
// project and against a loopback video library, and a failure at each item.
#include "failing_store.h"

#include "app_fixture.h"
#include "http_test_server.h"
#include "screenshot_fixture.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/storage/local/local_storage.h"
#include "common/log.h"
#include "resources/local_files.h"
#include "screens/tutorials/add_tutorial_screen.h"
#include "screens/tutorials/add_tutorial_screen_temp.h"
#include "screens/tutorials/course_upload_progress_dialog.h"
#include "screens/tutorials/success_screen.h"
#include "screens/tutorials/teacher_pages.h"
#include "screens/tutorials/tutorial_teacher_screen.h"
#include "toolkit/clock.h"
#include "toolkit/file_picker.h"
#include "toolkit/fonts.h"
#include "toolkit/image_picker.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "utils/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <functional>

using testing_support::AppFixture;

namespace {

// One constant feeds both the settings of the video library and the checks, so the upload test can
// compare it with the AccessKey header and search the captured log for it.
constexpr char kKey[] = "0a1b2c3d-4e5f-6a7b-8c9d0e1f2a3b-4c5d-6e7f";
// The three streams double as the labels by which streamBox() finds its check box. fillValid()
// ticks the first, and the "no stream" case relies on that being the only one ticked.
const QString kStream1 = "رياضيات";
const QString kStream2 = "علوم تجريبية";
const QString kStream3 = "لغات اجنبية";

// Stands in for the system's picture dialog. The coroutine returns whatever `next` holds at the
// time of the call, so a test sets it before clicking; an empty optional plays a dialog that was
// cancelled.
class FakeImagePicker : public toolkit::ImagePicker {
public:
    std::optional<QString> next;
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget*) override { co_return next; }
};

// Stands in for the file dialog in the same way, and also records the kind of each single-file
// request so that a test can check what the form asked for and in which order.
class FakeFilePicker : public toolkit::FilePicker {
public:
    std::optional<QString> next;
    QList<toolkit::SingleFileKind> asked;
    // Asking for several files at once is answered like a cancelled dialog. A form that switched
    // to this call would get no path, and the waits in chooseVideo() and choosePdf() would then
    // fail.
    QCoro::Task<std::optional<QStringList>> pickFiles(QWidget*, toolkit::FileKind) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickFile(QWidget*, toolkit::SingleFileKind kind) override
    {
        asked << kind;
        co_return next;
    }
};

// Every file the uploads could have written into the project.
QStringList uploadedFiles(const QString& projectDir)
{
    // A folder that does not exist yields no entries, so the result is an empty list both before
    // the first upload and after a refused one. The order of the entries is not defined; the tests
    // only compare the list with an empty one.
    QStringList files;
    for (const char* folder : {"cdn", "storage", "video"}) {
        QDirIterator it(projectDir + "/" + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// Fixture for the form's tests. The helpers build on one another: open() pushes a form and waits
// for its fees, fillValid() makes it pass the checks, the test changes what it is about, and
// submit() presses the button and waits. The helpers that use ASSERT_TRUE return only from
// themselves when it fails; the test that called them goes on.
class CourseForm : public AppFixture {
public:
    // The base set-up has to come first, since the navigator used on the next line belongs to it.
    // The plain page pushed here is route 0, the one the success page returns to and the one
    // popUntil() stops at in the failure test.
    void SetUp() override
    {
        AppFixture::SetUp();
        nav->push(new QWidget); // the page that opens the form
        toolkit::setImagePicker(&images);
        toolkit::setFilePicker(&files);
    }
    // The toolkit was given the addresses of two members of this fixture. Both are withdrawn here,
    // while the members still exist, so that no later test reaches a picker that is gone.
    void TearDown() override
    {
        toolkit::setImagePicker(nullptr);
        toolkit::setFilePicker(nullptr);
        AppFixture::TearDown();
    }

    // Uses a loopback video library from now on (before signing in).
    void useVideoServer(const HttpTestServer& server)
    {
        cloud::Settings settings;
        settings.video = {"12345", kKey, server.base(), "https://player.example.net"};
        app = project.makeDefaultApp(settings);
    }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        // Names may contain folders, such as "v/intro.mp4", so the parent folder is made first.
        // Opening with WriteOnly truncates, so writing the same name again replaces the content.
        QDir().mkpath(QFileInfo(scratch.filePath(name)).absolutePath());
        QFile f(scratch.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        // The full path is returned, and the file is flushed and closed as `f` goes out of scope,
        // before the caller can hand the path to the form.
        return f.fileName();
    }
    QString picture(const QString& name)
    {
        // A real, decodable PNG. The failure test puts plain text under the same kind of name to
        // get a cover that is no picture.
        QImage image(70, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(scratch.filePath(name), "PNG");
        return scratch.filePath(name);
    }

    // The username is set before the form exists because a published course carries it as its
    // teacher. The navigator owns the form once it is pushed, and popping it deletes it.
    AddTutorialScreen* open()
    {
        session().setUsername("Prof Amine");
        auto* form = new AddTutorialScreen;
        nav->push(form);
        settle();
        // EXPECT and not ASSERT, because ASSERT macros cannot be used in a function that returns a
        // value. With a store whose reads fail this wait cannot succeed, so such a test has to
        // push the form itself.
        EXPECT_TRUE(WaitFor([form] { return form->hasReadSettings(); }));
        return form;
    }
    // Picks `path` as the cover and waits for its new copy.
    void chooseCover(AddTutorialScreen* form, const QString& path)
    {
        // The form may already hold a cover, so a path that is merely not empty would prove
        // nothing. The wait ends only when the path differs from the earlier one, which is why
        // this helper does not suit a choice that is cancelled or refused.
        const QString before = form->coverCopyPath();
        images.next = path;
        QTest::mouseClick(form->coverButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([form, before] { return !form->coverCopyPath().isEmpty() && form->coverCopyPath() != before; }));
    }
    void chooseVideo(AddTutorialScreen* form, int index, const QString& path)
    {
        // The form must report the chosen path itself, not a copy as with the cover. If the entry
        // already holds this path, the wait is over at once.
        files.next = path;
        QTest::mouseClick(form->lessonFileButton(index), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([form, index, path] { return form->lessonVideo(index) == path; }));
    }
    void choosePdf(AddTutorialScreen* form, int index, const QString& path)
    {
        // Shares the `next` of the file picker with chooseVideo(); the form's own request decides
        // the kind, and the fake notes it in `asked`.
        files.next = path;
        QTest::mouseClick(form->fileFileButton(index), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([form, index, path] { return form->filePdf(index) == path; }));
    }
    void addLesson(AddTutorialScreen* form, const QString& name, const QString& video)
    {
        // A new lesson is appended, so its index is the count less one: with only the introduction
        // at 0, the first added lesson is 1. An empty `video` leaves the lesson without a file,
        // which the checks need.
        QTest::mouseClick(form->addLessonButton(), Qt::LeftButton);
        const int index = form->lessonCount() - 1;
        form->lessonNameField(index)->setText(name);
        if (!video.isEmpty())
            chooseVideo(form, index, video);
    }
    // Title, description, notes, price, one stream, a cover and the introduction.
    void fillValid(AddTutorialScreen* form, const QString& price = "1000")
    {
        form->titleField()->setText("Maths 3AS");
        form->descriptionField()->setPlainText("Tout le programme");
        form->notesField()->setPlainText("Salle 1234567890123");
        // setText() of a QLineEdit is not held back by an input filter the way typing is, so
        // values such as "-5", "inf" or "abc" reach the form's own check.
        form->priceField()->setText(price);
        form->streamBox(kStream1)->setChecked(true);
        chooseCover(form, picture("cover.png"));
        chooseVideo(form, 0, writeFile("intro.mp4", "intro video bytes"));
    }
    // Clicks the submit button and waits until the form is done.
    void submit(AddTutorialScreen* form)
    {
        // The form may be deleted while the submission runs, for example when another page takes
        // its place. The guarded pointer turns null then, and the wait counts that as done instead
        // of calling a deleted object.
        QPointer<AddTutorialScreen> guard(form);
        // Messages from filling the form are dropped, so the history afterwards holds only what
        // this submission showed and can be compared as a whole list.
        toolkit::clearSnackBarHistory();
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([guard] { return !guard || !guard->isBusy(); }, 15000));
        settle();
    }
    // Reads through the current default store, so a test that makes reads fail has to lift that
    // before it counts courses.
    cloud::QuerySnapshot courses()
    {
        return cloud::blockingWait(cloud::firestore()->collection("tutorials").get());
    }

    FakeImagePicker images;
    FakeFilePicker files;
};

} // namespace

// The two entries lead to different classes: the form is recognised by its object name, the
// information page by its type. The form is popped before the second click so that the dashboard
// is on top again.
TEST_F(CourseForm, TeacherDashboardOpensTheFormAndTheInformationPage)
{
    const QString uid = signIn("prof@example.com");
    auto* dashboard = new TutorialTeacherScreen(uid);
    nav->push(dashboard);
    settle();
    QTest::mouseClick(dashboard->entry("انشاء دورة"), Qt::LeftButton);
    settle();
    ASSERT_EQ(nav->top()->objectName(), "AddTutorialScreen");
    nav->pop();
    settle();
    QTest::mouseClick(dashboard->informationButton(), Qt::LeftButton);
    settle();
    auto* info = qobject_cast<AddTutorialScreenTemp*>(nav->top());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->supportLine()->text().startsWith("للدعم الفني يرجى الاتصال على: "));
}

// Integer fees in settings/tutorial, without fees and tva, are read and shown.
TEST_F(CourseForm, FeeLinesShowTheStoredPercentages)
{
    // Two of the fees are stored as integers and one as a real number. All three must come out as
    // numbers, with 8 shown as "8.0" in the fee line.
    project.load("{\"documents\": {\"settings/tutorial\": {\"normalfees\": 8, \"priorityfees\": 35,"
                 " \"superiorfees\": 66.5, \"budget\": 0, \"profit\": 0}}}");
    signIn("prof@example.com");
    // The capture starts before the form opens, because the read it watches begins with the form.
    velnor::LogCapture log;
    AddTutorialScreen* form = open();
    EXPECT_EQ(form->fees(), (course_form::FeePercentages{8, 35, 66.5}));
    EXPECT_EQ(form->feeLineTexts().value(0), "- تقتطع المنصة 8.0 % من كل اشتراك اذا كانت الدورة تحت النظام العادي");
    EXPECT_FALSE(log.contains("Error getting document"));

    // Without the document the defaults stay.
    cloud::blockingWait(cloud::firestore()->doc("settings/tutorial").del());
    // A second form is needed, since the first has already read its fees and shows 8, 35 and 66.5.
    AddTutorialScreen* other = open();
    EXPECT_EQ(other->fees(), course_form::FeePercentages{});
    EXPECT_TRUE(log.contains("Document does not exist"));
}

// A course is priced with the stored fees only: a failed read of the fees
// stops the submission before any upload, and the next press reads them again.
TEST_F(CourseForm, SubmittingWaitsForTheStoredFees)
{
    project.load("{\"documents\": {\"settings/tutorial\": {\"normalfees\": 5.0, \"priorityfees\": 35.0,"
                 " \"superiorfees\": 70.0, \"budget\": 0, \"profit\": 0}}}");
    signIn("prof@example.com");
    // Held in an optional so that the failing store can be ended in the middle of the test,
    // between the refused submission and the one that succeeds.
    std::optional<teacherstest::ScopedFailingStore> failing(std::in_place);
    failing->store->failReads = true;
    velnor::LogCapture log;
    session().setUsername("Prof Amine");
    // open() is not used here: it expects the fees to have been read, which is what fails. The log
    // line is the sign that the read has been tried.
    auto* form = new AddTutorialScreen;
    nav->push(form);
    ASSERT_TRUE(WaitFor([&] { return log.contains("Error getting document: "); }));
    EXPECT_FALSE(form->hasReadSettings());
    form->planBox()->setCurrentText("نظام الاولوية");
    fillValid(form, "1000");
    submit(form);
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"تعذر حفظ الدورة: تعذر قراءة نسب الرسوم، حاول مرة اخرى"});
    EXPECT_EQ(nav->top(), form);
    // The working store has to be back before courses() reads it, and before the second press
    // reads the fees again.
    failing.reset();
    EXPECT_EQ(uploadedFiles(project.dir()), QStringList());
    EXPECT_EQ(courses().size(), 0);

    submit(form);
    ASSERT_TRUE(qobject_cast<SuccessScreen*>(nav->top()));
    ASSERT_EQ(courses().size(), 1);
    const cloud::ValueMap data = courses().docs().first().data();
    // 35 is the stored fee of the priority plan; PublishesIntoTheLocalProject, which stores no
    // fees of its own, gets 40 for the same plan. Of a price of 1000, 35 % is 350 for the
    // platform, and 650 remains for the teacher.
    EXPECT_DOUBLE_EQ(data.value("pourecentage").asDouble(), 35);
    EXPECT_DOUBLE_EQ(data.value("platformShare").asDouble(), 350);
    EXPECT_DOUBLE_EQ(data.value("teacherShare").asDouble(), 650);
}

// Follows a single form through its choices without submitting it: streams, cover, videos, PDFs
// and the removal of a lesson, and last what becomes of the cover copy when the form closes.
TEST_F(CourseForm, EntriesFollowTheTeachersChoices)
{
    signIn("prof@example.com");
    AddTutorialScreen* form = open();
    for (const QString& s : {kStream1, kStream2, kStream3})
        form->streamBox(s)->setChecked(true);
    // Unticking the middle stream must take out its name together with one comma, leaving the
    // first and third joined without a gap.
    form->streamBox(kStream2)->setChecked(false);
    EXPECT_EQ(form->streamsText(), kStream1 + "," + kStream3);

    // A cancelled cover choice says so; a second choice replaces the first in a private copy.
    images.next = std::nullopt;
    // A cancelled choice creates no copy to wait for, so the button is clicked directly and the
    // message is checked after settling.
    QTest::mouseClick(form->coverButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"No image selected"});
    chooseCover(form, picture("first.png"));
    const QString first = form->coverCopyPath();
    chooseCover(form, picture("second.png"));
    const QString second = form->coverCopyPath();
    // Each choice gets a copy under a new name, and the earlier copy is deleted, so a form holds
    // one copy at a time. The name must not be the fixed "selected_image.png", and neither the
    // group nor others may read the copy.
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_NE(QFileInfo(second).fileName(), "selected_image.png");
    EXPECT_EQ(QFile(second).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(QFileInfo(second).absolutePath(), QDir(local_files::privateTempFolder()).absolutePath());
    EXPECT_TRUE(form->hasCoverPreview());
    // A picture over the cap is refused by name; the cover chosen before stays.
    {
        QFile big(scratch.filePath("huge.png"));
        // resize() sets the length to one byte over the cap without writing any content. The block
        // closes the file before the picker hands it out.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(local_files::kMaxPictureBytes + 1));
    }
    // The history still holds "No image selected". Without clearing it, the wait below would end
    // before the refusal is shown.
    toolkit::clearSnackBarHistory();
    images.next = scratch.filePath("huge.png");
    QTest::mouseClick(form->coverButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{local_files::tooLargePictureText("huge.png")});
    // The refusal must leave the earlier choice whole: the same path in the form and the file
    // still on disk.
    EXPECT_EQ(form->coverCopyPath(), second);
    EXPECT_TRUE(QFile::exists(second));

    // Videos and PDFs are asked for one at a time, each of its kind.
    chooseVideo(form, 0, writeFile("v/intro.mp4", "x"));
    EXPECT_EQ(form->lessonChoiceText(0), "تم اختيار الملف: intro.mp4");
    addLesson(form, "Limites", writeFile("v/l1.mp4", "x"));
    addLesson(form, "Dérivées", writeFile("v/l2.mp4", "x"));
    choosePdf(form, 0, writeFile("p/cours.pdf", "%PDF"));
    // One request for each choice above: the introduction and two lessons ask for a video, the
    // last choice asks for a PDF.
    EXPECT_EQ(files.asked, (QList<toolkit::SingleFileKind>{toolkit::SingleFileKind::Video, toolkit::SingleFileKind::Video,
                                                            toolkit::SingleFileKind::Video, toolkit::SingleFileKind::Pdf}));
    // Removing a lesson removes its name and its video together.
    QTest::mouseClick(form->removeLessonButton(1), Qt::LeftButton);
    settle();
    // With "Limites" gone from index 1, "Dérivées" moves up from 2 to 1. Its name and video are
    // checked together, since a removal that shifted only one of them would pair a lesson with
    // another's file.
    ASSERT_EQ(form->lessonCount(), 2);
    EXPECT_EQ(form->lessonNameField(1)->text(), "Dérivées");
    EXPECT_TRUE(form->lessonVideo(1).endsWith("l2.mp4"));
    // The first entry of each list cannot be removed, so it has no button: lesson 0 is the
    // introduction, and file entry 0 is there from the start.
    EXPECT_EQ(form->removeLessonButton(0), nullptr);
    EXPECT_EQ(form->removeFileButton(0), nullptr);

    // The cover copy goes with the form.
    QPointer<AddTutorialScreen> guard(form);
    nav->pop();
    // The page may be deleted some time after the pop, so the test waits for the pointer to clear
    // before it looks for the copy.
    ASSERT_TRUE(WaitFor([guard] { return !guard; }));
    EXPECT_FALSE(QFile::exists(second));
}

// The checks run in order; the first that fails is shown and nothing is uploaded.
TEST_F(CourseForm, ChecksStopBeforeAnyUpload)
{
    // Every request would be answered with success. An upload that slipped past the checks would
    // thus show in requests() and not be hidden behind a connection error.
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, "{\"guid\":\"a\"}"}; });
    useVideoServer(server);
    signIn("prof@example.com");
    using Step = std::function<void(CourseForm*, AddTutorialScreen*)>;
    // Each case starts from a form that would pass and spoils it with one step, so the message
    // expected can only come from that step. The steps take the fixture as an argument because the
    // lambdas capture nothing and still need its helpers.
    const struct {
        const char* name;
        Step change;
        const char* message;
    } cases[] = {
        {"empty title", [](CourseForm*, AddTutorialScreen* f) { f->titleField()->clear(); },
         "يرجى ملء جميع الحقول المطلوبة"},
        {"negative price", [](CourseForm*, AddTutorialScreen* f) { f->priceField()->setText("-5"); },
         "يرجى ملء جميع الحقول المطلوبة"},
        {"infinite price", [](CourseForm*, AddTutorialScreen* f) { f->priceField()->setText("inf"); },
         "يرجى ملء جميع الحقول المطلوبة"},
        {"no stream", [](CourseForm*, AddTutorialScreen* f) { f->streamBox(kStream1)->setChecked(false); },
         "يرجى اختيار الشعب المعنية بالدورة"},
        {"two lessons without names or videos",
         [](CourseForm* t, AddTutorialScreen* f) {
             // Both new lessons lack a name and a video. The message about the name is expected,
             // so names are looked at before videos here.
             t->addLesson(f, "", "");
             t->addLesson(f, "", "");
         },
         "يرجى اختيار عنوان للدرس"},
        {"a named lesson without a video",
         [](CourseForm* t, AddTutorialScreen* f) { t->addLesson(f, "Limites", ""); },
         "يرجى اختيار ملف للدرس Limites"},
        {"file entry 1 without a PDF, another without a name",
         [](CourseForm* t, AddTutorialScreen* f) {
             // Entry 1 gets a PDF but no name, entry 2 a name but no PDF. The message expected is
             // the one about the missing PDF of entry 2, although entry 1 comes first in the list.
             QTest::mouseClick(f->addFileButton(), Qt::LeftButton);
             t->choosePdf(f, 1, t->writeFile("a.pdf", "%PDF"));
             QTest::mouseClick(f->addFileButton(), Qt::LeftButton);
             f->fileNameField(2)->setText("Exercices");
         },
         "يرجى اختيار ملف للملف Exercices"},
        {"file entry 0 with a PDF and no name",
         [](CourseForm* t, AddTutorialScreen* f) { t->choosePdf(f, 0, t->writeFile("b.pdf", "%PDF")); },
         "يرجى اختيار عنوان للملف "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddTutorialScreen* form = open();
        fillValid(form);
        c.change(this, form);
        submit(form);
        // Comparing the whole history also proves that a single message was shown, not one for
        // each check that would fail.
        EXPECT_EQ(toolkit::snackBarHistory(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(nav->top(), form);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(uploadedFiles(project.dir()), QStringList());
        nav->pop();
        settle();
    }
    // The price field names its own fault.
    AddTutorialScreen* form = open();
    fillValid(form, "abc");
    submit(form);
    // Index 3 is the price. The three messages before it stay empty because their fields are
    // filled in, so only the price is marked.
    EXPECT_EQ(form->fieldMessages().mid(0, 3), QStringList({"", "", ""}));
    EXPECT_FALSE(form->fieldMessages().value(3).isEmpty());
    // No cover, then no video for the introduction, with every other entry right.
    AddTutorialScreen* partial = open();
    partial->titleField()->setText("T");
    partial->descriptionField()->setPlainText("D");
    partial->notesField()->setPlainText("N");
    // A price of 0 is allowed: the submission gets past the price and stops at the cover instead.
    partial->priceField()->setText("0");
    partial->streamBox(kStream2)->setChecked(true);
    submit(partial);
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"يرجى اختيار صورة الغلاف"});
    chooseCover(partial, picture("c.png"));
    submit(partial);
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"يرجى اختيار ملف للمقدمة "});
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(uploadedFiles(project.dir()), QStringList());
    EXPECT_EQ(courses().size(), 0);
}

// Into the local project: the introduction, two lessons and a PDF; the saved
// document holds the 30 keys in order, each of its kind.
// The price field takes digits only, whether typed or pasted, and a price above
// the bound is refused with the bound in the message, before anything is uploaded.
TEST_F(CourseForm, PriceTakesDigitsAndRefusesAmountsAboveTheBound)
{
    HttpTestServer server([](const HttpTestServer::Request&) { return HttpTestServer::Reply{200, "{\"guid\":\"a\"}"}; });
    useVideoServer(server);
    AddTutorialScreen* form = open();
    QLineEdit* price = form->priceField();
    price->setFocus();
    // Keys arrive one at a time and each is judged alone: "-", "e", "a", "b" and "c" are dropped,
    // while "1" and "5" stay, giving "15".
    QTest::keyClicks(price, "-1e5abc");
    EXPECT_EQ(price->text(), "15");
    price->clear();
    // insert() offers the text as a whole, as pasting does. It is refused as a whole too, so the
    // field stays empty and does not end up with "13".
    price->insert("1e3");
    EXPECT_EQ(price->text(), "") << "a pasted text with letters is refused";

    // The first amount is one above the bound. The second has twenty digits, more than a 64-bit
    // integer can hold, and must still get the message about the bound. A negative amount gets the
    // other message.
    const struct {
        const char* price;
        const char* message;
    } cases[] = {
        {"10000001", "يرجى إدخال سعر لا يتجاوز 10000000 DZD"},
        {"99999999999999999999", "يرجى إدخال سعر لا يتجاوز 10000000 DZD"},
        {"-5", "يرجى إدخال سعر صحيح: رقم يساوي 0 أو أكبر"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        fillValid(form, QString::fromUtf8(c.price));
        submit(form);
        EXPECT_EQ(form->fieldMessages().value(3), QString::fromUtf8(c.message));
        EXPECT_EQ(nav->top(), form);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(uploadedFiles(project.dir()), QStringList());
    }
}

TEST_F(CourseForm, PublishesIntoTheLocalProject)
{
    const QString uid = signIn("prof@example.com");
    AddTutorialScreen* form = open();
    // The plan decides which fee applies and the subject ends up as the course's module; both are
    // checked in the saved document below.
    form->planBox()->setCurrentText("نظام الاولوية");
    form->subjectBox()->setCurrentText("فيزياء");
    fillValid(form, "1000");
    // The lesson's index follows from the order of these calls, which is also the order expected
    // in the saved course.
    addLesson(form, "Limites", writeFile("l1.mp4", QByteArray(300 * 1024, 'a')));
    addLesson(form, "Dérivées", writeFile("l2.mp4", "second"));
    form->fileNameField(0)->setText("Cours");
    choosePdf(form, 0, writeFile("cours.pdf", "%PDF-1.4 cours"));
    submit(form);
    ASSERT_TRUE(qobject_cast<SuccessScreen*>(nav->top()));

    const cloud::QuerySnapshot saved = courses();
    ASSERT_EQ(saved.size(), 1);
    const cloud::DocumentSnapshot doc = saved.docs().first();
    const cloud::ValueMap data = doc.data();
    using T = cloud::Value::Type;
    // The order of this table matters, since its keys are later compared as a list with those of
    // the document. The types matter as well: a price typed as "1000" has to be stored as Real and
    // not as Integer.
    const std::pair<const char*, T> keys[] = {
        {"impressions", T::Integer}, {"active", T::Boolean},    {"accepted", T::Null},
        {"notes", T::Text},          {"links", T::List},        {"type", T::Text},
        {"pourecentage", T::Real},   {"platformShare", T::Real}, {"teacherShare", T::Real},
        {"introVideo", T::Text},     {"teacherprofit", T::Real}, {"specialities", T::Text},
        {"budget", T::Real},         {"tutorialID", T::Text},   {"creatorUid", T::Text},
        {"name", T::Text},           {"numberOfRatings", T::Integer}, {"module", T::Text},
        {"teacher", T::Text},        {"rating", T::Real},       {"description", T::Text},
        {"price", T::Real},          {"photoUrls", T::List},    {"fakediscount", T::Real},
        {"discount", T::Real},       {"lessons", T::List},      {"files", T::List},
        {"members", T::List},        {"feedback", T::List},     {"liveLessons", T::Null},
    };
    QStringList expectedKeys;
    for (const auto& [key, type] : keys) {
        expectedKeys << key;
        EXPECT_EQ(data.value(key).type(), type) << key;
    }
    EXPECT_EQ(data.keys(), expectedKeys);
    // The course carries its own document id, so it can be found again from its data alone.
    EXPECT_EQ(data.value("tutorialID").asText(), doc.id());
    EXPECT_EQ(data.value("creatorUid").asText(), uid);
    EXPECT_EQ(data.value("teacher").asText(), "Prof Amine");
    EXPECT_EQ(data.value("module").asText(), "فيزياء");
    EXPECT_EQ(data.value("type").asText(), "نظام الاولوية");
    EXPECT_DOUBLE_EQ(data.value("price").asDouble(), 1000);
    // The priority plan takes 40 % here: 400 of 1000 go to the platform and 600 to the teacher.
    // The two shares add up to the price.
    EXPECT_DOUBLE_EQ(data.value("pourecentage").asDouble(), 40);
    EXPECT_DOUBLE_EQ(data.value("platformShare").asDouble(), 400);
    EXPECT_DOUBLE_EQ(data.value("teacherShare").asDouble(), 600);
    EXPECT_EQ(data.value("links"), cloud::Value(cloud::ValueList{QString()}));
    EXPECT_EQ(data.value("specialities").asText(), kStream1);

    // Reading the document back through the model checks that what the form writes is what the
    // model expects to read.
    const Tutorial course = Tutorial::fromMap(data);
    // Three and not two: the introduction is saved as the first lesson, and its link must equal
    // the course's introVideo.
    ASSERT_EQ(course.lessons.size(), 3);
    EXPECT_EQ(course.lessons[0].name, "مقدمة");
    EXPECT_EQ(course.lessons[0].link, course.introVideo.value_or(""));
    EXPECT_EQ(course.lessons[1].name, "Limites");
    EXPECT_EQ(course.lessons[2].name, "Dérivées");
    for (const Lesson& l : course.lessons)
        EXPECT_TRUE(l.link.contains("/embed/")) << l.link.toStdString();
    ASSERT_EQ(course.photoUrls.size(), 1);
    EXPECT_TRUE(QFile::exists(QUrl(course.photoUrls[0]).toLocalFile()));
    EXPECT_TRUE(QUrl(course.photoUrls[0]).path().contains("/Tutorials/"));
    ASSERT_EQ(course.files.size(), 1);
    EXPECT_EQ(course.files[0].name, "Cours");
    // The saved link has to lead to the uploaded bytes, so the file behind it is read and not
    // merely looked up.
    QFile pdf(QUrl(course.files[0].link).toLocalFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), "%PDF-1.4 cours");

    // The success page returns to the page that opened the form.
    auto* success = qobject_cast<SuccessScreen*>(nav->top());
    QTest::mouseClick(success->homeButton(), Qt::LeftButton);
    settle();
    // Only the page pushed in SetUp() is left; neither the form nor the success page stays beneath
    // or above it.
    EXPECT_EQ(nav->depth(), 1);
}

// Two courses whose PDFs share a name keep both files, in the teacher's folder.
TEST_F(CourseForm, PdfsOfTheSameNameKeepBothFiles)
{
    const QString uid = signIn("prof@example.com");
    QStringList links;
    // The two contents differ so that an overwritten file would show up as the same text twice.
    for (const QByteArray& content : {QByteArray("%PDF first"), QByteArray("%PDF second")}) {
        AddTutorialScreen* form = open();
        fillValid(form, "0");
        form->fileNameField(0)->setText("Cours");
        // mid(5) skips "%PDF ", so the files become first/cours.pdf and second/cours.pdf: two
        // sources in different folders with the same file name.
        choosePdf(form, 0, writeFile(QString::fromLatin1(content.mid(5)) + "/cours.pdf", content));
        submit(form);
        ASSERT_TRUE(qobject_cast<SuccessScreen*>(nav->top()));
        nav->pop();
        settle();
    }
    const cloud::QuerySnapshot saved = courses();
    for (const cloud::DocumentSnapshot& doc : saved.docs()) {
        const Tutorial course = Tutorial::fromMap(doc.data());
        links << course.files.value(0).link;
        // A free course: both shares 0.
        EXPECT_EQ(doc.data().value("platformShare"), cloud::Value(0.0));
        EXPECT_EQ(doc.data().value("teacherShare"), cloud::Value(0.0));
    }
    ASSERT_EQ(links.size(), 2);
    EXPECT_NE(links[0], links[1]);
    QStringList contents;
    for (const QString& link : links) {
        const QString path = QUrl(link).toLocalFile();
        // The "x" is only a file name to cut off: absolutePath() drops the last part and leaves
        // the teacher's folder.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(project.path("storage/files/" + uid + "/x")).absolutePath());
        // Whatever stands before the underscore keeps the two files apart, while the teacher's own
        // file name remains readable at the end.
        EXPECT_TRUE(QFileInfo(path).fileName().endsWith("_cours.pdf"));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        contents << QString::fromLatin1(f.readAll());
    }
    // The query promises no order between the two courses, so the contents are sorted before they
    // are compared.
    contents.sort();
    EXPECT_EQ(contents, QStringList({"%PDF first", "%PDF second"}));
}

// Against the video library's API: per lesson a creation, then the file
// streamed into that object with the key, progress reaching 100 %.
TEST_F(CourseForm, EachLessonIsCreatedThenUploadedToTheVideoLibrary)
{
    int created = 0;
    // Each creation is answered with the next id, vid-1 and then vid-2. The test can then tell
    // from the path of an upload which creation it belongs to.
    HttpTestServer server([&created](const HttpTestServer::Request& r) {
        if (r.method == "POST")
            return HttpTestServer::Reply{200, QStringLiteral("{\"guid\":\"vid-%1\"}").arg(++created).toUtf8()};
        return HttpTestServer::Reply{200, "{\"success\":true}"};
    });
    useVideoServer(server);
    signIn("prof@example.com");
    AddTutorialScreen* form = open();
    fillValid(form);
    // 2097157 bytes, an odd number, so no chunk size that is a power of two above 1 divides it.
    // The last chunk is a short one and must still arrive and be counted.
    const QByteArray big(2 * 1024 * 1024 + 5, 'v');
    addLesson(form, "Limites", writeFile("big.mp4", big));
    velnor::LogCapture log;
    submit(form);
    ASSERT_TRUE(qobject_cast<SuccessScreen*>(nav->top()));

    // Two lessons with two requests each. In the loop, n = 0 looks at requests 0 and 1, and n = 1
    // at 2 and 3, so a second creation sent before the first upload would fail the check.
    ASSERT_EQ(server.requests().size(), 4);
    const QByteArray bodies[] = {"intro video bytes", big};
    for (int n = 0; n < 2; ++n) {
        const auto& post = server.requests()[2 * n];
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.path, "/library/12345/videos");
        EXPECT_EQ(post.header("AccessKey"), kKey);
        // Every video is created under the title of the course, not under the name of its lesson.
        EXPECT_EQ(post.body, "{\"title\":\"Maths 3AS\"}");
        const auto& put = server.requests()[2 * n + 1];
        EXPECT_EQ(put.method, "PUT");
        EXPECT_EQ(put.path, "/library/12345/videos/vid-" + QByteArray::number(n + 1));
        EXPECT_EQ(put.header("AccessKey"), kKey);
        EXPECT_EQ(put.header("content-type"), "application/octet-stream");
        EXPECT_EQ(put.body, bodies[n]);
    }
    // The big file went in several chunks, each counted, up to 100 %.
    QStringList partial;
    // Only lines about lesson 1, the big file, that stop short of 100 % are kept. If there were
    // none, the progress would have jumped straight to the end.
    for (const QString& line : log.lines()) {
        if (line.startsWith("Uploading Video of index : 1 : ") && !line.endsWith(" 100%"))
            partial << line;
    }
    EXPECT_FALSE(partial.isEmpty());
    EXPECT_TRUE(log.contains("Uploading Video of index : 0 : 100%"));
    EXPECT_TRUE(log.contains("Uploading Video of index : 1 : 100%"));
    // The key is sent as a header, and no log line of the whole submission may contain it.
    EXPECT_FALSE(log.joined().contains(kKey));

    const Tutorial course = Tutorial::fromMap(courses().docs().value(0).data());
    const QString flags = "?autoplay=true&loop=false&muted=false&preload=true&responsive=true";
    EXPECT_EQ(course.introVideo, "https://player.example.net/embed/12345/vid-1" + flags);
    EXPECT_EQ(course.lessons.value(1).link, "https://player.example.net/embed/12345/vid-2" + flags);
    // File entry 0 left empty is neither saved nor reported.
    EXPECT_TRUE(course.files.isEmpty());
}

// The first item that fails stops the submission: the dialog closes, the
// message names the item, the form stays and no course is written.
TEST_F(CourseForm, AFailedItemStopsWithItsName)
{
    // One row is one submission with at most one thing going wrong. Creations and uploads are
    // counted separately and the introduction goes first, so creation 2 and upload 2 both belong
    // to "Limites".
    struct Case {
        const char* name;
        int failCreation; // 1-based creation answered 500; 0: none
        int failUpload;   // 1-based upload answered 500; 0: none
        int uploadStatus; // status of the other uploads
        // The bad cover is copied like any other when it is chosen; it is only during the
        // submission that it turns out to be no picture.
        bool badCover;
        // The PDF is deleted after it was chosen. The form still holds its path, so the checks
        // pass and the failure comes when the file is to be uploaded.
        bool pdfGone;
        const char* named; // nullptr: the course is saved
    };
    const Case cases[] = {
        {"cover is no picture", 0, 0, 200, true, false, "صورة الغلاف"},
        {"introduction's creation 500", 1, 0, 200, false, false, "مقدمة"},
        {"lesson's creation 500", 2, 0, 200, false, false, "Limites"},
        {"lesson's upload 500", 0, 2, 200, false, false, "Limites"},
        {"PDF gone from its folder", 0, 0, 200, false, true, "Cours"},
        {"uploads answered 201", 0, 0, 201, false, false, nullptr},
    };
    int teacher = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because the failing positions in the table are relative to
        // one submission.
        int creations = 0, uploads = 0;
        HttpTestServer server([&](const HttpTestServer::Request& r) {
            if (r.method == "POST") {
                ++creations;
                return HttpTestServer::Reply{creations == c.failCreation ? 500 : 200,
                                             QStringLiteral("{\"guid\":\"v%1\"}").arg(creations).toUtf8()};
            }
            ++uploads;
            return HttpTestServer::Reply{uploads == c.failUpload ? 500 : c.uploadStatus, "{}"};
        });
        useVideoServer(server);
        // Each case signs in under its own address, prof1 to prof6, on the app that
        // useVideoServer() has just made for this case's server.
        signIn(QStringLiteral("prof%1@example.com").arg(++teacher));
        AddTutorialScreen* form = open();
        fillValid(form);
        if (c.badCover)
            chooseCover(form, writeFile("cover.png", "this is no picture"));
        addLesson(form, "Limites", writeFile("l1.mp4", "lesson"));
        form->fileNameField(0)->setText("Cours");
        const QString pdf = writeFile("gone/cours.pdf", "%PDF");
        choosePdf(form, 0, pdf);
        if (c.pdfGone)
            QFile::remove(pdf);
        // The cases share one project, so the number of courses is compared with the number just
        // before the submission and not with a fixed one.
        const int before = int(courses().size());
        submit(form);
        if (!c.named) {
            EXPECT_TRUE(qobject_cast<SuccessScreen*>(nav->top()));
            EXPECT_EQ(courses().size(), before + 1);
            EXPECT_TRUE(toolkit::snackBarHistory().contains("Video uploaded successfully"));
            EXPECT_FALSE(toolkit::snackBarHistory().contains("Failed to upload video"));
        } else {
            // After a failure the form must be usable again: on top, no longer busy and without a
            // dialog left over it.
            EXPECT_EQ(nav->top(), form);
            EXPECT_FALSE(form->isBusy());
            EXPECT_EQ(form->progressDialog(), nullptr);
            EXPECT_EQ(courses().size(), before);
            ASSERT_FALSE(toolkit::snackBarHistory().isEmpty());
            // Items that succeeded earlier may have shown messages of their own, so only the last
            // message has to name the item that failed.
            const QString last = toolkit::snackBarHistory().last();
            EXPECT_TRUE(last.contains(QString::fromUtf8(c.named))) << last.toStdString();
            EXPECT_FALSE(last.contains('\n'));
            // The entries stay for another try.
            EXPECT_EQ(form->titleField()->text(), "Maths 3AS");
            EXPECT_EQ(form->lessonCount(), 2);
        }
        // The form or the success page may be on top, depending on the case. Popping down to route
        // 0 works for both and leaves the same start for the next case.
        nav->popUntil([this](QWidget* route) { return nav->routeIndexOf(route) == 0; });
        settle();
        cloud::blockingWait(cloud::auth()->signOut());
    }
}

// The form with a refused price, the upload dialog, the success page and the
// service information as a teacher sees them, in both themes. Their pictures
// are written only when VELNOR_SHOTS_DIR names a folder.
TEST_F(CourseForm, Screenshots)
{
    using testing_support::expectShows;
    using testing_support::writeShot;
    toolkit::loadFonts();
    toolkit::ThemeManager::instance().setTheme(AppThemes::lightTheme());
    signIn("prof@example.com");
    window->resize(900, 1600);
    AddTutorialScreen* form = open();
    fillValid(form);
    addLesson(form, "Limites", writeFile("l1.mp4", "x"));
    form->fileNameField(0)->setText("Cours");
    choosePdf(form, 0, writeFile("cours.pdf", "%PDF"));
    // Spoiled only after everything else is valid, so that the pictures show a full form with a
    // single message at the price.
    form->priceField()->setText("-5");
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    settle(6);
    EXPECT_EQ(nav->top(), form);
    expectShows(form,
                {"إنشاء دورة", "معلومات الدورة", "Maths 3AS", "Tout le programme", "Salle 1234567890123",
                 "يرجى إدخال سعر صحيح: رقم يساوي 0 أو أكبر", "الرسوم المالية",
                 "- تقتطع المنصة 5.0 % من كل اشتراك اذا كانت الدورة تحت النظام العادي", "صور الدورة",
                 "اختيار صورة الصفحة", "الدروس", "تم اختيار الملف: intro.mp4", "Limites", "تم اختيار الملف: l1.mp4",
                 "الملفات", "Cours", "تم اختيار الملف: cours.pdf", "إنشاء الدورة"},
                "course form");
    EXPECT_TRUE(form->hasCoverPreview());
    writeShot(window.get(), "course_form_top");
    auto* area = qobject_cast<QScrollArea*>(form->body());
    // The cast gives null if the form's body is no longer a scroll area; stopping here avoids
    // using it in the next line.
    ASSERT_NE(area, nullptr);
    // The submit button is at the end of a long form, so the form is scrolled all the way down
    // before the second picture.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle(6);
    EXPECT_TRUE(form->submitButton()->isVisible());
    writeShot(window.get(), "course_form_bottom");

    // The time stands still while the dialog is shown, so whatever it draws from the toolkit's
    // clock is the same on each run.
    toolkit::FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    toolkit::setClock(&clock);
    // The dialog reads this variable through a reference each time it asks for the progress, so
    // the variable has to outlive the dialog. 100 is a percentage and appears as "100.00%".
    double progress = 100;
    auto* dialog = new CourseUploadProgressDialog([&progress] { return progress; });
    nav->pushOverlay(dialog, false);
    settle(6);
    expectShows(dialog,
                {"جاري تحميل الدورة", "100.00%", "يرجى الانتظار قليلا ليتم حفظ الدورة",
                 "لا تغلق النافذة حتى ظهور رسالة الحفظ بنجاح"},
                "upload dialog");
    writeShot(window.get(), "course_upload_dialog");
    nav->pop();
    settle();
    // The fake clock is a local object whose address the toolkit holds. It is withdrawn once the
    // dialog is popped, and before the test ends.
    toolkit::setClock(nullptr);

    auto* success = new SuccessScreen;
    nav->push(success);
    settle(6);
    expectShows(success,
                {"تمت العملية بنجاح", "تم حفظ الدورة بنجاح!", "سيقوم فريقنا بمراجعة الدورة خلال 48 ساعة كحد أقصى.",
                 "العودة إلى الصفحة الرئيسية"},
                "success page");
    writeShot(window.get(), "course_success");

    auto* information = new AddTutorialScreenTemp;
    nav->push(information);
    settle(6);
    expectShows(information, {"انشاء دورة", "للدعم الفني يرجى الاتصال على: "}, "service information");
    writeShot(window.get(), "course_service_information");
    // The theme changes while the success page and the form lie beneath the information page. All
    // three were built in the light theme and have to follow the change.
    toolkit::ThemeManager::instance().setTheme(AppThemes::darkTheme());
    settle(6);
    writeShot(window.get(), "course_service_information_dark");
    // Two pops, one for the information page and one for the success page, bring back the form
    // with its entries unchanged.
    nav->pop();
    nav->pop();
    settle(6);
    ASSERT_EQ(nav->top(), form);
    expectShows(form, {"Maths 3AS", "إنشاء الدورة"}, "course form, dark");
    writeShot(window.get(), "course_form_dark");
}

// A save the store refuses ends like a failed upload: its text in one line,
// the form kept, no course.
TEST_F(CourseForm, AFailedSaveKeepsTheForm)
{
    signIn("prof@example.com");
    AddTutorialScreen* form = open();
    fillValid(form);
    // Put in place only after the form has read its fees and been filled in, so that the write of
    // the course is what fails.
    teacherstest::ScopedFailingStore failing;
    failing.store->failWrites = true;
    submit(form);
    EXPECT_EQ(nav->top(), form);
    EXPECT_EQ(form->progressDialog(), nullptr);
    // value() with an index out of range returns an empty string. An empty history therefore fails
    // the comparison instead of reading outside the list.
    EXPECT_EQ(toolkit::snackBarHistory().value(toolkit::snackBarHistory().size() - 1),
              "تعذر حفظ الدورة: [firestore/unavailable] The service is currently unavailable.");
    failing.store->failWrites = false;
    EXPECT_EQ(courses().size(), 0);
}
