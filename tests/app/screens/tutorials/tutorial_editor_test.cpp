// The course editor: the save button follows the fields, what a save writes
// (the plan's shares, the price check), and the cover change through the crop
// page, the CDN and the course document.
#include "failing_store.h"

#include "app_fixture.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"
#include "screens/tutorials/crop_screen.h"
#include "screens/tutorials/my_tutorial_list_screen.h"
#include "screens/tutorials/tutorial_detail_screen.h"
#include "toolkit/crop_view.h"
#include "toolkit/image_picker.h"
#include "toolkit/snack_bar.h"
#include "widgets/text_field_input.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using testing_support::AppFixture;

namespace {

// These labels are also the values stored in a course's `type`, so they must match the literal in
// addCourse letter for letter.
const QString kNormal = QStringLiteral("النظام العادي");
const QString kPriority = QStringLiteral("نظام الاولوية");
const QString kExcellence = QStringLiteral("نظام الامتياز");

// Answers the cover button's request without a dialog. An empty `next` plays the user who picks
// nothing.
class FakePicker : public toolkit::ImagePicker {
public:
    std::optional<QString> next;
    int asked = 0;
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget*) override
    {
        ++asked;
        std::optional<QString> answer = next; // a copy: `next` stays for the next question
        co_return answer;
    }
};

// The tests share one pattern: store a course, open the editor on its map, change fields through
// the real widgets, then read the document back and compare it with the earlier one.
class Editor : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        nav->push(new QWidget); // the page below, where a closing editor returns
    }

    // A published, accepted course of the normal plan, with these cover
    // addresses (a JSON list; none: no photoUrls key).
    void addCourse(const QString& id,
                   const QByteArray& photoUrls = "[\"https://cdn.example.net/Tutorials/a.jpg\"]")
    {
        // An empty argument leaves the key out, while "[]" stores an empty list. The editor meets
        // both in the cover tests.
        const QByteArray covers = photoUrls.isEmpty() ? QByteArray() : ", \"photoUrls\": " + photoUrls;
        // The price is stored as a real number, and no shares are stored, so shares found after a
        // save were written by that save.
        project.load("{\"documents\": {\"tutorials/" + id.toUtf8() + "\": {\"tutorialID\": \"" + id.toUtf8()
                     + "\", \"creatorUid\": \"t1\", \"name\": \"Maths\", \"description\": \"Analyse\","
                       " \"price\": 1500.0, \"notes\": \"Live on Sunday\", \"active\": true,"
                       " \"type\": \"النظام العادي\", \"accepted\": true, \"pourecentage\": 5.0,"
                       " \"lessons\": [{\"name\": \"مقدمة\", \"link\": \"https://player.example.net/1\"}]"
                     + covers + "}}}");
    }

    // Reads from the store and not from the page, so it shows what was really written.
    cloud::ValueMap course(const QString& id)
    {
        return cloud::blockingWait(cloud::firestore()->doc("tutorials/" + id).get()).data();
    }

    // Returns only once the plan fees are loaded, so a test can press save at once. It cannot be
    // used where reading the fees fails, since the wait would run out.
    TutorialDetailScreen* open(const cloud::ValueMap& data)
    {
        auto* page = new TutorialDetailScreen(data);
        nav->push(page);
        EXPECT_TRUE(WaitFor([page] { return page->feesLoaded(); }));
        settle();
        return page;
    }

    // Replaces the field's text as typing over a selection does (keyClicks
    // knows only ASCII).
    static void type(QLineEdit* field, const QString& text)
    {
        // Inserting over a full selection replaces the text and, unlike setText, counts as editing
        // at the cursor.
        field->setFocus();
        field->selectAll();
        field->insert(text);
    }

    // A combo box emits `activated` only when a user chooses an entry, not when the index is set
    // by code, so the signal is sent by hand. An unknown label gives index -1 and fails here.
    static void choosePlan(TutorialDetailScreen* page, const QString& label)
    {
        const int index = page->planField()->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        page->planField()->setCurrentIndex(index);
        Q_EMIT page->planField()->activated(index);
    }

    // A click on a disabled button does nothing, so the button is checked first. The helper does
    // not wait for the save: the caller waits for the editor to close or for a message.
    void save(TutorialDetailScreen* page)
    {
        ASSERT_TRUE(page->saveButton()->isEnabled());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    }

    // A picture file to pick, 350 x 300: its 7:3 cut is 350 x 150.
    QString pictureFile()
    {
        QImage image(350, 300, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = scratch.filePath(QStringLiteral("cover.png"));
        image.save(path, "PNG");
        return path;
    }

    // Presses the cover button and waits for the crop page.
    CropScreen* startCoverChange(TutorialDetailScreen* page)
    {
        // The picker's answer must be set before this call. Null comes back if no crop page
        // appears, and callers assert on that.
        QTest::mouseClick(page->coverButton(), Qt::LeftButton);
        if (!WaitFor([this] { return topAs<CropScreen>() != nullptr; }))
            return nullptr;
        settle();
        return topAs<CropScreen>();
    }

    // Confirms the crop and waits for the editor's message.
    void confirmCrop(CropScreen* crop)
    {
        // Old messages are cleared before the click, so the wait can end only on a message of this
        // change, and the caller can compare the whole history.
        toolkit::clearSnackBarHistory();
        ASSERT_TRUE(crop->confirmButton()->isEnabled());
        QTest::mouseClick(crop->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    }

    // In these tests the CDN address is a local file URL. A missing or unreadable picture has size
    // 0 x 0, so it fails the comparison.
    static QSize pictureSizeAt(const QString& fileAddress)
    {
        return QImage(QUrl(fileAddress).toLocalFile()).size();
    }
};

// Shared between the test and the coroutine, so it lives as long as either needs it. `done` is
// needed because an invalid `result` can mean both "still open" and "closed without a cut".
struct CropOutcome {
    bool done = false;
    QVariant result;
};

// Pushes a crop page and keeps what it gives back.
QCoro::Task<> pushCrop(toolkit::Navigator* nav, QByteArray picture, std::shared_ptr<CropOutcome> outcome)
{
    // The parameters are taken by value, so the coroutine keeps its own picture and its own hold
    // on the outcome while it is suspended.
    auto pushing = nav->pushForResult(new CropScreen(std::move(picture)));
    outcome->result = co_await std::move(pushing);
    // Set last, so whoever sees `done` also sees the final result.
    outcome->done = true;
}

} // namespace

