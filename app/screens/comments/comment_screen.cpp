/*
 * Shows the live comment thread of one post, with a composer for text, pictures and PDFs. Each
 * thread snapshot goes through onThread, which keeps the tiles whose data is unchanged and builds
 * the others anew; a top-level tile in turn listens to its own replies and draws them as nested
 * tiles. Tiles hold no actions of their own: likes, replies and openings go back to the screen
 * through guarded pointers. The screen also holds what must outlive a tile, such as the number of
 * replies shown. Sending and picking are coroutines, so they check that the screen still exists
 * after each wait.
 */
#include "screens/comments/comment_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/pdf/pdf_viewer_screen2.h"
#include "screens/rooms/chat_image_viewer.h"
#include "toolkit/file_picker.h"
#include "toolkit/navigator.h"
#include "toolkit/network_image.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "toolkit/text_label.h"
#include "toolkit/theme.h"
#include "widgets/post_icons.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same red as the #E53935 in closeButton's style sheet; change both together.
const QColor kRed(0xE5, 0x39, 0x35);

// Names and comments are written by users. Without the plain format QLabel would guess, and could
// render a text containing tags as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton* iconButton(post_icons::Glyph glyph, const QColor& colour, int size = 24)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(post_icons::icon(glyph, colour, size));
    button->setIconSize(QSize(size, size));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A red close button that removes one chosen file.
QToolButton* closeButton()
{
    auto* button = iconButton(post_icons::Close, Qt::white, 16);
    button->setStyleSheet(QStringLiteral("QToolButton { background: #E53935; border-radius: 10px; }"));
    button->setFixedSize(20, 20);
    return button;
}

// Gives an empty string both when nobody is signed in and when the account service raises
// velnor::Error. Callers treat the two alike: no like, no post, no red heart.
QString uidOfSignedInUser()
{
    try {
        const auto user = cloud::auth()->currentUser();
        return user ? user->uid : QString();
    } catch (const velnor::Error& e) {
        velnor::logLine(QStringLiteral("No account service: ") + e.text());
        return {};
    }
}

} // namespace

// The texts are filled by position, so their order must follow the fields of CommentTexts. The %1
// in the likes and more-replies texts is replaced by a count in the tiles. A code other than DZ,
// MA or FR, including an empty one, gets English.
CommentTexts CommentTexts::forEdition(const QString& countryCode)
{
    if (countryCode == QLatin1String("DZ") || countryCode == QLatin1String("MA"))
        return {QStringLiteral("تعليقات"), QStringLiteral("الرد على "), QStringLiteral("أضف تعليقاً..."),
                QStringLiteral("%1 إعجاب"), QStringLiteral("رد"), QStringLiteral("عرض المزيد من الردود (%1)")};
    if (countryCode == QLatin1String("FR"))
        return {QStringLiteral("Commentaires"), QStringLiteral("Réponse à "), QStringLiteral("Ajouter un commentaire..."),
                QStringLiteral("%1 mentions J\u2019aime"), QStringLiteral("Répondre"),
                QStringLiteral("Voir plus de réponses (%1)")};
    return {QStringLiteral("Comments"), QStringLiteral("Replying to "), QStringLiteral("Add a comment..."),
            QStringLiteral("%1 likes"), QStringLiteral("Reply"), QStringLiteral("See more replies (%1)")};
}

