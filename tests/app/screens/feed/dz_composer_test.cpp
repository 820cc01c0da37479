/*
 * Drives the post composer of the feed as a user would: fill the form, press publish, wait for the
 * publishFinished signal, then read back what reached the post store, the file store and the
 * session. The fixture puts a fake file picker in place, so a test sets the picker's lists before
 * it calls pickImages() or pickPDFs(). The author's photo travels through session(), which
 * publishing both reads and updates, so its value has to be reset around a test. Refused and
 * failed publications are checked for what they leave behind: the form kept and no post stored.
 */
#include "fake_file_picker.h"
#include "posts_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "cloud/storage/storage.h"
#include "common/log.h"
#include "resources/bunny_cdn_storage_service.h"
#include "screens/feed/post_screen.h"
#include "services/user_service.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_picker.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using FakePicker = testing_support::FakeFilePicker;
using posts_test::storedPosts;

class DzComposerTest : public posts_test::PostsFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the file below is written into its scratch
        // directory. The QFile closes when SetUp returns, which flushes the few bytes before a
        // test picks the file.
        PostsFixture::SetUp();
        QFile f(scratch.filePath(QStringLiteral("notes.pdf")));
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n%fake\n");
        session().setPhotoUrl({});
    }
    void TearDown() override
    {
        // The photo is cleared again here so that an address set by one test cannot end up in the
        // posts of the next.
        session().setPhotoUrl({});
        PostsFixture::TearDown();
    }
    // Pushes a new composer and lets it settle before handing it out. WritesTheAlgerianPost
    // depends on the arguments given here: it expects year 12 and the spec رياضيات in the stored
    // post.
    PostScreen* open()
    {
        auto* screen = new PostScreen(viewer, QStringLiteral("me"), QStringLiteral("طالب بكالوريا"),
                                      QStringLiteral("رياضيات"), QStringLiteral("ignored"));
        nav->push(screen);
        settle();
        return screen;
    }
    // Types, publishes and waits; true when the post was written.
    bool publish(PostScreen* screen, const QString& text)
    {
        screen->textField()->setPlainText(text);
        // The spy has to exist before the click, since it records only signals emitted after it is
        // attached.
        QSignalSpy finished(screen, &EditionPostScreen::publishFinished);
        screen->publishButton()->click();
        screen->publishButton()->click();   // a second click while publishing does nothing
        // Waits for one or more signals rather than exactly one, so a second publication started
        // by the second click is caught by the count check after settle() instead of showing up as
        // a timeout.
        EXPECT_TRUE(WaitFor([&] { return finished.count() >= 1; }, 15000));
        settle();
        EXPECT_EQ(finished.count(), 1);
        // The count guards first(), which must not be called on an empty list after a timeout. The
        // signal's first argument tells whether the post was written.
        return finished.count() && finished.first().first().toBool();
    }
    // Declared before the scoped override that points to it: members are destroyed in reverse
    // order, so the override is gone before the picker it refers to.
    FakePicker picker;
    toolkit::ScopedFilePicker scoped{&picker};
};

} // namespace

TEST_F(DzComposerTest, WritesTheAlgerianPost)
{
    PostScreen* screen = open();
    picker.pdfs = {scratch.filePath(QStringLiteral("notes.pdf"))};
    screen->pickPDFs();
    settle();
    screen->subjectBox()->setCurrentIndex(2);
    // An address under the CDN base counts as already moved, so the post must carry it unchanged
    // as profileImage.
    session().setPhotoUrl(cdnPublicBaseUrl() + QStringLiteral("profilePhotos/1.jpg"));
    // The blanks and the newline around the text are there to be trimmed: the stored description
    // is "hello".
    ASSERT_TRUE(publish(screen, QStringLiteral("  hello \n")));
    const QList<cloud::ValueMap> posts = storedPosts();
    ASSERT_EQ(posts.size(), 1);
    const cloud::ValueMap& p = posts.first();
    EXPECT_EQ(p.value(QStringLiteral("description")).toString(), QStringLiteral("hello"));
    EXPECT_EQ(p.value(QStringLiteral("country")).toString(), QStringLiteral("DZ"));
    EXPECT_EQ(p.value(QStringLiteral("year")), cloud::Value(qint64(12)));
    EXPECT_EQ(p.value(QStringLiteral("material")).toString(), QStringLiteral("فيزياء"));
    EXPECT_EQ(p.value(QStringLiteral("spec")).toString(), QStringLiteral("رياضيات"));
    EXPECT_EQ(p.value(QStringLiteral("uid")).toString(), viewer);
    EXPECT_EQ(p.value(QStringLiteral("profileImage")).toString(), session().photoUrl());
    EXPECT_EQ(p.value(QStringLiteral("pdfsUrl")).toStringList().size(), 1);
    // Success empties the text but leaves the subject at index 2, so a second post on the same
    // subject needs only new text.
    EXPECT_TRUE(screen->textField()->toPlainText().isEmpty());
    EXPECT_EQ(screen->selectedSubject(), QStringLiteral("فيزياء")) << "the subject stays";
    EXPECT_NE(toolkit::dialogButton(screen, QStringLiteral("OK")), nullptr);
}