TEST_F(Editor, FieldsStartFromTheCourseAndTheSaveButtonFollowsThem)
{
    addCourse("c1");
    auto* page = open(course("c1"));
    EXPECT_EQ(page->appBar()->title(), "تفاصيل الدرس");
    EXPECT_EQ(page->titleField()->text(), "Maths");
    EXPECT_EQ(page->descriptionField()->toPlainText(), "Analyse");
    // A real number keeps its decimal, which matters for the price edit below.
    EXPECT_EQ(page->priceField()->text(), "1500.0");
    EXPECT_EQ(page->notesField()->toPlainText(), "Live on Sunday");
    EXPECT_EQ(page->planField()->currentText(), kNormal);
    EXPECT_EQ(page->planField()->items(), (QStringList{kNormal, kPriority, kExcellence}));
    EXPECT_TRUE(page->activeSwitch()->isChecked());
    // Opening the page and filling the fields does not count as a change.
    EXPECT_FALSE(page->saveButton()->isEnabled());

    // Each edit enables the button; undoing it disables it again.
    const struct {
        // Each entry changes one field and puts it back. The price is compared as text: "1500"
        // counts as a change from "1500.0" although the number is the same.
        const char* name;
        std::function<void()> change, undo;
    } edits[] = {
        {"title", [page] { type(page->titleField(), "Maths 2"); }, [page] { type(page->titleField(), "Maths"); }},
        {"description", [page] { page->descriptionField()->setPlainText("Algèbre"); },
         [page] { page->descriptionField()->setPlainText("Analyse"); }},
        {"price", [page] { type(page->priceField(), "1500"); }, [page] { type(page->priceField(), "1500.0"); }},
        {"notes", [page] { page->notesField()->setPlainText(""); },
         [page] { page->notesField()->setPlainText("Live on Sunday"); }},
        {"plan", [page] { choosePlan(page, kExcellence); }, [page] { choosePlan(page, kNormal); }},
        {"switch", [page] { QTest::mouseClick(page->activeSwitch(), Qt::LeftButton); },
         [page] { QTest::mouseClick(page->activeSwitch(), Qt::LeftButton); }},
    };
    // All edits use the same page. Since each undo must turn the button off again, the next entry
    // starts clean and its own field is what turns the button on.
    for (const auto& e : edits) {
        e.change();
        EXPECT_TRUE(page->saveButton()->isEnabled()) << e.name;
        e.undo();
        EXPECT_FALSE(page->saveButton()->isEnabled()) << e.name;
    }

    // A course missing the edited keys: empty fields, switch off, the first
    // plan, and still nothing to save until a value differs.
    project.load("{\"documents\": {\"tutorials/bare\": {\"tutorialID\": \"bare\"}}}");
    auto* bare = open(course("bare"));
    EXPECT_EQ(bare->titleField()->text(), "");
    EXPECT_EQ(bare->priceField()->text(), "");
    EXPECT_FALSE(bare->activeSwitch()->isChecked());
    EXPECT_EQ(bare->planField()->currentText(), kNormal);
    EXPECT_FALSE(bare->saveButton()->isEnabled());
    type(bare->priceField(), "100");
    EXPECT_TRUE(bare->saveButton()->isEnabled());

    // A whole-number price shows as it is stored.
    const cloud::Value whole(qint64(1500)), real(1500.0);
    // An integer price has no decimal and a real one keeps ".0", so the field text matches the
    // type in the store.
    EXPECT_EQ(TutorialDetailScreen::priceText(&whole), "1500");
    EXPECT_EQ(TutorialDetailScreen::priceText(&real), "1500.0");
}

