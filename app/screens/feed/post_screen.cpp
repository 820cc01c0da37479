/*
 * Publishes a post from the Algerian composer. A tap runs publish(), which checks the text and the
 * picture sizes while the form is locked, clears the upload marks and starts DzPublication::run
 * with copies of the form's values. That coroutine settles the author's photo, uploads the
 * pictures and then the PDFs, and stores the post last, so a stored post refers to finished
 * uploads. Success or failure goes back to the screen through the static helpers of
 * EditionPostScreen, and a failed run also removes the files it had uploaded.
 */
#include "screens/feed/post_screen.h"

#include "cloud/core/worker.h"
#include "common/log.h"
#include "common/spawn.h"
#include "models/post.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/local_files.h"
#include "resources/storage_methods.h"
#include "screens/feed/feed_parts.h"
#include "services/feed_service.h"
#include "services/user_service.h"
#include "toolkit/combo_popup.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picture file read and re-encoded as JPEG (see encodeAsJpeg) on a worker
// thread. Throws with the failure's text when it cannot be read or decoded.
QCoro::Task<QByteArray> jpegOfPictureFile(QString path)
{
    // Named: a temporary inside the co_await expression is not reliable with this compiler.
    auto encoding = cloud::onWorker([path] {
        // The path is captured by copy and the file is opened here, so the reading and the
        // encoding both happen on the worker.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QString(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
        return encodeAsJpeg(file.readAll());
    });
    QByteArray jpeg = co_await encoding;
    co_return jpeg;
}

} // namespace

struct DzPublication {
    // Everything the publication needs is copied in; the screen is only told
    // while it exists.
    static QCoro::Task<> run(QPointer<PostScreen> screen, QString uid, QString text, QStringList images,
                             QStringList pdfs, QString username, QString userType, QString speciality,
                             QString subject)
    {
        // Both lists live outside the try so that the failure path can still see them: if the
        // third of four pictures fails, photoUrls holds two addresses and those two uploads are
        // removed.
        QStringList photoUrls;
        QStringList pdfUrls;
        // C++ forbids co_await inside a catch handler, so the handler keeps only the text and the
        // cleanup is awaited after it.
        std::optional<QString> failure;
        try {
            const QString photo = co_await user_service::migrateAndUpdatePhoto(uid, session().photoUrl());
            // The next post need not copy the photo again.
            session().setPhotoUrl(photo);
            const StorageMethods storage;
            // One picture at a time, in the order picked: photoUrls keeps the order of images, and
            // i names the picture to mark as uploaded.
            for (int i = 0; i < images.size(); ++i) {
                // Compressed as the other composers' pictures are: JPEG of
                // quality 80 at the picture's own size, made off the UI thread.
                QCoro::Task<QByteArray> encoding = jpegOfPictureFile(images[i]);
                const QByteArray jpeg = co_await std::move(encoding);
                photoUrls.append(co_await storage.uploadImageBytesToStorage(QStringLiteral("posts"), jpeg, true));
                EditionPostScreen::markImageUploaded(screen, images, i);
            }
            QCoro::Task<> uploading = EditionPostScreen::uploadPdfs(screen.data(), pdfs, pdfUrls);
            co_await std::move(uploading);
            Post post = EditionPostScreen::newPost(text, username, userType, photoUrls, pdfUrls);
            // newPost fills the shared fields; these are the ones this edition sets itself. The
            // year is the same 12 the constructor passes to the base form.
            post.material = subject;
            post.country = QStringLiteral("DZ");
            post.year = 12;
            post.spec = speciality;
            post.profileImage = photo;
            co_await feed_service::storePost(post);
        } catch (const std::exception&) {
            failure = velnor::currentExceptionText();
        }
        // The screen hears of the failure before the removal starts, so the user does not wait for
        // it. The author's migrated photo is in neither list, so it stays, as does the session's
        // new value.
        if (failure) {
            EditionPostScreen::publicationFailed(screen, *failure);
            co_await EditionPostScreen::removeUploads(photoUrls + pdfUrls);
            co_return;
        }
        // The success dialog's texts are the form's own (see the constructor).
        EditionPostScreen::publicationWritten(screen, 0);
    }
};

