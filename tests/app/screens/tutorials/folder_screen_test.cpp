// The resources library: items of a folder, nested folders, the creation
// dialog, items opening, two clients on one project, and a failed write.
#include "failing_store.h"

#include "app_fixture.h"
#include "wait_for.h"

#include "common/log.h"
#include "screens/libma/folder_screen.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "toolkit/dialogs.h"
#include "toolkit/text_input.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testing_support::AppFixture;

namespace {

// Drives the library page through the navigator and checks both what it lists and what the store
// holds. A test opens a page with open(), which waits for the first load, then adds items through
// the dialog with create() or straight through a second store. Writes and list updates arrive
// later, so the tests wait for the list to reach the expected size, or for a log line, before they
// assert. Stored fields are read back with onlyDocument(), apart from the page's own items.
class Library : public AppFixture {
protected:
    FolderScreen* open(const QString& folder)
    {
        auto* page = new FolderScreen(folder);
        nav->push(page);
        // EXPECT_ and not ASSERT_, which returns without a value and so cannot stand in a function
        // that returns a pointer. A page that does not load in time is still returned, with the
        // failure recorded.
        EXPECT_TRUE(WaitFor([page] { return page->isLoaded(); }));
        settle();
        return page;
    }

    QStringList names(const FolderScreen* page) const
    {
        QStringList out;
        for (const auto& item : page->items())
            out << item.name;
        return out;
    }

    // Opens the dialog, types the texts and presses the button.
    void create(FolderScreen* page, const QString& name, const QString& link, const QString& button)
    {
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        settle();
        auto* nameInput = nav->findChild<QLineEdit*>("nameInput");
        auto* linkInput = nav->findChild<QLineEdit*>("linkInput");
        // A failed ASSERT_ leaves create() only; the calling test goes on to its own wait and
        // fails there.
        ASSERT_TRUE(nameInput && linkInput);
        // Key clicks add to the text already in the input, so it is emptied first.
        nameInput->clear();
        QTest::keyClicks(nameInput, name);
        linkInput->clear();
        QTest::keyClicks(linkInput, link);
        // The button's text picks the kind of item: "Create Folder" or "Create File".
        QPushButton* press = toolkit::dialogButton(page, button);
        ASSERT_TRUE(press);
        // Returns right after the click, without waiting for the write, so that a caller can wait
        // for success or for failure.
        QTest::mouseClick(press, Qt::LeftButton);
    }

    cloud::ValueMap onlyDocument(const QString& name)
    {
        // Looks through the whole collection by name, whatever the folder, so a name must be used
        // once in a test.
        const auto snapshot = cloud::blockingWait(
            cloud::firestore()->collection("libma").where("name", "==", name).get());
        EXPECT_EQ(snapshot.size(), 1) << name.toStdString();
        // With no match the caller gets an empty map, and its comparisons fail instead of first()
        // being called on an empty list.
        return snapshot.isEmpty() ? cloud::ValueMap() : snapshot.docs().first().data();
    }
};

TEST_F(Library, ItemsAreCreatedInTheShownFolderAndNestedFoldersOpen)
{
    FolderScreen* root = open("0");
    EXPECT_TRUE(root->items().isEmpty());
    EXPECT_EQ(root->appBar()->title(), QStringLiteral("مكتبة المصادر"));

    // A folder with a typed link stores link null and clears both inputs.
    create(root, "Maths", "https://example.org/ignored.pdf", "Create Folder");
    ASSERT_TRUE(WaitFor([root] { return root->items().size() == 1; }));
    settle();
    EXPECT_FALSE(nav->isOverlay(nav->top())); // the dialog closed
    EXPECT_EQ(root->nameController()->text(), "");
    EXPECT_EQ(root->linkController()->text(), "");
    const cloud::ValueMap folder = onlyDocument("Maths");
    // Compared as a list, so a field that is added, dropped or moved fails here.
    EXPECT_EQ(folder.keys(), (QStringList{"id", "type", "name", "link", "parentFolderId", "subfolderIds"}));
    // The id comes from the page's item and is then compared with the stored "id" field, which
    // ties the two together.
    const QString folderId = root->items().first().id;
    EXPECT_EQ(folder.value("id"), cloud::Value(folderId));
    EXPECT_EQ(folder.value("type"), cloud::Value("folder"));
    EXPECT_TRUE(folder.value("link").isNull());
    EXPECT_EQ(folder.value("parentFolderId"), cloud::Value("0"));
    EXPECT_EQ(folder.value("subfolderIds"), cloud::Value(cloud::ValueList()));

    // The folder opens empty, with the same title and add button.
    QTest::mouseClick(root->itemCard(0), Qt::LeftButton);
    settle();
    auto* nested = topAs<FolderScreen>();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->parentFolderId(), folderId);
    ASSERT_TRUE(WaitFor([nested] { return nested->isLoaded(); }));
    EXPECT_TRUE(nested->items().isEmpty());
    EXPECT_EQ(nested->appBar()->title(), QStringLiteral("مكتبة المصادر"));
    ASSERT_TRUE(nested->addButton());