// Each case saves a course of its own against its own settings. The platform's share is price x
// fee / 100 and the teacher gets the rest: a price of 2000 with a fee of 35 gives 700 and 1300.
TEST_F(Editor, SavingWritesTheFieldsWithThePlansShares)
{
    // The expected fees show the defaults: 5 for the normal plan, 40 for priority and 70 for
    // excellence. A default replaces one fee that is missing, not a number, below 0 or above 100,
    // while the other fees keep their stored values. 100 itself is accepted and leaves the teacher
    // 0.
    const struct {
        const char* name;
        QByteArray settings; // the settings/tutorial document, or none
        QString plan;
        const char* price;
        double fee, platformShare, teacherShare;
        QStringList logged; // the fee keys logged as missing or unusable
    } cases[] = {
        {"default fees", {}, kExcellence, "1000", 70, 700, 300, {}},
        {"fees from the settings", "{\"normalfees\": 10.0, \"priorityfees\": 40.0, \"superiorfees\": 60.0}", kPriority,
         "2000", 40, 800, 1200, {}},
        {"whole-number fee, others missing", "{\"priorityfees\": 35}", kPriority, "2000", 35, 700, 1300,
         {"normalfees", "superiorfees"}},
        {"a key that is no number keeps its default", "{\"normalfees\": \"8\", \"superiorfees\": 65.5}", kNormal,
         "1000", 5, 50, 950, {"normalfees", "priorityfees"}},
        {"a fee above 100 is refused", "{\"normalfees\": 5.0, \"priorityfees\": 150.0, \"superiorfees\": 70.0}",
         kPriority, "2000", 40, 800, 1200, {"priorityfees"}},
        {"a fee below 0 is refused", "{\"normalfees\": -10.0, \"priorityfees\": 40.0, \"superiorfees\": 70.0}",
         kNormal, "1000", 5, 50, 950, {"normalfees"}},
        {"a fee of 100 is kept", "{\"normalfees\": 5.0, \"priorityfees\": 40.0, \"superiorfees\": 100}",
         kExcellence, "1000", 100, 1000, 0, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("c%1").arg(++n);
        addCourse(id);
        // Removes the settings of the case before, so none of its fees can slip into this one. A
        // case without settings then runs with no document at all.
        cloud::blockingWait(cloud::firestore()->doc("settings/tutorial").del());
        if (!c.settings.isEmpty())
            project.load("{\"documents\": {\"settings/tutorial\": " + c.settings + "}}");
        const cloud::ValueMap before = course(id);
        // Must be in place before the page opens, because the page reads the fees and logs the bad
        // ones while opening.
        velnor::LogCapture log;
        auto* page = open(before);
        QStringList logged;
        // The second word of such a log line is the fee key.
        for (const QString& line : log.lines().filter("settings/tutorial"))
            logged << line.section(' ', 1, 1);
        // The comparison covers the order too: normal, priority, then excellence fee.
        EXPECT_EQ(logged, c.logged) << c.name;
        // A missing document is logged once as a whole, not key by key, so the first case expects
        // this text and an empty key list.
        EXPECT_EQ(log.contains("Document does not exist"), c.settings.isEmpty()) << c.name;
        type(page->titleField(), "Maths avancées");
        type(page->priceField(), c.price);
        // The page already opens on the normal plan, so there is nothing to choose for it.
        if (c.plan != kNormal)
            choosePlan(page, c.plan);
        // The course starts active, so one click must store false.
        QTest::mouseClick(page->activeSwitch(), Qt::LeftButton);
        save(page);
        // A successful save closes the editor. From here on `page` is only compared and not used,
        // because it may be deleted.
        ASSERT_TRUE(WaitFor([this, page] { return nav->top() != page; })) << c.name;

        const cloud::ValueMap after = course(id);
        EXPECT_EQ(after.value("name"), cloud::Value("Maths avancées")) << c.name;
        EXPECT_EQ(after.value("price"), cloud::Value(QString(c.price).toDouble())) << c.name;
        EXPECT_EQ(after.value("type"), cloud::Value(c.plan)) << c.name;
        // The fee that was really applied is stored beside the shares, so a refused 150 shows up
        // here as 40.
        EXPECT_EQ(after.value("pourecentage"), cloud::Value(c.fee)) << c.name;
        EXPECT_EQ(after.value("platformShare"), cloud::Value(c.platformShare)) << c.name;
        EXPECT_EQ(after.value("teacherShare"), cloud::Value(c.teacherShare)) << c.name;
        EXPECT_EQ(after.value("active"), cloud::Value(false)) << c.name;
        // Untouched: the review state, the covers, the lessons, the texts not edited.
        for (const char* key : {"accepted", "photoUrls", "lessons", "description", "notes", "creatorUid"})
            EXPECT_EQ(after.value(key), before.value(key)) << c.name << " " << key;
    }
}

// The shares are computed with the stored fees only: a failed read of the
// fees stops the save, and the next press reads them again.
TEST_F(Editor, SavingWaitsForTheStoredFees)
{
    addCourse("f1");
    // The priority fee is 35 and not the default 40, so the shares at the end tell the two apart:
    // 2000 would give the platform 800 with the default.
    project.load(R"({"documents": {"settings/tutorial": {"normalfees": 5.0, "priorityfees": 35.0,
        "superiorfees": 70.0}}})");
    // Read while the store still works, since course() would fail once reads are made to fail.
    const cloud::ValueMap before = course("f1");
    // Held in an optional so that the working store can be brought back in the middle of the test.
    std::optional<teacherstest::ScopedFailingStore> failing(std::in_place);
    failing->store->failReads = true;
    velnor::LogCapture log;
    // Pushed by hand, because open() waits for the fees and they cannot load here.
    auto* page = new TutorialDetailScreen(before);
    nav->push(page);
    ASSERT_TRUE(WaitFor([&] { return log.contains("Error getting document: "); }));
    EXPECT_FALSE(page->feesLoaded());
    type(page->priceField(), "2000");
    choosePlan(page, kPriority);
    toolkit::clearSnackBarHistory();
    // The button is enabled although the fees are unknown; it is the save itself that stops, with
    // a message.
    save(page);
    ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    EXPECT_EQ(toolkit::snackBarHistory().last(),
              "Failed to save changes: the plan fees could not be read. Press save to try again.");
    EXPECT_EQ(nav->top(), page);
    // Has to come before the next read of the course, which would otherwise fail as well.
    failing.reset();
    EXPECT_EQ(course("f1"), before);

    // Nothing is typed again: the page has kept the price and the plan, and this press reads the
    // fees and saves. 35 percent of 2000 is 700, which leaves 1300.
    save(page);
    ASSERT_TRUE(WaitFor([this, page] { return nav->top() != page; }));
    const cloud::ValueMap after = course("f1");
    EXPECT_EQ(after.value("pourecentage"), cloud::Value(35.0));
    EXPECT_EQ(after.value("platformShare"), cloud::Value(700.0));
    EXPECT_EQ(after.value("teacherShare"), cloud::Value(1300.0));
}

