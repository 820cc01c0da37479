/*
 * Runs the Arabic and French post composers through one common base class: a fake picker supplies
 * files, the form is published, and the stored post, the uploads, the dialogs and the log are
 * examined. A publication goes from the picked lists through the uploads to the stored post, and
 * ends with publishFinished, whose argument tells success from failure. Pictures that cannot be
 * decoded are dropped and counted, whereas files that cannot be read stop the publication, keep
 * the form and have earlier uploads removed. Two further tests cover JPEG encoding and the side of
 * the back arrow.
 */
#include "fake_file_picker.h"
#include "posts_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/core/settings.h"
#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "resources/bunny_cdn_storage_service.h"
#include "screens/feed/post_screen_fr.h"
#include "screens/feed/post_screen_ma.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_picker.h"
#include "toolkit/snack_bar.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using posts_test::PostsFixture;

namespace {

using FakePicker = testing_support::FakeFilePicker;
using posts_test::storedPosts;

// Encodes in memory, so the same helper serves both for files on disk and for bytes given straight
// to the encoder.
QByteArray imageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class ComposerTest : public PostsFixture {
protected:
    // broken.png can be read but not decoded, while names such as gone.png are never written. The
    // tests need both, because the composer treats the two failures differently.
    void SetUp() override
    {
        PostsFixture::SetUp();
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (const char* name : {"a.png", "b.png"})
            writeFile(name, imageBytes(picture, "PNG"));
        writeFile("notes.pdf", "%PDF-1.4\n%fake\n");
        writeFile("broken.png", "no picture here");
    }
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        QFile f(scratch.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // Builds the path without checking that the file exists, so it can also name a missing one.
    QString file(const char* name) const { return scratch.filePath(QString::fromLatin1(name)); }

    // Any edition other than "MA" opens the French composer. Callers get the common base type,
    // which lets one test body run for both.
    EditionPostScreen* open(const QString& edition)
    {
        EditionPostScreen* screen = nullptr;
        if (edition == QLatin1String("MA"))
            screen = new PostScreenMA(viewer, QStringLiteral("me"), QStringLiteral("طالب اولى باك"), 11);
        else
            screen = new PostScreenFR(viewer, QStringLiteral("moi"), QStringLiteral("étudiant première"), 11);
        nav->push(screen);
        settle();
        return screen;
    }
    // Sets both answers of the fake picker before asking for pictures and PDFs. Each call replaces
    // the previous answers, so an empty list means that nothing of that kind is picked.
    void pick(EditionPostScreen* screen, QStringList pictures, QStringList pdfs)
    {
        picker.pictures = pictures;
        picker.pdfs = pdfs;
        screen->pickImages();
        screen->pickPDFs();
        settle();
    }

    // Must stay declared before `scoped`, which holds its address: members are destroyed in
    // reverse order, so the fake picker outlives its installation.
    FakePicker picker;
    toolkit::ScopedFilePicker scoped{&picker};
};

} // namespace

TEST_F(ComposerTest, WritesThePostOfItsEdition)
{
    const struct {
        const char* edition;
        const char* title;
        const char* dialogTitle;
    } cases[] = {
        {"MA", "انشاء منشور", "تم نشر المنشور"},
        {"FR", "Créer une publication", "Publication publié"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        EditionPostScreen* screen = open(QString::fromLatin1(c.edition));
        EXPECT_EQ(screen->appBar()->title(), QString::fromUtf8(c.title));
        pick(screen, {file("a.png"), file("b.png")}, {file("notes.pdf")});
        // One mark for each picked picture, false until that picture has been uploaded.
        EXPECT_EQ(screen->imageMarks(), QList<bool>({false, false}));
        screen->textField()->setPlainText(QStringLiteral("  "));   // spaces are text, kept as typed
        QSignalSpy finished(screen, &EditionPostScreen::publishFinished);
        screen->publishButton()->click();
        // The button is clicked again while the first publication is still running. A second run
        // would show up as another finished signal or as a second stored post.
        screen->publishButton()->click();   // a second click while publishing does nothing
        EXPECT_FALSE(screen->pictureButton()->isEnabled()) << "no new pick while the lists are uploaded";
        ASSERT_TRUE(WaitFor([&] { return finished.count() >= 1; }, 15000));
        // Settling before the count lets a late second signal arrive, so that a comparison with 1
        // means something.
        settle();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(finished.first().first().toBool());

        const QList<cloud::ValueMap> posts = storedPosts();
        ASSERT_EQ(posts.size(), 1);
        const cloud::ValueMap& p = posts.first();
        // The order of the keys is compared as well as their names.
        EXPECT_EQ(p.keys(), QStringList({"description", "uid", "likes", "save", "username", "postId", "datePublished",
                                         "photosUrl", "pdfsUrl", "material", "type", "reported", "ads", "seen",
                                         "country", "year", "viewsUids", "spec", "numComment", "profileImage",
                                         "materialTeacher"}));
        EXPECT_EQ(p.value("description").toString(), QStringLiteral("  "));
        EXPECT_EQ(p.value("uid").toString(), viewer);
        EXPECT_EQ(p.value("country").toString(), QString::fromLatin1(c.edition));
        EXPECT_EQ(p.value("year").toInt(), 11);
        EXPECT_EQ(p.value("material").toString(), QStringLiteral("اختيار غير ممكن"));
        EXPECT_EQ(p.value("spec").toString(), QString());
        // The setting is unset here: the picture shipped with the program stands in.
        EXPECT_EQ(p.value("profileImage").toString(), cloud::kShippedAvatarUrl);
        const QStringList photos = p.value("photosUrl").toStringList();
        ASSERT_EQ(photos.size(), 2);
        EXPECT_TRUE(bunnyCDNStorageService().isCdnAddress(photos[0])) << photos[0].toStdString();
        EXPECT_EQ(p.value("pdfsUrl").toStringList().size(), 1);

        // After a success the form is emptied and the picture button works again, whereas a
        // failure leaves the form filled.
        EXPECT_TRUE(screen->textField()->toPlainText().isEmpty());
        EXPECT_TRUE(screen->pickedImages().isEmpty());
        EXPECT_FALSE(screen->isPublishing());
        EXPECT_TRUE(screen->pictureButton()->isEnabled());
        EXPECT_NE(toolkit::dialogButton(screen, QStringLiteral("OK")), nullptr);
        // The dialog is the top entry of the navigator, so of the two pops below the first closes
        // it and the second leaves the composer.
        EXPECT_EQ(nav->top()->findChild<QLabel*>("dialogTitle")->text(), QString::fromUtf8(c.dialogTitle));
        nav->pop();
        nav->pop();
        settle();
        // Removes the post so that the next edition again finds exactly one.
        cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("posts/") + p.value("postId").toString()).del());
    }
}