    // A file created inside it, with an empty link, is listed there only.
    create(nested, "Serie 1", "", "Create File");
    ASSERT_TRUE(WaitFor([nested] { return nested->items().size() == 1; }));
    const cloud::ValueMap file = onlyDocument("Serie 1");
    EXPECT_EQ(file.value("type"), cloud::Value("file"));
    EXPECT_EQ(file.value("link"), cloud::Value(""));
    EXPECT_EQ(file.value("parentFolderId"), cloud::Value(folderId));
    settle();
    // The root page is still below the nested one. Its list is read after settle(), so a file
    // wrongly listed there has had time to arrive.
    EXPECT_EQ(names(root), QStringList{"Maths"});

    // The file opens the PDF viewer on its link.
    QTest::mouseClick(nested->itemCard(0), Qt::LeftButton);
    settle();
    EXPECT_TRUE(topAs<PDFViewerScreen>());
}

TEST_F(Library, TwoClientsSeeEachOthersItems)
{
    FolderScreen* page = open("0");
    auto other = project.openStore();
    // doc() without a path makes a new id on the client, so the id can be written into the
    // document's own "id" field.
    const auto ref = other->collection("libma").doc();
    cloud::blockingWait(ref.set({{"id", ref.id()},
                                 {"type", "file"},
                                 {"name", "Bac 2024"},
                                 {"link", "https://example.org/bac.pdf"},
                                 {"parentFolderId", "0"},
                                 {"subfolderIds", cloud::ValueList()}}));
    // Elsewhere in the library: not listed here.
    const auto elsewhere = other->collection("libma").doc();
    // Only the parentFolderId field places an item: no folder with the id "another" exists in this
    // test.
    cloud::blockingWait(elsewhere.set({{"id", elsewhere.id()},
                                       {"type", "folder"},
                                       {"name", "Nested"},
                                       {"link", cloud::Value()},
                                       {"parentFolderId", "another"},
                                       {"subfolderIds", cloud::ValueList()}}));
    ASSERT_TRUE(WaitFor([page] { return page->items().size() == 1; }));
    EXPECT_EQ(page->items().first().link, "https://example.org/bac.pdf");

    // This client's item reaches the other client's query.
    create(page, "Resumes", "", "Create Folder");
    ASSERT_TRUE(WaitFor([page] { return page->items().size() == 2; }));
    // The same condition as the root folder, run in the other store: "Bac 2024" and "Resumes"
    // match, "Nested" does not, hence 2.
    const auto seen = cloud::blockingWait(other->collection("libma").where("parentFolderId", "==", "0").get());
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(names(page).size(), 2);
    EXPECT_TRUE(names(page).contains("Resumes"));
}

TEST_F(Library, AFailedWriteIsLoggedAndTheDialogKeepsItsTexts)
{
    FolderScreen* page = open("0");
    // Set up after open(), so the page has loaded before writes begin to fail.
    teacherstest::ScopedFailingStore failing;
    failing.store->failWrites = true;
    velnor::LogCapture log;
    create(page, "Physique", "https://example.org/p.pdf", "Create File");
    // The list does not change when a write fails, so the log line is the sign that the attempt is
    // over.
    ASSERT_TRUE(WaitFor([&log] { return log.contains("Error creating library item: "); }));
    settle();
    EXPECT_TRUE(nav->isOverlay(nav->top()));
    EXPECT_EQ(page->nameController()->text(), "Physique");
    EXPECT_EQ(page->linkController()->text(), "https://example.org/p.pdf");

    // Once the store works again, the same dialog creates the item.
    failing.store->failWrites = false;
    // Presses the button directly, since create() would click the add button again and retype the
    // texts. The item is made from the texts the dialog kept.
    QTest::mouseClick(toolkit::dialogButton(page, "Create File"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([page] { return page->items().size() == 1; }));
    settle();
    EXPECT_FALSE(nav->isOverlay(nav->top()));
    EXPECT_EQ(page->nameController()->text(), "");
}

} // namespace