// The initialisers read other members: m_texts needs m_countryCode and m_service needs m_postId.
// Members are initialised in the order of their declaration, so those two must stay declared
// first.
CommentScreen::CommentScreen(QString postId, QString countryCode, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_postId(std::move(postId))
    , m_countryCode(std::move(countryCode))
    , m_texts(CommentTexts::forEdition(m_countryCode))
    , m_service({}, m_postId)
{
    setObjectName(QStringLiteral("CommentScreen"));
    // Arabic threads read right to left: avatar, like and reply on the right.
    setRightToLeft(m_countryCode == QLatin1String("DZ") || m_countryCode == QLatin1String("MA"));
    setTitle(m_texts.title);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The thread: a spinner until the first result.
    m_threadStack = new QStackedWidget;
    auto* spinnerBox = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    // The spinner is page 0 and the scroll area added below is page 1, the number onThread
    // switches to.
    m_threadStack->addWidget(spinnerBox);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("commentThread"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    m_threadLayout = new QVBoxLayout(list);
    m_threadLayout->setContentsMargins(12, 8, 12, 8);
    // The stretch stays last and pushes the tiles to the top; onThread inserts them in front of
    // it.
    m_threadLayout->addStretch(1);
    scroll->setWidget(list);
    m_threadStack->addWidget(scroll);
    column->addWidget(m_threadStack, 1);

    // The reply banner.
    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("replyBanner"));
    m_banner->setAutoFillBackground(true);
    auto* bannerRow = new QHBoxLayout(m_banner);
    m_bannerLabel = plainLabel(QString());
    QFont italic = m_bannerLabel->font();
    italic.setItalic(true);
    m_bannerLabel->setFont(italic);
    bannerRow->addWidget(m_bannerLabel, 1);
    auto* closeBanner = iconButton(post_icons::Close, toolkit::theme().onSurface, 18);
    closeBanner->setObjectName(QStringLiteral("closeReplyBanner"));
    bannerRow->addWidget(closeBanner);
    connect(closeBanner, &QToolButton::clicked, this, [this] { setReplyTarget(std::nullopt); });
    m_banner->hide();
    column->addWidget(m_banner);

    // The composer bar.
    auto* composer = new QWidget;
    auto* row = new QHBoxLayout(composer);
    m_attach = iconButton(post_icons::AttachFile, toolkit::theme().onSurface);
    m_attach->setObjectName(QStringLiteral("attachButton"));
    row->addWidget(m_attach);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("commentField"));
    m_field->setPlaceholderText(m_texts.hint);
    // The field grows from one text line to four, plus 16 pixels. With a line spacing of 17 that
    // is 33 to 84 pixels; longer text scrolls.
    const int line = m_field->fontMetrics().lineSpacing();
    m_field->setMinimumHeight(line + 16);
    m_field->setMaximumHeight(4 * line + 16);
    row->addWidget(m_field, 1);
    m_send = iconButton(post_icons::Send, toolkit::theme().primary);
    m_send->setObjectName(QStringLiteral("sendButton"));
    row->addWidget(m_send);
    // Shares the row with the send button; setPosting shows one and hides the other.
    m_sendSpinner = new toolkit::CircularProgressIndicator(nullptr, 24);
    m_sendSpinner->hide();
    row->addWidget(m_sendSpinner);
    column->addWidget(composer);

    // The attachment preview.
    m_preview = new QScrollArea;
    m_preview->setObjectName(QStringLiteral("attachmentPreview"));
    m_preview->setWidgetResizable(true);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preview->hide();
    column->addWidget(m_preview);

    setBody(body);

    QPointer<CommentScreen> self(this);
    connect(m_attach, &QToolButton::clicked, this, [self] {
        if (self)
            velnor::spawn(self->pickFiles(), QStringLiteral("Error picking files"));
    });
    connect(m_send, &QToolButton::clicked, this, [self] {
        // The check for a running send is made here, since postComment does not make it. The
        // target is passed by value, so changing the reply banner during the send does not
        // redirect it.
        if (self && !self->m_posting)
            velnor::spawn(self->postComment(self->m_replyTarget), QStringLiteral("Error posting comment"));
    });

    // Started last, because onThread needs the thread layout and the stack built above.
    const cloud::Query thread = m_service.comments();
    m_listener = thread.snapshots(this, [this](const cloud::QuerySnapshot& snapshot) { onThread(snapshot); });
}

CommentScreen::~CommentScreen() = default;

QList<CommentTile*> CommentScreen::commentTiles() const { return m_tiles; }