TEST_F(ComposerTest, PicturesThatFailAreLeftOutAndCounted)
{
    EditionPostScreen* screen = open(QStringLiteral("FR"));
    // The same undecodable file is picked twice; each pick counts, which gives the 2 at the end of
    // the dialog text.
    pick(screen, {file("broken.png"), file("broken.png")}, {});
    screen->textField()->setPlainText(QStringLiteral("Bonjour"));
    QSignalSpy finished(screen, &EditionPostScreen::publishFinished);
    screen->publish();
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 15000));
    const QList<cloud::ValueMap> posts = storedPosts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts.first().value("photosUrl").toStringList().isEmpty()) << "the post is written without them";
    settle();
    EXPECT_TRUE(nav->top()->findChild<QLabel*>("dialogText")->text().endsWith(QStringLiteral("\nPhotos non publiées : 2")));
}

TEST_F(ComposerTest, FailuresKeepTheFormAndSayWhy)
{
    const struct {
        const char* name;
        QStringList pictures;
        QStringList pdfs;
    } cases[] = {
        {"unreadable picture file", {file("gone.png")}, {}},
        {"failed PDF upload", {}, {file("gone.pdf")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The history is shared between rounds; clearing it makes the size of 1 below speak for
        // this round alone.
        toolkit::clearSnackBarHistory();
        EditionPostScreen* screen = open(QStringLiteral("MA"));
        pick(screen, c.pictures, c.pdfs);
        screen->textField()->setPlainText(QStringLiteral("نص"));
        QSignalSpy finished(screen, &EditionPostScreen::publishFinished);
        screen->publish();
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 15000));
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_EQ(toolkit::snackBarHistory().size(), 1);
        EXPECT_FALSE(screen->isPublishing());
        EXPECT_TRUE(screen->publishButton()->isEnabled());
        EXPECT_EQ(screen->textField()->toPlainText(), QStringLiteral("نص"));
        // The picked lists and the text must survive the failure, so that the user can try again
        // without filling in the form anew.
        EXPECT_EQ(screen->pickedImages(), c.pictures);
        EXPECT_EQ(screen->pickedPdfs(), c.pdfs);
        EXPECT_TRUE(storedPosts().isEmpty());
        nav->pop();
        settle();
    }

    // An empty text is refused before anything is uploaded.
    EditionPostScreen* screen = open(QStringLiteral("MA"));
    // The refusal happens within the call, so the message can be checked at once without waiting
    // for a signal.
    screen->publish();
    EXPECT_FALSE(screen->validationMessage()->isHidden());
    EXPECT_EQ(screen->validationMessage()->text(), QStringLiteral("Please enter your post text"));
    EXPECT_FALSE(screen->isPublishing());
}