TEST_F(Editor, PriceTextsAreSavedOrRefusedBeforeAnyWrite)
{
    const struct {
        const char* text;
        std::optional<double> saved; // nothing: refused
    } cases[] = {
        {"1000", 1000.0}, {"0", 0.0}, {"1e3", 1000.0}, {"-5", {}}, {"NaN", {}}, {"inf", {}}, {"abc", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("p%1").arg(++n);
        addCourse(id);
        const cloud::ValueMap before = course(id);
        auto* page = open(before);
        // Every text in the table differs from the stored "1500.0", so the save button is enabled
        // even for the refused ones.
        type(page->priceField(), c.text);
        toolkit::clearSnackBarHistory();
        save(page);
        if (c.saved) {
            ASSERT_TRUE(WaitFor([this, page] { return nav->top() != page; })) << c.text;
            const cloud::ValueMap after = course(id);
            EXPECT_EQ(after.value("price"), cloud::Value(*c.saved)) << c.text;
            // No settings are stored, so the normal plan uses its default fee of 5 and the teacher
            // keeps 95 percent: 950 of 1000.
            EXPECT_EQ(after.value("teacherShare"), cloud::Value(*c.saved * 0.95)) << c.text;
            EXPECT_TRUE(toolkit::snackBarHistory().isEmpty()) << c.text;
        } else {
            ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); })) << c.text;
            // Leaves time for a second message, a late write or a late close, so that the checks
            // below would catch them.
            ProcessEventsFor(50);
            const QStringList shown = toolkit::snackBarHistory();
            ASSERT_EQ(shown.size(), 1) << c.text;
            EXPECT_TRUE(shown.first().startsWith("Failed to save changes: ")) << shown.first().toStdString();
            EXPECT_TRUE(shown.first().contains("price")) << shown.first().toStdString();
            EXPECT_EQ(course(id), before) << c.text;
            EXPECT_EQ(nav->top(), page) << c.text;
            // The refused text stays in the field for the user to correct, and the button stays on
            // for another try.
            EXPECT_EQ(page->priceField()->text(), c.text);
            EXPECT_TRUE(page->saveButton()->isEnabled());
            // A refused price leaves the editor open, so it is closed here before the next case. A
            // saved one has closed by itself.
            nav->pop();
            settle();
        }
    }
}

