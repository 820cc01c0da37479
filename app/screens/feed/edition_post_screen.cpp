/*
 * Runs a post composer, from picking pictures and PDF files to storing the finished post. The
 * form's state is two lists of file paths, each with a parallel list of upload marks, and
 * refreshStrips() draws the previews from them. publish() checks the input, locks the form and
 * spawns Publication::run(), which uploads the pictures, then the PDFs, and then stores the post.
 * That coroutine works on copies and reaches the screen through static helpers that accept a null
 * pointer, so it can finish after the screen is closed. When it fails, the files uploaded so far
 * are removed.
 */
#include "screens/feed/edition_post_screen.h"

#include "cloud/app.h"
#include "cloud/core/settings.h"
#include "cloud/core/uuid.h"
#include "common/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "models/post.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/firestore_methods.h"
#include "resources/local_files.h"
#include "resources/storage_methods.h"
#include "screens/feed/feed_parts.h"
#include "services/feed_service.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_picker.h"
#include "toolkit/fonts.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"
#include "utils/session.h"
#include "utils/utils.h"
#include "widgets/post_icons.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

// Goes into the material field of the posts made here, since the form has no subject to choose.
const QString kNoSubject = QStringLiteral("اختيار غير ممكن");

QLabel* postLabel(const QString& text)
{
    auto* label = new QLabel;
    // Plain text format keeps QLabel from reading markup characters in a text as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A 100 x 100 tile with a green check mark in its top right corner once done.
QWidget* tile(QWidget* content, bool done)
{
    auto* box = new QWidget;
    box->setFixedSize(100, 100);
    content->setParent(box);
    content->setGeometry(0, 0, 100, 100);
    if (done) {
        // Created after the content was reparented, so it is stacked above the picture; 76 is the
        // tile's 100 less the mark's 24.
        auto* check = new QLabel(box);
        check->setObjectName(QStringLiteral("doneMark"));
        check->setPixmap(post_icons::icon(post_icons::CheckCircle, QColor(0x43, 0xA0, 0x47), 24).pixmap(24, 24));
        check->setGeometry(76, 0, 24, 24);
    }
    return box;
}

} // namespace

// The post is stored last because it holds the addresses of the uploaded files; stored earlier, it
// could point at files that do not exist yet.
struct Publication {
    // Everything the publication needs is copied in, so a screen closed on the
    // way no longer matters to it; the screen is only told while it exists.
    static QCoro::Task<> run(QPointer<EditionPostScreen> screen, QString text, QStringList images, QStringList pdfs,
                             QString username, QString userType, qint64 year, QString country)
    {
        QStringList photoUrls;
        QStringList pdfUrls;
        int leftOut = 0;
        // A co_await is not allowed inside a catch handler, so the handlers only record the text
        // and the clean-up that has to wait runs after them.
        std::optional<QString> failure;
        try {
            for (int i = 0; i < images.size(); ++i) {
                // Read off the UI thread, never more than the pictures' cap.
                QCoro::Task<QByteArray> reading = local_files::readPickedFile(images[i], local_files::kMaxPictureBytes);
                const QByteArray bytes = co_await std::move(reading);
                // Each author's pictures in a folder of their own: deleting a post removes only those.
                const QString folder = QStringLiteral("posts/") + signedInUidOrEmpty();
                const QString address = co_await uploadCompressedImageToCdn(bytes, folder);
                // An empty address costs the post just this picture, while an exception ends the
                // whole publication. With three pictures of which the second gets no address,
                // photoUrls holds two entries and leftOut is 1.
                if (address.isEmpty()) {
                    velnor::logLine(QStringLiteral("Failed to upload image ") + QString::number(i));
                    ++leftOut;
                    continue;
                }
                photoUrls.append(address);
                // The index is that of the picked picture, not of photoUrls, which is shorter once
                // a picture was left out.
                EditionPostScreen::markImageUploaded(screen, images, i);
            }
            // The addresses come back through a reference instead of a return value, so those of
            // the PDFs uploaded before a failure are still in pdfUrls for removeUploads(). The
            // reference stays valid because this coroutine waits for the upload to end.
            QCoro::Task<> uploading = EditionPostScreen::uploadPdfs(screen, pdfs, pdfUrls);
            co_await std::move(uploading);

            Post post = EditionPostScreen::newPost(text, username, userType, photoUrls, pdfUrls);
            post.material = kNoSubject;
            post.country = country;
            post.year = year;
            post.spec = QString();
            post.profileImage = cloud::settings().links.defaultPostAvatarUrl;
            // An exception here also leads to the removal of the uploads, as no post refers to
            // them.
            co_await feed_service::storePost(post);
        } catch (const velnor::Error& e) {
            // publish() has measured the pictures already, but a file can grow before it is read,
            // so the size error gets its own message here too.
            failure = e.code() == QLatin1String("file/too-large")
                ? local_files::tooLargePictureText(e.message(), country == QLatin1String("FR"))
                : e.text();
        } catch (const std::exception&) {
            failure = velnor::currentExceptionText();
        }
        if (failure) {
            // The screen is told first, so the user can work in the form again while the uploaded
            // files are still being deleted.
            EditionPostScreen::publicationFailed(screen, *failure);
            co_await EditionPostScreen::removeUploads(photoUrls + pdfUrls);
            co_return;
        }
        EditionPostScreen::publicationWritten(screen, leftOut);
    }
};