// Files in the project under posts/<viewer>/, on the CDN zone or in the file store.
static QStringList uploadsOf(const QString& projectDir, const QString& uid)
{
    QStringList found;
    // Searches the whole project folder, since an upload may be on either storage. The slash after
    // the uid keeps a longer uid that begins the same way from matching.
    QDirIterator it(projectDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/posts/") + uid + QLatin1Char('/')))
            found.append(path);
    }
    return found;
}

TEST_F(ComposerTest, TheFilesOfAFailedPublicationAreDeleted)
{
    for (const char* edition : {"MA", "FR"}) {
        SCOPED_TRACE(edition);
        EditionPostScreen* screen = open(QString::fromLatin1(edition));
        // The picture and the first PDF go up; the second PDF is gone.
        pick(screen, {file("a.png")}, {file("notes.pdf"), file("gone.pdf")});
        screen->textField()->setPlainText(QStringLiteral("نص"));
        // The spy and the log capture are both set up before publish(), as neither would see what
        // happened earlier.
        QSignalSpy finished(screen, &EditionPostScreen::publishFinished);
        velnor::LogCapture log;
        screen->publish();
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 15000));
        EXPECT_FALSE(finished.first().first().toBool());
        // The mark proves that the picture had been uploaded before the failure; otherwise an
        // empty folder would say nothing about the clean-up.
        EXPECT_EQ(screen->imageMarks(), QList<bool>({true})) << "the picture was up";
        // The files may still be on their way out when the finished signal arrives, so their
        // absence is awaited.
        EXPECT_TRUE(WaitFor([&] { return uploadsOf(project.dir(), viewer).isEmpty(); }))
            << uploadsOf(project.dir(), viewer).join(QLatin1Char('\n')).toStdString();
        // The 2 stands for a.png and notes.pdf, the uploads that succeeded before gone.pdf failed.
        // The line must appear once, so the clean-up may not run twice.
        EXPECT_EQ(log.lines().filter(QStringLiteral("Removing the files of a post that was not published: 2")).size(), 1)
            << log.joined().toStdString();
        EXPECT_TRUE(log.lines().filter(QStringLiteral("Error deleting file")).isEmpty()) << log.joined().toStdString();
        EXPECT_TRUE(storedPosts().isEmpty());
        nav->pop();
        settle();
    }
}