PostScreen::PostScreen(QString uid, QString username, QString userType, QString speciality, QString photoUrl,
                       QWidget* parent)
    : EditionPostScreen(QStringLiteral("DZ"),
                        Texts{
                            QStringLiteral("انشاء منشور"),
                            QStringLiteral(".... نص المنشور "),
                            QStringLiteral("Please enter your post text"),
                            QStringLiteral("اضافة الصور"),
                            QStringLiteral("PDF اضافة ملفات"),
                            QStringLiteral("نشر"),
                            QStringLiteral("تم نشر المنشور"),
                            QStringLiteral("سيبدأ منشورك بالظهور للمستخدمين الاخرين بعد قليل"),
                            QString(),
                            true,
                        },
                        std::move(uid), std::move(username), std::move(userType), 12, parent)
    , m_speciality(std::move(speciality))
    , m_subject(new QComboBox)
{
    // The composer reads the session's photo, not the one it is given.
    Q_UNUSED(photoUrl);
    setObjectName(QStringLiteral("PostScreen"));
    m_subject->setObjectName(QStringLiteral("subjectBox"));
    toolkit::followDirectionInPopup(m_subject);
    // Filling an empty combo box selects its first entry, so selectedSubject() returns that entry
    // until the user picks another.
    m_subject->addItems(subjects());
    // The box and the label have no parent yet; inserting the row into the column gives them to
    // the column's widget, which then owns them.
    auto* row = new QHBoxLayout;
    row->addWidget(m_subject);
    auto* label = new QLabel(QStringLiteral("اختر المادة التي تتحدث عنها في المنشور"));
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label, 1);
    // Between the pick buttons and the publish button.
    if (auto* column = qobject_cast<QVBoxLayout*>(publishButton()->parentWidget()->layout()))
        column->insertLayout(3, row);
}

// The chosen text itself is stored as the post's material, not its index. Reordering the entries
// leaves stored posts unaffected, but rewording one changes what new posts carry.
QStringList PostScreen::subjects()
{
    return {
        QStringLiteral("اختيار غير ممكن"), QStringLiteral("رياضيات"), QStringLiteral("فيزياء"),
        QStringLiteral("علوم"), QStringLiteral("هندسة ميكانيكية"), QStringLiteral("هندسة كهربائية"),
        QStringLiteral("هندسة الطرائق"), QStringLiteral("هندسة مدنية"), QStringLiteral("الادب العربي"),
        QStringLiteral("اللغة الفرنسية"), QStringLiteral("اللغة الانجليزية"), QStringLiteral("التاريخ و الجغرافيا"),
        QStringLiteral("العلوم الاسلامية"), QStringLiteral("محاسبة"), QStringLiteral("قانون"),
        QStringLiteral("اقتصاد"), QStringLiteral("الللغة الاسبانية"), QStringLiteral("اللغة الايطالية"),
        QStringLiteral("اللغة الالمانية"), QStringLiteral("الفلسفة"), QStringLiteral("التربية البدنية"),
    };
}

QString PostScreen::tooLargeText(const QString& picture)
{
    return local_files::tooLargePictureText(picture);
}

QString PostScreen::selectedSubject() const
{
    return m_subject->currentText();
}

void PostScreen::publish()
{
    // An empty result means publishing did not begin, so there is nothing to undo. Past this
    // point, each refusal must call setPublishing(false) before it returns.
    const std::optional<QString> text = beginPublishing();
    if (!text)
        return;
    // The trimmed text is both tested and published: a post of spaces and line breaks is refused,
    // and "  abc " is stored as "abc".
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        setPublishing(false);
        velnor::spawn(toolkit::showMessageDialog(this, QStringLiteral("خطأ"), QStringLiteral("يرجى كتابة نص قبل النشر."),
                                                 QStringLiteral("OK"), true));
        return;
    }
    // A picture over the pictures' size cap is refused before anything is uploaded.
    for (const QString& image : m_images) {
        // A picture of exactly the cap passes. A file that has since vanished reports size 0 and
        // passes too; opening it then fails in jpegOfPictureFile, which ends the run as a failure.
        if (QFileInfo(image).size() > kMaxPostPictureBytes) {
            setPublishing(false);
            toolkit::showSnackBar(this, tooLargeText(image));
            return;
        }
    }
    // One unset mark per file, so three pictures give three false values. A retry uploads
    // everything again, so marks from an earlier attempt must not remain.
    m_imageMarks = QList<bool>(m_images.size(), false);
    m_pdfMarks = QList<bool>(m_pdfs.size(), false);
    refreshStrips();
    // The arguments are copied into the coroutine, so the subject is fixed at the tap. The
    // QPointer turns null if the screen is destroyed while the uploads continue.
    velnor::spawn(DzPublication::run(QPointer<PostScreen>(this), m_uid, trimmed, m_images, m_pdfs, m_username,
                                     m_userType, m_speciality, selectedSubject()),
                  QStringLiteral("Error publishing post"));
}