TEST_F(DzComposerTest, BlankOrEmptyTextPublishesNothing)
{
    PostScreen* screen = open();
    screen->publishButton()->click();
    settle();
    // isVisibleTo() asks whether the message would show if the screen did, so the result does not
    // depend on a window really being on display.
    EXPECT_TRUE(screen->validationMessage()->isVisibleTo(screen));
    // Spaces alone take another path than an empty field: they are answered with a dialog.
    screen->textField()->setPlainText(QStringLiteral("   "));
    screen->publishButton()->click();
    settle();
    EXPECT_NE(toolkit::dialogButton(screen, QStringLiteral("OK")), nullptr) << "the خطأ dialog";
    EXPECT_FALSE(screen->isPublishing());
    EXPECT_TRUE(storedPosts().isEmpty());
}

// The author's photo: a CDN address as it is; the file store's own address
// copied once (the session takes the new address); anything else as given.
TEST_F(DzComposerTest, PhotoAddresses)
{
    const cloud::StorageReference own = cloud::storage()->ref(QStringLiteral("profile/me.jpg"));
    cloud::blockingWait(own.putData(QByteArray("jpegbytes")));
    const QString ownUrl = cloud::blockingWait(own.getDownloadURL());
    // The receipt is really stored, so the address in the third case names an object that exists.
    // It must still come back as given, not as a copy.
    const cloud::StorageReference receipt = cloud::storage()->ref(QStringLiteral("receipts/r.jpg"));
    cloud::blockingWait(receipt.putData(QByteArray("secret")));

    struct Case {
        const char* name;
        QString photo;
        bool copied;
    };
    const Case cases[] = {
        {"empty", QString(), false},
        {"elsewhere on the web", QStringLiteral("https://example.com/p.jpg"), false},
        {"a crafted address naming another object", QStringLiteral("https://example.com/o/receipts%2Fr.jpg"), false},
        {"the store's own", ownUrl, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString address = cloud::blockingWait(user_service::migrateAndUpdatePhoto(viewer, c.photo));
        // One comparison covers both outcomes: a copied photo must have a new address, and the
        // others must return exactly what was passed in.
        EXPECT_EQ(address != c.photo, c.copied);
        if (c.copied) {
            EXPECT_TRUE(bunnyCDNStorageService().isCdnAddress(address)) << address.toStdString();
            // The new address must also be in the viewer's user document, not just in the returned
            // value.
            EXPECT_EQ(posts_test::readDocument(QStringLiteral("users/") + viewer).value(QStringLiteral("photoUrl")).toString(),
                      address);
        }
    }

    // Two posts: the photo is copied for the first only.
    session().setPhotoUrl(ownUrl);
    PostScreen* screen = open();
    ASSERT_TRUE(publish(screen, QStringLiteral("one")));
    // The first publication replaced the session's address with the CDN one. The second then
    // starts from a CDN address, which is used as it is, so both posts share one photo.
    const QString first = session().photoUrl();
    EXPECT_TRUE(bunnyCDNStorageService().isCdnAddress(first));
    ASSERT_TRUE(publish(screen, QStringLiteral("two")));
    EXPECT_EQ(session().photoUrl(), first);
    for (const cloud::ValueMap& p : storedPosts())
        EXPECT_EQ(p.value(QStringLiteral("profileImage")).toString(), first);
}

// A failed upload ends the publication with its text and keeps the form: text,
// subject and the picked files, ready for another try.
TEST_F(DzComposerTest, FailedUploadKeepsTheForm)
{
    const struct {
        const char* name;
        QStringList pictures;
        QStringList pdfs;
    } cases[] = {
        {"a picture file that is gone", {scratch.filePath(QStringLiteral("gone.png"))}, {}},
        {"a PDF file that is gone", {}, {scratch.filePath(QStringLiteral("gone.pdf"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The history outlives a single case, so without clearing it the size check below would
        // also count the message of the previous case.
        toolkit::clearSnackBarHistory();
        PostScreen* screen = open();
        picker.pictures = c.pictures;
        picker.pdfs = c.pdfs;
        screen->pickImages();
        screen->pickPDFs();
        settle();
        // Together with the text and the picked files this gives the form a state that can be
        // compared after the failure; index 3 is علوم.
        screen->subjectBox()->setCurrentIndex(3);
        screen->textField()->setPlainText(QStringLiteral("سؤال"));
        QSignalSpy finished(screen, &EditionPostScreen::publishFinished);
        screen->publishButton()->click();
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 15000));
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_EQ(toolkit::snackBarHistory().size(), 1);
        EXPECT_FALSE(screen->isPublishing());
        EXPECT_TRUE(screen->publishButton()->isEnabled());
        EXPECT_TRUE(screen->pictureButton()->isEnabled());
        EXPECT_EQ(screen->textField()->toPlainText(), QStringLiteral("سؤال"));
        EXPECT_EQ(screen->selectedSubject(), QStringLiteral("علوم"));
        EXPECT_EQ(screen->pickedImages(), c.pictures);
        EXPECT_EQ(screen->pickedPdfs(), c.pdfs);
        EXPECT_TRUE(storedPosts().isEmpty());
        // Removes the failed form so that the next case starts on a screen of its own.
        nav->pop();
        settle();
    }
}

// Pictures reach the file store as JPEG at their own size, as the other
// composers' pictures do; a picture over the size cap stops the publication
// before anything, the author's photo included, is uploaded.
TEST_F(DzComposerTest, PicturesAreStoredAsJpegAndAnOversizedOneIsRefusedFirst)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    // Only the leading bytes and the size are compared later, so the colours lost in JPEG
    // compression do not matter.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    const QString small = scratch.filePath(QStringLiteral("board.png"));
    ASSERT_TRUE(picture.save(small, "PNG"));
    const QString huge = scratch.filePath(QStringLiteral("huge.png"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the cap is the smallest size to be refused. The file holds no image data,
        // so the expected message can come only from its length.
        ASSERT_TRUE(f.resize(PostScreen::kMaxPostPictureBytes + 1));
    }

    PostScreen* screen = open();
    // The good picture comes first, so checking and uploading one file at a time would already
    // have stored it before reaching the oversized one.
    picker.pictures = {small, huge};
    screen->pickImages();
    settle();
    // Capturing starts after the picking, so a line in the log can come only from the publish
    // attempt.
    velnor::LogCapture log;
    screen->textField()->setPlainText(QStringLiteral("صورة"));
    screen->publishButton()->click();
    settle();
    // value(0) gives an empty string when there is no message, so a missing one fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(toolkit::snackBarHistory().value(0), PostScreen::tooLargeText(huge));
    EXPECT_TRUE(PostScreen::tooLargeText(huge).contains(QStringLiteral("huge.png")));
    EXPECT_FALSE(screen->isPublishing());
    EXPECT_EQ(screen->pickedImages(), QStringList({small, huge}));
    EXPECT_TRUE(log.lines().isEmpty()) << "not even the photo step ran: " << log.joined().toStdString();
    EXPECT_FALSE(QDir(project.path(QStringLiteral("storage/posts"))).exists());
    EXPECT_TRUE(storedPosts().isEmpty());

    // The new pick must replace the earlier list: with the oversized file still in it the
    // publication would be refused again.
    picker.pictures = {small};
    screen->pickImages();
    settle();
    ASSERT_TRUE(publish(screen, QStringLiteral("صورة")));
    const QList<cloud::ValueMap> posts = storedPosts();
    ASSERT_EQ(posts.size(), 1);
    const QStringList photos = posts.first().value(QStringLiteral("photosUrl")).toStringList();
    ASSERT_EQ(photos.size(), 1);
    const QByteArray stored = cloud::blockingWait(cloud::storage()->refFromURL(photos[0]).getData());
    // A JPEG stream begins with these three bytes, while the picked file was a PNG, so a match
    // shows that the picture was converted.
    EXPECT_TRUE(stored.startsWith("\xFF\xD8\xFF")) << "JPEG bytes";
    EXPECT_EQ(QImage::fromData(stored).size(), picture.size());
}