TEST_F(ComposerTest, APictureOverTheCapIsRefusedBeforeAnyUpload)
{
    QFile big(file("big.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte more than 20 MB (20971521 bytes), made by setting the length. The content is not a
    // picture, so the refusal has to rest on the size.
    ASSERT_TRUE(big.resize(20LL * 1024 * 1024 + 1));
    big.close();
    const struct {
        const char* edition;
        const char* text;
    } cases[] = {
        {"MA", "الصورة أكبر من 20 ميغابايت ولا يمكن نشرها: big.png"},
        {"FR", "L'image dépasse 20 Mo et ne peut pas être publiée : big.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        toolkit::clearSnackBarHistory();
        EditionPostScreen* screen = open(QString::fromLatin1(c.edition));
        // The good picture stands first on purpose: if sizes were checked one by one during the
        // upload, a.png would already be up when big.png is refused.
        pick(screen, {file("a.png"), file("big.png")}, {});
        screen->textField()->setPlainText(QStringLiteral("نص"));
        screen->publish();
        settle();
        EXPECT_FALSE(screen->isPublishing());
        // Exactly one message, in the language of the edition and naming the file without its
        // folder.
        EXPECT_EQ(toolkit::snackBarHistory(), QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(screen->imageMarks(), QList<bool>({false, false})) << "nothing was uploaded";
        EXPECT_TRUE(uploadsOf(project.dir(), viewer).isEmpty());
        nav->pop();
        settle();
    }
}

TEST(JpegEncoding, TransparencyTurnsWhiteAndPhotosStandUpright)
{
    QImage clear(20, 10, QImage::Format_ARGB32);
    // JPEG has no transparency, and fully transparent pixels carry black as their colour. They
    // have to be laid over white first, or the corners would come out black.
    clear.fill(Qt::transparent);
    clear.setPixelColor(10, 5, Qt::red);
    const QImage flat = QImage::fromData(encodeAsJpeg(imageBytes(clear, "PNG")));
    ASSERT_FALSE(flat.isNull());
    // The limit is 240 and not 255 because JPEG is lossy and may shift the white slightly.
    EXPECT_GT(qGray(flat.pixel(0, 0)), 240) << "corners are white, not black";
    EXPECT_GT(qGray(flat.pixel(19, 9)), 240);

    // A photo taken sideways: stored 40 x 20 with the tag "turn a quarter".
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(Qt::green);
    QByteArray tagged;
    QBuffer buffer(&tagged);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Only writes a tag into the file; the pixels stay 40 x 20. The encoder has to apply the turn
    // to the pixels, which swaps the sides to 20 x 40.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(photo));
    const QImage upright = QImage::fromData(encodeAsJpeg(tagged));
    EXPECT_EQ(upright.size(), QSize(20, 40));
    QImage plainRead;
    plainRead.loadFromData(encodeAsJpeg(tagged));
    EXPECT_EQ(plainRead.size(), QSize(20, 40)) << "the output carries no tag that would turn it again";
}

TEST_F(ComposerTest, TheBackArrowStandsOnTheEditionsLeadingSide)
{
    // The back arrow is shown only when there is an entry to go back to, so an empty page is
    // placed below the composer.
    nav->push(new QWidget); // the feed below: the composer can be left
    for (const QString edition : {"MA", "FR"}) {
        SCOPED_TRACE(edition.toStdString());
        EditionPostScreen* screen = open(edition);
        QToolButton* back = screen->appBar()->backButton();
        ASSERT_TRUE(back->isVisible());
        // The centre of the arrow is compared with the middle of the bar, so the test asks for the
        // side only and does not depend on margins or icon size.
        const int middle = screen->appBar()->width() / 2;
        if (edition == "MA")
            EXPECT_GT(back->geometry().center().x(), middle) << "Arabic: on the right";
        else
            EXPECT_LT(back->geometry().center().x(), middle);
        nav->pop();
        settle();
    }
}