// Matches documents to existing tiles by comment id and makes the tile order equal to the snapshot
// order. For a thread A, B, C where B gains a like, A and C are kept, a new tile is built for B
// and the old one is removed.
void CommentScreen::onThread(const cloud::QuerySnapshot& snapshot)
{
    // Tiles whose document did not change are kept, with their replies listener.
    QHash<QString, CommentTile*> previous;
    for (CommentTile* tile : std::as_const(m_tiles))
        previous.insert(tile->commentId(), tile);
    QList<CommentTile*> tiles;
    for (const auto& doc : snapshot.docs()) {
        const QString id = doc.data().value(QStringLiteral("commentId")).toString();
        CommentTile* kept = previous.value(id.isEmpty() ? doc.reference().id() : id);
        if (kept && kept->data() == doc.data()) {
            // Taking a kept tile out of the map leaves there just the tiles to discard.
            previous.remove(kept->commentId());
            tiles.append(kept);
        } else {
            // The first argument is the screen the tile reports to, not its Qt parent; the thread
            // layout gives it a parent when it is inserted.
            tiles.append(new CommentTile(this, doc.data(), 0, QString()));
        }
    }
    // Hidden at once, because deleteLater leaves the widget in place until control returns to the
    // event loop.
    for (CommentTile* gone : std::as_const(previous)) {
        gone->hide();
        gone->deleteLater();
    }
    // Kept tiles may have moved, so they are all taken out and put back at their index. Removing a
    // new tile that is not in the layout yet does nothing.
    for (CommentTile* tile : std::as_const(tiles))
        m_threadLayout->removeWidget(tile);
    for (int i = 0; i < tiles.size(); ++i)
        m_threadLayout->insertWidget(i, tiles[i]);
    m_tiles = tiles;
    m_loaded = true;
    m_threadStack->setCurrentIndex(1);
}

// The count is kept by comment id in the screen and not in the tile, so an opened reply list stays
// open when a changed comment gets a new tile.
void CommentScreen::showMoreReplies(const QString& commentId)
{
    m_shownReplies[commentId] = shownReplies(commentId) + 5;
    for (CommentTile* tile : std::as_const(m_tiles)) {
        if (tile->commentId() == commentId)
            tile->rebuildReplies();
    }
}

// Target and banner change together here. Passing nullopt ends the reply, and the next post is
// then an ordinary comment.
void CommentScreen::setReplyTarget(std::optional<ReplyTarget> target)
{
    m_replyTarget = std::move(target);
    if (m_replyTarget) {
        m_bannerLabel->setText(m_texts.replyingTo + m_replyTarget->name);
        m_banner->show();
    } else {
        m_bannerLabel->clear();
        m_banner->hide();
    }
}

// The caller passes the like state its heart was drawn with, so the service gets what the user saw
// and acted on.
void CommentScreen::toggleLike(const QString& documentPath, bool likedAsDrawn)
{
    const QString uid = uidOfSignedInUser();
    if (uid.isEmpty())
        return;
    // The new heart shows when the thread delivers the change; a failure leaves it as it is.
    velnor::spawn(m_service.toggleLike(documentPath, uid, likedAsDrawn), QStringLiteral("Error liking comment"));
}

void CommentScreen::openPicture(const QString& address)
{
    // Without a navigator above the screen nothing opens.
    if (auto* nav = toolkit::Navigator::of(this))
        nav->push(new ChatImageViewer(QStringList{address}, 0));
}

void CommentScreen::openPdf(const QString& address)
{
    if (auto* nav = toolkit::Navigator::of(this))
        nav->push(new PDFViewerScreen2(address));
}

// Adds to what was chosen before; a file picked twice appears twice.
void CommentScreen::addChosen(const QStringList& paths, bool pdfs)
{
    (pdfs ? m_pdfs : m_pictures).append(paths);
    rebuildPreview();
}