TEST_F(Editor, AFailedSaveKeepsTheEditorAndItsValues)
{
    addCourse("c1");
    const cloud::ValueMap before = course("c1");
    auto* page = open(before);
    type(page->titleField(), "Maths 2");
    // Installed after open(), so the fees are already loaded and the failure comes from writing
    // the course.
    teacherstest::ScopedFailingStore failing;
    failing.store->failWrites = true;
    toolkit::clearSnackBarHistory();
    save(page);
    ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    // Comparing the whole history also shows that there is just one message.
    EXPECT_EQ(toolkit::snackBarHistory(),
              QStringList{"Failed to save changes: [firestore/unavailable] The service is currently unavailable."});
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(page->titleField()->text(), "Maths 2");
    EXPECT_TRUE(page->saveButton()->isEnabled());
    failing.store->failWrites = false;
    // The failed save must not have left part of its fields behind.
    EXPECT_EQ(course("c1"), before);
}

TEST_F(Editor, TheCourseListOpensTheEditorAndShowsTheSavedChange)
{
    addCourse("c1");
    // "t1" is the creator stored by addCourse; the list shows the courses of that teacher.
    auto* list = new MyTutorialListScreen("t1");
    nav->push(list);
    ASSERT_TRUE(WaitFor([list] { return list->rows().size() == 1; }));
    QTest::mouseClick(list->card(0), Qt::LeftButton);
    // Looked up right after the click without a wait, so the card must open the editor at once.
    auto* page = topAs<TutorialDetailScreen>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->tutorial().value("tutorialID"), cloud::Value("c1"));
    ASSERT_TRUE(WaitFor([page] { return page->feesLoaded(); }));
    type(page->priceField(), "2500");
    save(page);
    ASSERT_TRUE(WaitFor([this, list] { return nav->top() == list; }));
    // The list was open below the editor all along, and its row must follow the saved price.
    // `value(0)` allows for a moment without rows.
    ASSERT_TRUE(WaitFor([list] { return list->rows().value(0).priceText == "السعر: DZD 2500"; }));
    EXPECT_EQ(list->rows().value(0).state, "نشط");
}