// Ticks picture `i` of the upload. A closed screen is ignored, and so is a report whose `files` no
// longer equal the screen's selection, since the index would then mean another picture.
void EditionPostScreen::markImageUploaded(EditionPostScreen* screen, const QStringList& files, int i)
{
    if (screen && i < screen->m_imageMarks.size() && screen->m_images == files) {
        screen->m_imageMarks[i] = true;
        screen->refreshStrips();
    }
}

// Follows the same rules as markImageUploaded(), for the PDF selection.
void EditionPostScreen::markPdfUploaded(EditionPostScreen* screen, const QStringList& files, int i)
{
    if (screen && i < screen->m_pdfMarks.size() && screen->m_pdfs == files) {
        screen->m_pdfMarks[i] = true;
        screen->refreshStrips();
    }
}

QCoro::Task<> EditionPostScreen::uploadPdfs(QPointer<EditionPostScreen> screen, QStringList pdfs,
                                            QStringList& addresses)
{
    for (int i = 0; i < pdfs.size(); ++i) {
        const StorageMethods storage;
        // One file at a time, so the addresses keep the order of the picks. If the third of three
        // uploads throws, the first two addresses are already in the caller's list and the
        // exception passes on to run().
        addresses.append(co_await storage.uploadPDFToStorage(pdfs[i]));
        markPdfUploaded(screen, pdfs, i);
    }
}

// The list is taken by value because the caller passes a temporary; the coroutine keeps its own
// copy while it waits.
QCoro::Task<> EditionPostScreen::removeUploads(QStringList addresses)
{
    if (addresses.isEmpty())
        co_return;
    velnor::logLine(QStringLiteral("Removing the files of a post that was not published: ")
                    + QString::number(addresses.size()));
    const FireStoreMethods methods;
    co_await methods.deleteFiles(addresses);
}

// Fills in the part of a post that does not depend on the edition; run() adds country, year and
// the rest. It is called after the uploads, so datePublished is the time of storing and not of the
// button press. Each call makes a new postId, so a second attempt does not reuse the first one's.
Post EditionPostScreen::newPost(const QString& text, const QString& username, const QString& userType,
                                const QStringList& photoUrls, const QStringList& pdfUrls)
{
    Post post;
    post.description = text;
    post.uid = signedInUidOrEmpty();
    post.username = username;
    post.postId = cloud::uuidV1();
    post.datePublished = cloud::Timestamp::fromDateTime(toolkit::now());
    post.photosUrl = photoUrls;
    post.pdfsUrl = pdfUrls;
    post.type = userType;
    post.numComment = 0;
    post.materialTeacher = session().materialTeacher();
    return post;
}

