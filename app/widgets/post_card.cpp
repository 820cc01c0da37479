/*
 * Builds the card of one post from its value map and handles what the reader does with it. The
 * constructor reads the lists and counts first, since the build steps use them, and ends with
 * buildActions, which fills the labels. A like or save changes the card at once, is announced with
 * postChanged and then stored; if the store refuses, undoToggle reverses it. Stores and dialogs
 * run as coroutines that may outlive the card, so they hold a QPointer and test it before touching
 * the card. A tap on a photo pushes PostPhotoViewer with the whole list.
 */
#include "widgets/post_card.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "cloud/core/settings.h"
#include "resources/firestore_methods.h"
#include "routes.h"
#include "toolkit/dialogs.h"
#include "toolkit/fonts.h"
#include "toolkit/navigator.h"
#include "toolkit/page_view.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"
#include "toolkit/zoomable_gallery.h"
#include "widgets/follow_button.h"
#include "widgets/like_button.h"
#include "widgets/post_icons.h"
#include "widgets/post_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* cardTextLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    // Names and other post data are shown as typed; without this, a label would interpret text
    // that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(toolkit::rubikFont(pixelSize, weight));
    return label;
}

QString defaultAvatar()
{
    return cloud::settings().defaultAvatarUrl;
}

// One store change of a like or a save; the card takes it back when the store refuses it.
QCoro::Task<> storeToggle(QPointer<PostCard> card, QString field, QString postId, QString uid, QStringList before,
                          bool on, std::function<void(bool)> undo)
{
    Outcome result;
    // A thrown error becomes the same failed Outcome as a refusal, so the logging and the undo
    // below have one path.
    try {
        const FireStoreMethods methods;
        if (field == QLatin1String("likes"))
            result = co_await methods.likePost(postId, uid, before);
        else
            result = co_await methods.savePost(postId, uid, before);
    } catch (const velnor::Error& e) {
        result = e;
    }
    if (!result)
        velnor::logLine(QStringLiteral("Error changing ") + field + QStringLiteral(": ") + result.failure().text());
    // The failure is logged even when the card is gone; only the undo needs a living card.
    if (!result && card)
        undo(on);
}

QCoro::Task<> deleteFlow(QPointer<PostCard> card, QString postId)
{
    Outcome result;
    try {
        const FireStoreMethods methods;
        result = co_await methods.deleteePost(postId);
    } catch (const velnor::Error& e) {
        result = e;
    }
    // Logged before the card is tested, so that a failure leaves a trace even after the card was
    // destroyed.
    if (!result)
        velnor::logLine(QStringLiteral("Error deleting post: ") + result.failure().text());
    if (!card)
        co_return;
    // The card does not remove itself from the page: it announces the deletion once the store has
    // confirmed it, and stays in place on a failure.
    if (result)
        Q_EMIT card->removed();
    else
        toolkit::showSnackBar(card, failureText(result.failure(), card.data()));
}

// The id and the texts are taken by value because a coroutine keeps its own copies of such
// parameters, which stay valid across the waits when the card is gone.
QCoro::Task<> reportFlow(QPointer<PostCard> card, QString postId, PostCard::Texts texts)
{
    try {
        cloud::ValueMap change;
        change.insert(QStringLiteral("reported"), true);
        co_await cloud::firestore()->collection(QStringLiteral("posts")).doc(postId).update(change);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error reporting post: ") + velnor::currentExceptionText());
        // The confirmation below is shown only after the update went through; a failed report ends
        // here with just the log line.
        co_return;
    }
    if (!card)
        co_return;
    co_await toolkit::showMessageDialog(card, texts.reportTitle, texts.reportText, texts.reportButton,
                                        texts.rightToLeft);
}

} // namespace

// A null value becomes an empty string, so callers can compare or test the result directly. A
// value that is not text is converted instead of dropped.
QString postText(const cloud::ValueMap& post, const QString& key)
{
    const cloud::Value v = post.value(key);
    if (v.isNull())
        return {};
    return v.isText() ? v.asText() : v.toString();
}

void PostPhotoPage::mousePressEvent(QMouseEvent* event)
{
    // Ignoring other buttons lets the event travel on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_pressPos = event->position();
    event->accept();
}