// Unlike the fields, a cover change is written to the course at once. The cases cover the three
// forms of the stored list: the first address is replaced, or added when there is none.
TEST_F(Editor, CoverChangeCutsUploadsAndReplacesTheFirstAddress)
{
    FakePicker picker;
    // Declared after the picker, so it stops using the picker before the picker is destroyed.
    toolkit::ScopedImagePicker usingPicker(&picker);
    // The answer is kept between picks, so every round gets the same picture.
    picker.next = pictureFile();
    const QString folder = cdnPublicBaseUrl() + "Tutorials/";

    const struct {
        const char* name;
        QByteArray photoUrls; // the stored list, or no key
        int count;            // addresses after the change
    } cases[] = {
        {"two covers", "[\"https://cdn.example.net/a.jpg\", \"https://cdn.example.net/b.jpg\"]", 2},
        {"empty list", "[]", 1},
        {"no key", {}, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("c%1").arg(++n);
        addCourse(id, c.photoUrls);
        const cloud::ValueMap before = course(id);
        auto* page = open(before);

        // Twice in one visit: each change replaces the first address.
        for (int round = 0; round < 2; ++round) {
            // The second round starts from the address written by the first. If the page added
            // instead of replacing, the count would grow.
            CropScreen* crop = startCoverChange(page);
            ASSERT_TRUE(crop) << c.name;
            EXPECT_EQ(crop->appBar()->title(), "Crop Image");
            // The button is off while a change is running, so a second one cannot start on top of
            // it.
            EXPECT_FALSE(page->coverButton()->isEnabled());
            confirmCrop(crop);
            EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"Photo updated successfully!"}) << c.name;
            EXPECT_EQ(nav->top(), page);
            EXPECT_TRUE(page->coverButton()->isEnabled());

            const cloud::ValueList urls = course(id).value("photoUrls").toList();
            // Stops the test before `first()` is called on an empty list.
            ASSERT_EQ(urls.size(), c.count) << c.name;
            const QString address = urls.first().asText();
            EXPECT_TRUE(address.startsWith(folder)) << address.toStdString();
            EXPECT_EQ(pictureSizeAt(address), QSize(350, 150)) << "the 7:3 cut was uploaded";
            // The second cover must keep its place and its address through both rounds.
            if (c.count == 2) {
                EXPECT_EQ(urls[1], cloud::Value("https://cdn.example.net/b.jpg"));
            }
            // The page's own copy has to follow the store, or the next change would start from an
            // old list.
            EXPECT_EQ(page->tutorial().value("photoUrls").toList(), urls);
        }
        // Nothing else of the course changed, and the fields wait to be saved.
        cloud::ValueMap after = course(id);
        // The covers are the one part that may differ, so they are taken out of both maps and
        // everything else is compared at once.
        after.remove("photoUrls");
        cloud::ValueMap expected = before;
        expected.remove("photoUrls");
        EXPECT_EQ(after, expected) << c.name;
        // The cover is already stored, so it does not count as an edit waiting to be saved.
        EXPECT_FALSE(page->saveButton()->isEnabled());
        nav->pop();
        settle();
    }
}