void EditionPostScreen::publicationFailed(EditionPostScreen* screen, const QString& failure)
{
    // Logged before the screen is looked at, so the failure leaves a trace even when the screen is
    // closed.
    velnor::logLine(QStringLiteral("Error publishing post: ") + failure);
    if (screen) {
        toolkit::showSnackBar(screen, failure);
        // The form is unlocked before the signal, so a listener finds it ready for another
        // attempt. The text and the picks are kept.
        screen->setPublishing(false);
        Q_EMIT screen->publishFinished(false);
    }
}

void EditionPostScreen::publicationWritten(EditionPostScreen* screen, int leftOut)
{
    if (!screen)
        return;
    // Only a stored post empties the form.
    screen->clearForm();
    QString message = screen->m_texts.successText;
    if (leftOut > 0)
        message += QLatin1Char('\n') + screen->m_texts.picturesLeftOut.arg(leftOut);
    // The dialog is spawned and not waited for: the form is unlocked and publishFinished is
    // emitted without the user having to close it.
    velnor::spawn(toolkit::showMessageDialog(screen, screen->m_texts.successTitle, message, QStringLiteral("OK"),
                                             screen->m_texts.rightToLeft));
    screen->setPublishing(false);
    Q_EMIT screen->publishFinished(true);
}