void PostPhotoPage::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared whatever follows, so a release that was no tap cannot count towards a
    // later one.
    const bool wasPressed = std::exchange(m_pressed, false);
    const QPointF moved = event->position() - m_pressPos;
    // A tap must end inside the page and close to where it began, which keeps a drag from opening
    // the viewer. Both axes are added up: with a drag distance of 10, a move of 4 and 3 pixels is
    // a tap, one of 6 and 5 is not.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && moved.manhattanLength() < QApplication::startDragDistance())
        Q_EMIT tapped();
    event->accept();
}

// Arabic goes to DZ and MA. The PDF strings and the report row have Arabic and French forms only,
// so a code such as "US" gets French there, but English in the report dialog and the delete row.
PostCard::Texts PostCard::textsFor(const QString& code)
{
    const bool arabic = code == QLatin1String("DZ") || code == QLatin1String("MA");
    const bool french = code == QLatin1String("FR");
    Texts t;
    t.rightToLeft = arabic;
    t.pdfEntry = arabic ? QStringLiteral("ملفات PDF") : QStringLiteral("fichiers PDF");
    t.pdfDialogTitle = arabic ? QStringLiteral("اختر ملفا لتحميله") : QStringLiteral("Choisissez un fichier à télécharger");
    t.reportRow = arabic ? QStringLiteral("الابلاغ عن المنشور") : QStringLiteral("Signaler la publication");
    if (arabic) {
        t.reportTitle = QStringLiteral("تم الابلاغ عن المنشور");
        t.reportText = QStringLiteral("  سيتم مراجعة المنشور مع فريق المختص و سيتم حذفه في حالة مخالفته لمعايير الاستخدام "
                                      "و تطبيق العقوبات اللازمة على صاحب المنشور");
        t.reportButton = QStringLiteral("حسنا");
        t.deleteRow = QStringLiteral("حذف المنشور");
    } else if (french) {
        t.reportTitle = QStringLiteral("La Publication a été signalée");
        t.reportText = QStringLiteral("Le publication sera examiné avec l'équipe et sera supprimé s'il enfreint les normes "
                                      "d'utilisation et les sanctions nécessaires seront appliquées au propriétaire du "
                                      "publication.");
        t.reportButton = QStringLiteral("OK");
        t.deleteRow = QStringLiteral("supprimer le post");
    } else {
        t.reportTitle = QStringLiteral("The post has been reported");
        t.reportText = QStringLiteral("The post will be reviewed with the team and will be deleted if it violates the usage "
                                      "standards and the necessary penalties will be applied to the post's owner.");
        t.reportButton = QStringLiteral("OK");
        t.deleteRow = QStringLiteral("Delete Post");
    }
    return t;
}

// No value means that the header leaves the line out. A recognised type always gives a value, even
// an empty one when its detail field is empty, and the header then still adds the line.
std::optional<QString> PostCard::roleLine(const cloud::ValueMap& post)
{
    // The words compared below are data stored in the post, not display texts, so they must not
    // follow the reader's language.
    const QString type = postText(post, QStringLiteral("type"));
    if (type == QStringLiteral("طالب بكالوريا"))
        return postText(post, QStringLiteral("spec"));
    if (type == QStringLiteral("استاذ"))
        return QStringLiteral("استاذ ") + postText(post, QStringLiteral("materialTeacher"));
    if (type == QStringLiteral("مؤسسة"))
        return QStringLiteral("مؤسسة");
    return std::nullopt;
}