// All the failures run on one open editor, so each of them must also leave the cover button usable
// for the next step.
TEST_F(Editor, CoverChangeStopsWithoutAPictureOrOnAFailure)
{
    FakePicker picker;
    toolkit::ScopedImagePicker usingPicker(&picker);
    addCourse("c1");
    const cloud::ValueMap before = course("c1");
    auto* page = open(before);

    // Nothing picked: a message, no crop page.
    toolkit::clearSnackBarHistory();
    // The picker now answers with nothing, as after a cancelled dialog.
    picker.next.reset();
    QTest::mouseClick(page->coverButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"No image selected"});
    EXPECT_EQ(nav->top(), page);

    // Back from the crop page: no message, nothing written.
    picker.next = pictureFile();
    toolkit::clearSnackBarHistory();
    CropScreen* crop = startCoverChange(page);
    ASSERT_TRUE(crop);
    nav->pop();
    // The button comes back on when the change has ended. The short wait after it gives a late
    // message time to show.
    ASSERT_TRUE(WaitFor([page] { return page->coverButton()->isEnabled(); }));
    ProcessEventsFor(50);
    EXPECT_TRUE(toolkit::snackBarHistory().isEmpty());
    EXPECT_EQ(course("c1"), before);

    // The CDN refuses the upload: its folder cannot be made.
    const QString zone = QUrl(cdnPublicBaseUrl()).toLocalFile();
    ASSERT_TRUE(QDir().mkpath(zone));
    // A plain file takes the name of the upload folder, so the folder cannot be created and the
    // upload fails.
    QFile blocker(QDir(zone).filePath("Tutorials"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    crop = startCoverChange(page);
    ASSERT_TRUE(crop);
    confirmCrop(crop);
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList{"Failed to upload photo"});
    EXPECT_EQ(course("c1"), before);
    // The page must not take over an address whose upload failed.
    EXPECT_EQ(page->tutorial().value("photoUrls"), before.value("photoUrls"));
    // Without this the next step would fail at the upload again and never reach the write of the
    // document.
    ASSERT_TRUE(blocker.remove());

    // The course document cannot be written.
    {
        // The upload succeeds here and only the course document fails, hence another message than
        // before. The block ends the failure, so the read after it uses the working store.
        teacherstest::ScopedFailingStore failing;
        failing.store->failWrites = true;
        crop = startCoverChange(page);
        ASSERT_TRUE(crop);
        confirmCrop(crop);
        EXPECT_EQ(toolkit::snackBarHistory(),
                  QStringList{"Error: [firestore/unavailable] The service is currently unavailable."});
        // The new picture is already uploaded, but the page keeps the old list because the course
        // still holds it.
        EXPECT_EQ(page->tutorial().value("photoUrls"), before.value("photoUrls"));
    }
    EXPECT_EQ(course("c1"), before);

    // A picked file that cannot be read.
    picker.next = scratch.filePath("gone.png");
    toolkit::clearSnackBarHistory();
    QTest::mouseClick(page->coverButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    // Reading the file fails before any crop page opens, so the editor is still on top.
    EXPECT_TRUE(toolkit::snackBarHistory().first().startsWith("Error: ")) << toolkit::snackBarHistory().first().toStdString();
    EXPECT_EQ(nav->top(), page);
    EXPECT_TRUE(page->coverButton()->isEnabled());
}

// Tests the crop page alone, without an editor: pushCrop plays the caller that waits for its
// result.
TEST_F(Editor, CropPageGivesTheCutOrNothing)
{
    QImage image(700, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    {
        // The buffer writes into `bytes`, and the block closes it before the bytes are handed on.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The check mark: the frame's pixels as PNG.
    auto confirmed = std::make_shared<CropOutcome>();
    // The coroutine stays suspended while the crop page is open, so it runs beside the test, which
    // waits for the page and later for `done`.
    velnor::spawn(pushCrop(nav, bytes, confirmed));
    ASSERT_TRUE(WaitFor([this] { return topAs<CropScreen>() != nullptr; }));
    auto* crop = topAs<CropScreen>();
    // The frame lies inside the 700 x 700 picture, ending at 450 across and 350 down, and has the
    // 7:3 shape.
    crop->cropView()->setFrame({100, 200, 350, 150});
    QTest::mouseClick(crop->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([confirmed] { return confirmed->done; }));
    // Decoding strictly as PNG checks the format too: other bytes would give an empty image and
    // the size check would fail.
    const QImage cut = QImage::fromData(confirmed->result.toByteArray(), "PNG");
    EXPECT_EQ(cut.size(), QSize(350, 150));

    // Back: no result. Bytes that are no picture: the check mark is off.
    auto left = std::make_shared<CropOutcome>();
    velnor::spawn(pushCrop(nav, "not a picture", left));
    ASSERT_TRUE(WaitFor([this] { return topAs<CropScreen>() != nullptr; }));
    // The page still opens for unreadable bytes, but going back is the only way out.
    EXPECT_FALSE(topAs<CropScreen>()->confirmButton()->isEnabled());
    nav->pop();
    ASSERT_TRUE(WaitFor([left] { return left->done; }));
    // Going back ends the wait with an invalid value, which is how a caller tells "no cut" from a
    // picture.
    EXPECT_FALSE(left->result.isValid());
}