// Waits twice, first for the sheet's choice and then for the file picker. The screen can be
// destroyed during either wait, hence the guard check after both.
QCoro::Task<> CommentScreen::pickFiles()
{
    QPointer<CommentScreen> self(this);
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        co_return;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    sheet->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(sheet);
    QPointer<toolkit::Navigator> navGuard(nav);
    auto addRow = [&](post_icons::Glyph glyph, const QString& text, int choice) {
        auto* button = new QPushButton(post_icons::icon(glyph, toolkit::theme().onSurface), text);
        button->setFlat(true);
        button->setObjectName(choice == 1 ? QStringLiteral("selectImages") : QStringLiteral("selectPdfs"));
        rows->addWidget(button);
        // The pressed row pops the sheet with its number, and that number is what showOverlay
        // returns below: 1 for pictures, 2 for PDFs.
        QObject::connect(button, &QPushButton::clicked, sheet, [navGuard, choice] {
            if (navGuard)
                navGuard->pop(choice);
        });
    };
    addRow(post_icons::Image, QStringLiteral("Select Images"), 1);
    addRow(post_icons::PictureAsPdf, QStringLiteral("Select PDFs"), 2);
    const QVariant choice = co_await nav->showOverlay(sheet, true);
    // A sheet closed without a choice gives an invalid value, and the composer stays as it was.
    if (!self || !choice.isValid())
        co_return;
    const bool pdfs = choice.toInt() == 2;
    const std::optional<QStringList> picked =
        co_await toolkit::filePicker().pickFiles(self, pdfs ? toolkit::FileKind::Pdfs : toolkit::FileKind::Pictures);
    if (!self || !picked || picked->isEmpty())
        co_return;
    self->addChosen(*picked, pdfs);
}

// Builds the whole grid anew, pictures first and PDFs after them, instead of editing the old one.
// Call it after each change to m_pictures or m_pdfs.
void CommentScreen::rebuildPreview()
{
    const int p = int(m_pictures.size());
    const int d = int(m_pdfs.size());
    if (p == 0 && d == 0) {
        m_preview->hide();
        return;
    }
    auto* box = new QWidget;
    m_previewGrid = new QGridLayout(box);
    m_previewGrid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // A cell counts as 110 pixels. A width of 400 gives 376 / 110 = 3 columns, so the item with
    // index 4 goes to row 1, column 1. At least one column is kept, since place divides by this
    // number.
    const int columns = qMax(1, (width() - 24) / 110);
    int index = 0;
    QPointer<CommentScreen> self(this);
    auto place = [&](QWidget* w) {
        m_previewGrid->addWidget(w, index / columns, index % columns);
        ++index;
    };
    for (int i = 0; i < p; ++i) {
        // The chosen file itself, read at preview size and cropped to the square.
        auto* tile = new QLabel;
        tile->setObjectName(QStringLiteral("chosenPicture"));
        tile->setFixedSize(100, 100);
        QImageReader reader(m_pictures[i]);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        // Scaling makes the shorter side 100, so a 400 x 200 picture is read as 200 x 100 and the
        // crop starts at x = 50. When the size cannot be told in advance, the picture is read at
        // full size and just its centre is used.
        if (full.isValid() && !full.isEmpty())
            reader.setScaledSize(full.scaled(100, 100, Qt::KeepAspectRatioByExpanding));
        const QImage picture = reader.read();
        // A file that cannot be read keeps an empty square, so it can still be removed.
        if (!picture.isNull())
            tile->setPixmap(QPixmap::fromImage(picture.copy((picture.width() - 100) / 2, (picture.height() - 100) / 2,
                                                            100, 100)));
        auto* close = closeButton();
        close->setParent(tile);
        // The button is 20 wide, so it ends at 98, two pixels from the tile's right edge.
        close->move(78, 2);
        // The captured index is a position in m_pictures. It stays right because a change to the
        // list is followed by a rebuild with new buttons; the PDF buttons rely on the same.
        connect(close, &QToolButton::clicked, this, [self, i] {
            if (!self)
                return;
            self->m_pictures.removeAt(i);
            self->rebuildPreview();
        });
        place(tile);
    }
    for (int i = 0; i < d; ++i) {
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("chosenPdf"));
        auto* row = new QHBoxLayout(chip);
        auto* icon = new QLabel;
        icon->setPixmap(post_icons::icon(post_icons::PictureAsPdf, kRed).pixmap(24, 24));
        row->addWidget(icon);
        auto* name = plainLabel(QString());
        name->setObjectName(QStringLiteral("pdfName"));
        name->setMaximumWidth(140);
        // attachmentDisplayName is also used for the stored addresses in the tiles, so the local
        // path is turned into a URL first.
        const QString full = attachmentDisplayName(QUrl::fromLocalFile(m_pdfs[i]).toString());
        name->setText(name->fontMetrics().elidedText(full, Qt::ElideRight, 140));
        toolkit::setPlainToolTip(name, full);
        row->addWidget(name);
        auto* close = closeButton();
        row->addWidget(close);
        connect(close, &QToolButton::clicked, this, [self, i] {
            if (!self)
                return;
            self->m_pdfs.removeAt(i);
            self->rebuildPreview();
        });
        place(chip);
    }
    m_preview->setWidget(box); // deletes the previous content
    m_preview->setFixedHeight(attachmentPreviewHeight(p, d));
    m_preview->show();
}