// The texts are chosen from the member m_countryCode, as the parameter has been moved from by
// then. This relies on m_countryCode being declared before m_texts.
PostCard::PostCard(cloud::ValueMap post, QString uid, QString countryCode, QStringList following, QWidget* parent)
    : QWidget(parent)
    , m_post(std::move(post))
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_texts(textsFor(m_countryCode))
{
    setObjectName(QStringLiteral("postCard"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    const toolkit::Theme& theme = toolkit::theme();
    // The selector names this object, so the background and the rounded corners do not spread to
    // the child widgets.
    setStyleSheet(QStringLiteral("QWidget#postCard { background: %1; border-radius: 12px; }")
                      .arg(theme.surface.name()));

    m_likes = m_post.value(QStringLiteral("likes")).toStringList();
    m_save = m_post.value(QStringLiteral("save")).toStringList();
    m_photos = m_post.value(QStringLiteral("photosUrl")).toStringList();
    // The counts start from the list sizes and are then moved by one with each toggle or undo, not
    // counted again.
    m_likeCount = int(m_likes.size());
    m_saveCount = int(m_save.size());
    m_commentCount = int(m_post.value(QStringLiteral("numComment")).toInt(0));
    m_following = following.contains(postText(m_post, QStringLiteral("uid")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);
    buildHeader(layout);
    // The key is tested, not its content: a post with an empty description still gets a text view.
    if (m_post.contains(QStringLiteral("description"))) {
        auto* text = new post_text::PostTextView(postText(m_post, QStringLiteral("description")), theme.bodyLarge,
                                                 post_text::Variant::Card, m_uid, m_countryCode);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(25, 0, 25, 0);
        holder->addWidget(text);
        layout->addLayout(holder);
    }
    // Without photos neither the pager nor its label is built, which is why updateCounts tests
    // m_photoLabel.
    if (!m_photos.isEmpty())
        buildPhotos(layout);
    buildActions(layout);
}

bool PostCard::isOwnPost() const
{
    // Without the first test, an empty user id would match a post that has no author id, and the
    // card would offer to delete it.
    return !m_uid.isEmpty() && postText(m_post, QStringLiteral("uid")) == m_uid;
}

void PostCard::buildHeader(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    // The picture lies on a light grey circle, which shows while it loads or
    // when it cannot be loaded.
    auto* circle = new QWidget;
    circle->setObjectName(QStringLiteral("avatarCircle"));
    circle->setAttribute(Qt::WA_StyledBackground);
    // A radius of 20 is half of the 40-pixel side, which makes the square a circle.
    circle->setStyleSheet(QStringLiteral("QWidget#avatarCircle { background: #E0E0E0; border-radius: 20px; }"));
    circle->setFixedSize(40, 40);
    auto* avatar = new toolkit::NetworkImage(circle);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setCircle(true);
    // The circle has no layout, so the picture is placed by hand to cover it.
    avatar->setGeometry(0, 0, 40, 40);
    const QString photo = postText(m_post, QStringLiteral("profileImage"));
    avatar->setAddress(photo.isEmpty() ? defaultAvatar() : photo);
    row->addWidget(circle);

    m_nameBlock = new QWidget;
    m_nameBlock->setObjectName(QStringLiteral("nameBlock"));
    m_nameBlock->setCursor(Qt::PointingHandCursor);
    auto* names = new QVBoxLayout(m_nameBlock);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    QLabel* name = cardTextLabel(postText(m_post, QStringLiteral("username")), 15, QFont::Bold);
    name->setObjectName(QStringLiteral("username"));
    names->addWidget(name);
    if (const std::optional<QString> role = roleLine(m_post)) {
        QLabel* line = cardTextLabel(*role, 10, QFont::Bold);
        line->setObjectName(QStringLiteral("roleLine"));
        names->addWidget(line);
    }
    // A plain widget has no click signal. The labels inside let mouse events pass up to the block,
    // where eventFilter picks out the release.
    m_nameBlock->installEventFilter(this);
    row->addWidget(m_nameBlock);
    row->addStretch();

    // Nobody follows themselves: the button shows only on other people's posts.
    if (!m_following && !isOwnPost()) {
        m_followButton = new FollowButton2(m_post, m_countryCode);
        row->addWidget(m_followButton);
    }
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("menuButton"));
    menu->setAutoRaise(true);
    menu->setIcon(post_icons::icon(post_icons::MoreVert, toolkit::theme().onSurface));
    menu->setCursor(Qt::PointingHandCursor);
    connect(menu, &QToolButton::clicked, this, &PostCard::openMenu);
    row->addWidget(menu);
    layout->addLayout(row);
}

void PostCard::buildPhotos(QVBoxLayout* layout)
{
    m_photoLabel = cardTextLabel(QString(), 14, QFont::Bold);
    m_photoLabel->setObjectName(QStringLiteral("photoLabel"));
    m_photoLabel->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_photoLabel);
    m_pager = new toolkit::PageView;
    m_pager->setObjectName(QStringLiteral("photoPager"));
    // The fixed height keeps the card from changing size as photos of different shapes arrive.
    m_pager->setFixedHeight(400);
    for (const QString& address : std::as_const(m_photos)) {
        auto* page = new PostPhotoPage;
        page->setObjectName(QStringLiteral("photoPage"));
        page->setFit(toolkit::NetworkImage::Fit::Cover);
        // The index is read at the moment of the tap, so the viewer opens on the photo the pager
        // shows then.
        connect(page, &PostPhotoPage::tapped, this, [this] { openImageFullScreen(m_photos, m_photoIndex); });
        m_pager->addPage(page);
        page->setAddress(address);
    }
    // Connected only once the pages are in: updateCounts writes to the like and save labels, which
    // buildActions creates later, so a signal sent during filling must not reach it.
    connect(m_pager, &toolkit::PageView::currentChanged, this, [this](int index) {
        m_photoIndex = index;
        updateCounts();
    });
    layout->addWidget(m_pager);
}

void PostCard::buildActions(QVBoxLayout* layout)
{
    // Sets a button above its count; the returned box gets its parent when it is added to the row.
    auto column = [](QWidget* top, QLabel* below) {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(top, 0, Qt::AlignHCenter);
        below->setAlignment(Qt::AlignHCenter);
        v->addWidget(below, 0, Qt::AlignHCenter);
        return box;
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addStretch();

    QPointer<PostCard> self(this);
    // The starting state comes from the list. The callback runs after the button's own delay, when
    // the button already shows the new state.
    m_likeButton = new LikeButton(m_likes.contains(m_uid), [self](bool liked) {
        if (self)
            self->toggled(QStringLiteral("likes"), liked);
    });
    m_likeCountLabel = cardTextLabel(QString(), 14, QFont::Normal);
    m_likeCountLabel->setObjectName(QStringLiteral("likeCount"));
    row->addWidget(column(m_likeButton, m_likeCountLabel));

    auto* comment = new QToolButton;
    comment->setObjectName(QStringLiteral("commentButton"));
    comment->setAutoRaise(true);
    comment->setIconSize(QSize(26, 26));
    comment->setIcon(post_icons::icon(post_icons::ChatBubbleOutline, toolkit::theme().onSurface, 26));
    comment->setCursor(Qt::PointingHandCursor);
    connect(comment, &QToolButton::clicked, this, &PostCard::openComments);
    auto* commentCount = new QToolButton;
    commentCount->setObjectName(QStringLiteral("commentCount"));
    commentCount->setAutoRaise(true);
    // This number is set once; updateCounts refreshes the like and save counts but not this one.
    commentCount->setText(QString::number(m_commentCount));
    commentCount->setCursor(Qt::PointingHandCursor);
    connect(commentCount, &QToolButton::clicked, this, &PostCard::openComments);
    auto* commentBox = new QWidget;
    auto* cv = new QVBoxLayout(commentBox);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    cv->addWidget(comment, 0, Qt::AlignHCenter);
    cv->addWidget(commentCount, 0, Qt::AlignHCenter);
    row->addWidget(commentBox);

    m_saveButton = new SaveButton(m_save.contains(m_uid), [self](bool saved) {
        if (self)
            self->toggled(QStringLiteral("save"), saved);
    });
    m_saveCountLabel = cardTextLabel(QString(), 14, QFont::Normal);
    m_saveCountLabel->setObjectName(QStringLiteral("saveCount"));
    row->addWidget(column(m_saveButton, m_saveCountLabel));

    // The entry exists only when the post holds at least one PDF address.
    if (!m_post.value(QStringLiteral("pdfsUrl")).toStringList().isEmpty()) {
        auto* pdf = new QToolButton;
        pdf->setObjectName(QStringLiteral("pdfEntry"));
        pdf->setAutoRaise(true);
        pdf->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        pdf->setIconSize(QSize(26, 26));
        pdf->setIcon(post_icons::icon(post_icons::PictureAsPdf, QColor(0xE5, 0x39, 0x35), 26));
        pdf->setText(m_texts.pdfEntry);
        pdf->setCursor(Qt::PointingHandCursor);
        connect(pdf, &QToolButton::clicked, this, &PostCard::openPdfList);
        m_pdfEntry = pdf;
        row->addWidget(pdf);
    }
    row->addStretch();
    layout->addLayout(row);
    // Both labels were created empty; this gives them, and the photo label if there is one, their
    // first text.
    updateCounts();
}

void PostCard::updateCounts()
{
    m_likeCountLabel->setText(QString::number(m_likeCount));
    m_saveCountLabel->setText(QString::number(m_saveCount));
    // The index counts from zero and the label from one: index 0 of three photos reads "Photo 1 /
    // 3".
    if (m_photoLabel)
        m_photoLabel->setText(QStringLiteral("Photo %1 / %2").arg(m_photoIndex + 1).arg(m_photos.size()));
}

void PostCard::toggled(const QString& field, bool on)
{
    // References let one body serve both fields. When user c likes a post with the likes a and b,
    // the list becomes a, b, c and the count goes from 2 to 3.
    QStringList& list = field == QLatin1String("likes") ? m_likes : m_save;
    int& count = field == QLatin1String("likes") ? m_likeCount : m_saveCount;
    // Copied before the list changes, since the store methods are given the state from which the
    // tap started.
    const QStringList before = list;
    if (on) {
        if (!list.contains(m_uid))
            list.append(m_uid);
        ++count;
    } else {
        list.removeAll(m_uid);
        --count;
    }
    // The map is brought in line before the signal, so listeners get the new list. They hear of it
    // before the store has answered, and again if the change is undone.
    m_post.insert(field, cloud::Value(list));
    updateCounts();
    Q_EMIT postChanged(m_post);
    QPointer<PostCard> self(this);
    velnor::spawn(storeToggle(self, field, postId(), m_uid, before, on,
                              [self, field](bool was) {
                                  if (self)
                                      self->undoToggle(field, was);
                              }),
                  QStringLiteral("Error liking post"));
}

// Here on is the state the store refused, so the steps are the reverse of those in toggled: a
// refused like takes the user out and lowers the count. It edits the present list and does not put
// the old copy back.
void PostCard::undoToggle(const QString& field, bool on)
{
    const bool likes = field == QLatin1String("likes");
    QStringList& list = likes ? m_likes : m_save;
    int& count = likes ? m_likeCount : m_saveCount;
    if (on) {
        list.removeAll(m_uid);
        --count;
    } else {
        if (!list.contains(m_uid))
            list.append(m_uid);
        ++count;
    }
    // setState does not call the button's callback, so taking the change back does not start
    // another store.
    if (likes)
        m_likeButton->setState(!on);
    else
        m_saveButton->setState(!on);
    m_post.insert(field, cloud::Value(list));
    updateCounts();
    Q_EMIT postChanged(m_post);
}

bool PostCard::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, as only a mouse event may be read as a QMouseEvent.
    // Returning true below ends the handling of the release.
    if (watched == m_nameBlock && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openProfile();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PostCard::openProfile()
{
    routes::openProfile(this, postText(m_post, QStringLiteral("uid")), m_countryCode);
}

void PostCard::openComments()
{
    routes::openComments(this, postId(), m_countryCode);
}

void PostCard::openImageFullScreen(QStringList photos, int index)
{
    // A card that stands outside a navigator ignores the tap.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new PostPhotoViewer(std::move(photos), index));
}

void PostCard::openMenu()
{
    // Ownership is settled when the menu opens and decides both the row's text and its action; a
    // menu has one row, delete or report.
    const bool own = isOwnPost();
    auto* rowButton = new QToolButton;
    rowButton->setObjectName(own ? QStringLiteral("deleteRow") : QStringLiteral("reportRow"));
    rowButton->setAutoRaise(true);
    rowButton->setText(own ? m_texts.deleteRow : m_texts.reportRow);
    rowButton->setCursor(Qt::PointingHandCursor);
    toolkit::DialogOptions options;
    options.content = rowButton;
    options.rightToLeft = m_texts.rightToLeft;
    options.objectName = QStringLiteral("postMenu");
    QPointer<PostCard> self(this);
    // The row is its own context, so the connection ends with the menu. The card is held weakly,
    // since it may go while the menu is open.
    connect(rowButton, &QToolButton::clicked, rowButton, [self, own, rowButton] {
        if (!self)
            return;
        // Only an overlay is popped, so the page below cannot be closed by mistake. The report
        // branch does not close the menu itself.
        if (own) {
            // The menu closes at once; the deletion goes on without it.
            if (toolkit::Navigator* nav = toolkit::Navigator::of(rowButton); nav && nav->isOverlay(nav->top()))
                nav->pop();
            self->startDelete();
        } else {
            self->startReport();
        }
    });
    // The lambda captures nothing and takes its data as parameters: captures would live in the
    // temporary lambda, which is gone when the coroutine resumes, while parameters are kept in the
    // coroutine itself.
    velnor::spawn([](QPointer<PostCard> card, toolkit::DialogOptions o) -> QCoro::Task<> {
        if (card)
            co_await toolkit::showDialog(card, std::move(o));
    }(self, options));
}

void PostCard::startDelete()
{
    velnor::spawn(deleteFlow(QPointer<PostCard>(this), postId()), QStringLiteral("Error deleting post"));
}

void PostCard::startReport()
{
    velnor::spawn(reportFlow(QPointer<PostCard>(this), postId(), m_texts), QStringLiteral("Error reporting post"));
}

void PostCard::openPdfList()
{
    // Read from the map at each opening, in stored order; the rows are numbered from 1, so the
    // second address becomes "PDF 2".
    const QStringList pdfs = m_post.value(QStringLiteral("pdfsUrl")).toStringList();
    auto* rows = new QWidget;
    auto* v = new QVBoxLayout(rows);
    v->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < pdfs.size(); ++i) {
        auto* row = new QToolButton;
        row->setObjectName(QStringLiteral("pdfRow"));
        row->setAutoRaise(true);
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setIcon(post_icons::icon(post_icons::PictureAsPdf, QColor(0xE5, 0x39, 0x35)));
        row->setText(QStringLiteral("PDF %1").arg(i + 1));
        QFont f = row->font();
        f.setUnderline(true);
        row->setFont(f);
        row->setCursor(Qt::PointingHandCursor);
        const QString address = pdfs[i];
        // The address is copied into the handler, because the list it comes from ends with this
        // function.
        connect(row, &QToolButton::clicked, row, [row, address] {
            // The list stays open under the viewer.
            routes::openPdf(row, address);
        });
        v->addWidget(row);
    }
    toolkit::DialogOptions options;
    options.title = m_texts.pdfDialogTitle;
    options.content = rows;
    options.rightToLeft = m_texts.rightToLeft;
    options.objectName = QStringLiteral("pdfList");
    velnor::spawn([](QPointer<PostCard> card, toolkit::DialogOptions o) -> QCoro::Task<> {
        if (card)
            co_await toolkit::showDialog(card, std::move(o));
    }(QPointer<PostCard>(this), options));
}

// The start index is forced into the list: 7 with three photos becomes 2. For an empty list the
// inner max keeps the upper bound at 0, since std::clamp needs a range that is not reversed.
PostPhotoViewer::PostPhotoViewer(QStringList photos, int startIndex, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_photos(std::move(photos))
    , m_currentImageIndex(std::clamp(startIndex, 0, std::max(0, int(m_photos.size()) - 1)))
    , m_gallery(new toolkit::ZoomableGallery)
{
    setObjectName(QStringLiteral("PostPhotoViewer"));
    toolkit::usePageBackground(this);
    // With no animation time, a change of photo takes effect at once.
    m_gallery->setAnimationDuration(0);
    m_gallery->setAddresses(m_photos);
    // The addresses must be set before an index can be chosen among them. The signal is connected
    // only afterwards, so the first title comes from the call at the end.
    m_gallery->setCurrentIndex(m_currentImageIndex, false);
    connect(m_gallery, &toolkit::PageView::currentChanged, this, [this](int index) {
        m_currentImageIndex = index;
        updateTitle();
    });
    setBody(m_gallery);
    updateTitle();
}

void PostPhotoViewer::updateTitle()
{
    setTitle(QStringLiteral("Image %1/%2").arg(m_currentImageIndex + 1).arg(m_photos.size()));
}