EditionPostScreen::EditionPostScreen(QString countryCode, Texts texts, QString uid, QString username,
                                     QString userType, qint64 year, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_countryCode(std::move(countryCode))
    , m_texts(std::move(texts))
    , m_uid(std::move(uid))
    , m_username(std::move(username))
    , m_userType(std::move(userType))
    , m_year(year)
{
    setTitle(m_texts.title);
    // Arabic composers read from the right: back arrow, buttons and lists included.
    setRightToLeft(m_texts.rightToLeft);
    toolkit::usePageBackground(this);
    const toolkit::Theme& theme = toolkit::theme();

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("postText"));
    m_text->setPlaceholderText(m_texts.hint);
    m_text->setLayoutDirection(m_texts.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The widget's direction does not reach the text's own layout, whose
    // alignment is not mirrored either: the text starts on the edition's side.
    QTextOption option = m_text->document()->defaultTextOption();
    option.setTextDirection(m_text->layoutDirection());
    option.setAlignment(m_texts.rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // defaultTextOption() returned a copy, so the changes take effect only when it is set back.
    m_text->document()->setDefaultTextOption(option);
    const int line = QFontMetrics(m_text->font()).lineSpacing();
    // Room for four lines plus 16 pixels: a line spacing of 20 gives 96.
    m_text->setFixedHeight(line * 4 + 16);
    column->addWidget(m_text);
    m_validation = postLabel(m_texts.emptyText);
    m_validation->setObjectName(QStringLiteral("validationMessage"));
    m_validation->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    // Hidden until beginPublishing() finds the field empty.
    m_validation->hide();
    column->addWidget(m_validation);

    auto* picks = new QHBoxLayout;
    m_pickImages = new QPushButton(m_texts.pictureButton);
    m_pickImages->setObjectName(QStringLiteral("pickImages"));
    m_pickPdfs = new QPushButton(m_texts.pdfButton);
    m_pickPdfs->setObjectName(QStringLiteral("pickPdfs"));
    picks->addWidget(m_pickImages);
    picks->addWidget(m_pickPdfs);
    column->addLayout(picks);
    connect(m_pickImages, &QPushButton::clicked, this, &EditionPostScreen::pickImages);
    connect(m_pickPdfs, &QPushButton::clicked, this, &EditionPostScreen::pickPDFs);

    auto* publishRow = new QHBoxLayout;
    m_publish = new QPushButton(m_texts.publishButton);
    m_publish->setObjectName(QStringLiteral("publishButton"));
    m_publish->setMinimumHeight(44);
    // A child of the button outside any layout, so setPublishing() has to place it.
    m_spinner = new toolkit::CircularProgressIndicator(m_publish, 24);
    m_spinner->hide();
    publishRow->addWidget(m_publish);
    column->addLayout(publishRow);
    connect(m_publish, &QPushButton::clicked, this, &EditionPostScreen::publish);

    m_imageSection = new QWidget;
    auto* images = new QVBoxLayout(m_imageSection);
    images->setContentsMargins(0, 0, 0, 0);
    images->addWidget(postLabel(QStringLiteral("Selected Images:")));
    auto* imageHolder = new QWidget;
    m_imageStrip = new QHBoxLayout(imageHolder);
    m_imageStrip->setContentsMargins(0, 0, 0, 0);
    auto* imageScroll = new QScrollArea;
    imageScroll->setWidget(imageHolder);
    imageScroll->setWidgetResizable(true);
    // The scroll bar's height is added to the 100 pixel tiles, so the bar does not cover them when
    // it appears.
    imageScroll->setFixedHeight(100 + imageScroll->horizontalScrollBar()->sizeHint().height());
    imageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    images->addWidget(imageScroll);
    column->addWidget(m_imageSection);

    m_pdfSection = new QWidget;
    auto* pdfs = new QVBoxLayout(m_pdfSection);
    pdfs->setContentsMargins(0, 0, 0, 0);
    pdfs->addWidget(postLabel(QStringLiteral("Selected PDFs:")));
    auto* pdfHolder = new QWidget;
    m_pdfStrip = new QHBoxLayout(pdfHolder);
    m_pdfStrip->setContentsMargins(0, 0, 0, 0);
    auto* pdfScroll = new QScrollArea;
    pdfScroll->setWidget(pdfHolder);
    pdfScroll->setWidgetResizable(true);
    // Sized like the picture strip, for the same reason.
    pdfScroll->setFixedHeight(100 + pdfScroll->horizontalScrollBar()->sizeHint().height());
    pdfScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pdfs->addWidget(pdfScroll);
    column->addWidget(m_pdfSection);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setBody(scroll);
    // With nothing picked yet, this hides both sections.
    refreshStrips();
}

// Throws away both strips and builds them again from the path and mark lists, so callers change
// the lists first and call this afterwards.
void EditionPostScreen::refreshStrips()
{
    for (QHBoxLayout* strip : {m_imageStrip, m_pdfStrip}) {
        while (QLayoutItem* item = strip->takeAt(0)) {
            // takeAt() gives up the item without deleting it or its widget, so both are deleted
            // here. The stretch at the end has no widget, and deleting null does nothing.
            delete item->widget();
            delete item;
        }
    }
    for (int i = 0; i < m_images.size(); ++i) {
        auto* preview = new QLabel;
        preview->setObjectName(QStringLiteral("imagePreview"));
        QImageReader reader(m_images[i]);
        reader.setAutoTransform(true);
        // Asking for the size first lets the reader deliver a small picture instead of the full
        // one. The scaled picture covers the tile: 400 x 200 becomes 200 x 100, and the 100 x 100
        // label cuts off the rest. A file that cannot be read as a picture gives an invalid size
        // and then an empty preview.
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(100, 100, Qt::KeepAspectRatioByExpanding));
        preview->setPixmap(QPixmap::fromImage(reader.read()));
        preview->setScaledContents(false);
        // value() gives false for an index outside the list, so a missing mark reads as not
        // uploaded.
        m_imageStrip->addWidget(tile(preview, m_imageMarks.value(i)));
    }
    m_imageStrip->addStretch(1);
    for (int i = 0; i < m_pdfs.size(); ++i) {
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("pdfPreview"));
        icon->setPixmap(post_icons::icon(post_icons::PictureAsPdf, QColor(0xE5, 0x39, 0x35), 100).pixmap(100, 100));
        m_pdfStrip->addWidget(tile(icon, m_pdfMarks.value(i)));
    }
    m_pdfStrip->addStretch(1);
    m_imageSection->setVisible(!m_images.isEmpty());
    m_pdfSection->setVisible(!m_pdfs.isEmpty());
}

// Locks or unlocks the form. Each way out of a publication has to call it with false, or the
// buttons stay disabled.
void EditionPostScreen::setPublishing(bool on)
{
    m_publishing = on;
    m_publish->setEnabled(!on);
    // The text makes room for the spinner, which is drawn inside the button.
    m_publish->setText(on ? QString() : m_texts.publishButton);
    m_spinner->setVisible(on);
    // Centred when shown, because the button's width follows the window: a 24 pixel spinner in a
    // 324 x 44 button goes to 150, 10.
    if (on)
        m_spinner->move((m_publish->width() - m_spinner->width()) / 2, (m_publish->height() - m_spinner->height()) / 2);
    // A new pick while publishing would change the lists being uploaded.
    m_pickImages->setEnabled(!on);
    m_pickPdfs->setEnabled(!on);
}