void CommentScreen::setPosting(bool posting)
{
    m_posting = posting;
    m_send->setVisible(!posting);
    m_sendSpinner->setVisible(posting);
}

// Sends a fixed copy of the composer and afterwards removes just that copy from it, so what the
// user adds during the send survives. A failed send leaves text, files and reply target in place
// for another try. The early returns, for an empty composer or no signed-in user, do not emit
// postFinished.
QCoro::Task<> CommentScreen::postComment(std::optional<ReplyTarget> target)
{
    QPointer<CommentScreen> self(this);
    const QString text = m_field->toPlainText();
    // Text of spaces alone counts as empty, but a text that is sent goes out untrimmed.
    if (text.trimmed().isEmpty() && m_pictures.isEmpty() && m_pdfs.isEmpty())
        co_return;
    setPosting(true);
    const QString uid = uidOfSignedInUser();
    if (uid.isEmpty()) {
        setPosting(false);
        co_return;
    }
    // What the composer holds now is what is sent, and all that is cleared after.
    const CommentDraft draft{text, m_pictures, m_pdfs};
    // A copy in the coroutine's own frame, so the send does not depend on the screen's member if
    // the screen closes meanwhile.
    const CommentService service = m_service;
    QString failure;
    try {
        co_await service.postComment(uid, draft, target);
    } catch (const std::exception&) {
        failure = velnor::currentExceptionText();
    }
    // From here on members are used again, so the screen must still exist.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        const QString now = m_field->toPlainText();
        // If "Hi" was sent and the field now holds "Hi there", " there" stays. A remainder of
        // spaces is dropped, and a field whose beginning was changed is left alone.
        if (now.startsWith(text))
            m_field->setPlainText(now.mid(text.size()).trimmed().isEmpty() ? QString() : now.mid(text.size()));
        // One entry is removed for each file sent, so a second copy of the same file added during
        // the send stays.
        for (const QString& path : draft.pictures)
            m_pictures.removeOne(path);
        for (const QString& path : draft.pdfs)
            m_pdfs.removeOne(path);
        // The banner closes just when it still names the target of this send; a reply started in
        // the meantime is kept.
        if (m_replyTarget && target && m_replyTarget->answeredId == target->answeredId
            && m_replyTarget->commentId == target->commentId)
            setReplyTarget(std::nullopt);
        rebuildPreview();
    } else {
        toolkit::showSnackBar(this, QStringLiteral("Error posting comment: ") + failure);
    }
    setPosting(false);
    Q_EMIT postFinished();
}

// ---- tiles ----

CommentTile::CommentTile(CommentScreen* screen, cloud::ValueMap data, int level, QString parentCommentId,
                         QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_data(std::move(data))
    , m_level(level)
    , m_parentCommentId(std::move(parentCommentId))
{
    setObjectName(level == 0 ? QStringLiteral("commentTile") : QStringLiteral("replyTile"));
    const CommentTexts& texts = screen->texts();
    auto* outer = new QVBoxLayout(this);
    // Indents by 20 pixels a level, at most 40: a comment gets 0 and a reply 20.
    outer->setContentsMargins(qMin(20 * level, 40), 4, 0, 4);
    outer->setSpacing(2);

    auto* row = new QHBoxLayout;
    auto* avatar = new toolkit::NetworkImage(m_data.value(QStringLiteral("profilePic")).toString());
    avatar->setCircle(true);
    avatar->setFit(toolkit::NetworkImage::Fit::Cover);
    avatar->setFixedSize(40, 40);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    // Fields are checked for their type before use, so a missing or odd name, date or text leaves
    // an empty label or no text block.
    const cloud::Value nameValue = m_data.value(QStringLiteral("name"));
    auto* name = plainLabel(nameValue.isText() ? nameValue.toString() : QString());
    name->setObjectName(QStringLiteral("commentName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    const cloud::Value date = m_data.value(QStringLiteral("datePublished"));
    auto* dateLabel = plainLabel(date.isTimestamp() ? formatCommentDate(date.toTimestamp().toDateTime()) : QString());
    dateLabel->setObjectName(QStringLiteral("commentDate"));
    dateLabel->setStyleSheet(QStringLiteral("color: grey; font-size: 11px;"));
    column->addWidget(dateLabel);
    const QString text = m_data.value(QStringLiteral("text")).isText() ? m_data.value(QStringLiteral("text")).toString()
                                                                       : QString();
    // Name, date and text start beside the avatar, at the right of an Arabic
    // thread even when written in Latin letters.
    const Qt::Alignment start =
        (screen->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    // AlignAbsolute keeps Qt from mirroring the side: in a right-to-left layout a plain AlignRight
    // would end up on the left.
    name->setAlignment(start | Qt::AlignVCenter);
    dateLabel->setAlignment(start | Qt::AlignVCenter);
    if (!text.isEmpty()) {
        auto* body = plainLabel(text);
        body->setObjectName(QStringLiteral("commentText"));
        body->setWordWrap(true);
        body->setAlignment(start | Qt::AlignTop);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(body);
    }
    QPointer<CommentScreen> guard(screen);
    const QStringList photos = m_data.value(QStringLiteral("photoUrls")).toStringList();
    if (!photos.isEmpty()) {
        auto* strip = new QHBoxLayout;
        for (const QString& address : photos) {
            auto* picture = new toolkit::NetworkImage(address);
            picture->setObjectName(QStringLiteral("commentPicture"));
            picture->setFit(toolkit::NetworkImage::Fit::Cover);
            picture->setFixedSize(100, 100);
            picture->setCursor(Qt::PointingHandCursor);
            // The image gets its click from a transparent button laid over its full 100 x 100
            // area. As a child of the picture it is deleted with it.
            auto* tap = new QPushButton(picture);
            tap->setFlat(true);
            tap->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
            tap->setGeometry(0, 0, 100, 100);
            connect(tap, &QPushButton::clicked, this, [guard, address] {
                if (guard)
                    guard->openPicture(address);
            });
            strip->addWidget(picture);
            m_pictureTiles.append(tap);
        }
        strip->addStretch(1);
        column->addLayout(strip);
    }
    for (const QString& address : m_data.value(QStringLiteral("pdfUrls")).toStringList()) {
        auto* pdfRow = new QPushButton(post_icons::icon(post_icons::PictureAsPdf, kRed),
                                       fontMetrics().elidedText(attachmentDisplayName(address), Qt::ElideRight, 240));
        pdfRow->setObjectName(QStringLiteral("commentPdf"));
        toolkit::setPlainToolTip(pdfRow, attachmentDisplayName(address));
        pdfRow->setStyleSheet(QStringLiteral("text-align: left; padding: 6px; border: 1px solid #BDBDBD;"));
        connect(pdfRow, &QPushButton::clicked, this, [guard, address] {
            if (guard)
                guard->openPdf(address);
        });
        column->addWidget(pdfRow);
        m_pdfRows.append(pdfRow);
    }

    auto* actions = new QHBoxLayout;
    const QStringList likes = m_data.value(QStringLiteral("likes")).toStringList();
    const QString me = uidOfSignedInUser();
    // Without a signed-in user the heart is never drawn as liked.
    m_liked = !me.isEmpty() && likes.contains(me);
    m_like = iconButton(m_liked ? post_icons::Favorite : post_icons::FavoriteBorder, m_liked ? kRed : QColor(Qt::gray),
                        20);
    m_like->setObjectName(QStringLiteral("likeButton"));
    actions->addWidget(m_like);
    m_likeCount = plainLabel(texts.likes.arg(likes.size()));
    m_likeCount->setObjectName(QStringLiteral("likeCount"));
    actions->addWidget(m_likeCount);
    m_reply = new QToolButton;
    m_reply->setAutoRaise(true);
    m_reply->setText(texts.reply);
    m_reply->setObjectName(QStringLiteral("replyButton"));
    actions->addWidget(m_reply);
    actions->addStretch(1);
    column->addLayout(actions);

    row->addLayout(column, 1);
    outer->addLayout(row);

    const QString id = commentId();
    // For post P, comment C and reply R the paths are posts/P/comments/C and
    // posts/P/comments/C/replies/R.
    const QString documentPath = QStringLiteral("posts/") + screen->postId() + QStringLiteral("/comments/")
        + (level == 0 ? id : m_parentCommentId + QStringLiteral("/replies/") + id);
    // Copied for the click handler. The likes are part of the tile's data, so a changed like
    // brings a new tile with the new value.
    const bool liked = m_liked;
    connect(m_like, &QToolButton::clicked, this, [guard, documentPath, liked] {
        if (guard)
            guard->toggleLike(documentPath, liked);
    });
    // A reply's button answers in the thread of the comment that holds it.
    const ReplyTarget target{level == 0 ? id : m_parentCommentId, id, nameValue.isText() ? nameValue.toString() : QString()};
    connect(m_reply, &QToolButton::clicked, this, [guard, target] {
        if (guard)
            guard->setReplyTarget(target);
    });

    // Replies get no layout and no listener of their own, so nesting stops at one level and
    // rebuildReplies returns at once for them.
    if (level == 0) {
        auto* replies = new QWidget;
        replies->setObjectName(QStringLiteral("repliesBlock"));
        m_repliesLayout = new QVBoxLayout(replies);
        m_repliesLayout->setContentsMargins(14, 0, 0, 0);
        m_repliesLayout->setSpacing(0);
        outer->addWidget(replies);
        const cloud::Query query = screen->service().replies(id);
        // A snapshot holds the full list of replies, so the old list is replaced and not added to.
        m_listener = query.snapshots(this, [this](const cloud::QuerySnapshot& snapshot) {
            m_replies.clear();
            for (const auto& doc : snapshot.docs())
                m_replies.append(doc.data());
            rebuildReplies();
        });
    }
}

QString CommentTile::commentId() const { return m_data.value(QStringLiteral("commentId")).toString(); }

// Discards the reply tiles and the more button, then builds as many as the screen allows for this
// comment. It runs after a replies snapshot and after a press on the more button.
void CommentTile::rebuildReplies()
{
    if (!m_repliesLayout || !m_screen)
        return;
    for (CommentTile* tile : std::as_const(m_replyTiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_replyTiles.clear();
    if (m_more) {
        m_more->hide();
        // This call can come from the button's own click, so it must not be deleted before that
        // click has ended.
        m_more->deleteLater();
        m_more = nullptr;
    }
    const int shown = m_screen->shownReplies(commentId());
    const int total = int(m_replies.size());
    for (int i = 0; i < qMin(shown, total); ++i) {
        auto* tile = new CommentTile(m_screen, m_replies[i], m_level + 1, commentId());
        m_repliesLayout->addWidget(tile);
        m_replyTiles.append(tile);
    }
    // With 5 shown of 8 replies the button says 3. A press raises the limit to 10, all 8 are built
    // and no button is added.
    if (shown < total) {
        m_more = new QToolButton;
        m_more->setObjectName(QStringLiteral("moreReplies"));
        m_more->setAutoRaise(true);
        m_more->setText(m_screen->texts().moreReplies.arg(total - shown));
        QPointer<CommentScreen> guard(m_screen);
        const QString id = commentId();
        connect(m_more, &QToolButton::clicked, this, [guard, id] {
            if (guard)
                guard->showMoreReplies(id);
        });
        m_repliesLayout->addWidget(m_more, 0, Qt::AlignLeft);
    }
}