void EditionPostScreen::clearForm()
{
    m_text->clear();
    m_images.clear();
    m_pdfs.clear();
    // Cleared along with the paths, since the marks are matched to them by index.
    m_imageMarks.clear();
    m_pdfMarks.clear();
    refreshStrips();
}

namespace {

// Shared by both pick buttons; `apply` puts the result into the list concerned. The parameters are
// taken by value, so they outlive the caller while the dialog is open.
QCoro::Task<> pickFlow(QPointer<EditionPostScreen> screen, toolkit::FileKind kind,
                       std::function<void(EditionPostScreen*, QStringList)> apply)
{
    const std::optional<QStringList> files = co_await toolkit::filePicker().pickFiles(screen, kind);
    // Much can happen while the dialog is open: the screen may be closed or a publication may have
    // started. In those cases, or without a result, the current selection stays as it is.
    if (!screen || !files || screen->isPublishing())
        co_return;
    apply(screen, *files);
}

} // namespace

void EditionPostScreen::pickImages()
{
    if (m_publishing)
        return;
    velnor::spawn(pickFlow(QPointer<EditionPostScreen>(this), toolkit::FileKind::Pictures,
                           [](EditionPostScreen* s, QStringList files) {
                               // The marks are sized before the move, after which files.size()
                               // could no longer be relied on. A new pick replaces the earlier
                               // selection and does not add to it.
                               s->m_imageMarks = QList<bool>(files.size(), false);
                               s->m_images = std::move(files);
                               s->refreshStrips();
                           }),
                  QStringLiteral("Error picking images"));
}

void EditionPostScreen::pickPDFs()
{
    if (m_publishing)
        return;
    velnor::spawn(pickFlow(QPointer<EditionPostScreen>(this), toolkit::FileKind::Pdfs,
                           [](EditionPostScreen* s, QStringList files) {
                               // Sized before the move, as for the pictures.
                               s->m_pdfMarks = QList<bool>(files.size(), false);
                               s->m_pdfs = std::move(files);
                               s->refreshStrips();
                           }),
                  QStringLiteral("Error picking PDF files"));
}

// Returns the text when a publication may start, and by then the form is locked, so the caller
// must unlock it if it stops early. No value means that one is already running or that the field
// is empty.
std::optional<QString> EditionPostScreen::beginPublishing()
{
    if (m_publishing)
        return std::nullopt;
    // White space counts as text: only an empty field is refused.
    QString text = m_text->toPlainText();
    if (text.isEmpty()) {
        m_validation->show();
        return std::nullopt;
    }
    // Removes the message left by an earlier attempt with an empty field.
    m_validation->hide();
    setPublishing(true);
    return text;
}

void EditionPostScreen::publish()
{
    const std::optional<QString> started = beginPublishing();
    if (!started)
        return;
    const QString text = *started;
    // A picture over the pictures' size cap is refused before anything is uploaded.
    for (const QString& image : m_images) {
        // A picture of exactly the cap's size passes. QFileInfo reports 0 for a file that does not
        // exist, so a vanished picture passes as well and is left to the reading in run().
        if (QFileInfo(image).size() > local_files::kMaxPictureBytes) {
            // beginPublishing() has locked the form, so it is unlocked before leaving.
            setPublishing(false);
            toolkit::showSnackBar(this, local_files::tooLargePictureText(image, m_countryCode == QLatin1String("FR")));
            return;
        }
    }
    m_imageMarks = QList<bool>(m_images.size(), false);
    m_pdfMarks = QList<bool>(m_pdfs.size(), false);
    // The lists are copied into the coroutine, so clearing the form later does not change what
    // run() works on.
    velnor::spawn(Publication::run(QPointer<EditionPostScreen>(this), text, m_images, m_pdfs, m_username, m_userType,
                                   m_year, m_countryCode),
                  QStringLiteral("Error publishing post"));
}
