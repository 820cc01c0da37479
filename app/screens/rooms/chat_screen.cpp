/*
 * Shows the chat of one room and sends, reports and deletes its messages through StudyRoomService.
 * Two listeners drive it: onRoom decides from the stored room whether the user may read, and only
 * then does listen() attach the message listener, whose pages applyPage hands to the list. The
 * draft is the input text, m_picture and m_repliedTo; refreshInput shows the last two and must run
 * after a change to them or to m_reader. Slow work runs in coroutines that may outlive the screen,
 * so they hold guarded pointers to it.
 */
#include "screens/rooms/chat_screen.h"

#include "cloud/core/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/chat_image_viewer.h"
#include "screens/rooms/join_requests_screen.h"
#include "screens/rooms/members_screen.h"
#include "screens/rooms/message_list_view.h"
#include "screens/rooms/room_widgets.h"
#include "services/study_room_service.h"
#include "toolkit/image_picker.h"
#include "toolkit/navigator.h"
#include "utils/session.h"
#include "widgets/ads/ad_container_banner_web.h"
#include "widgets/ads/ad_container_side_bar_web.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The number of messages asked for at first, and the step by which loadMore raises it: 15, 30, 45.
constexpr int kPage = 15;

// sheetTexts fills this by position, so the order of the fields must match both of its lists.
struct SheetTexts {
    QString reply, copy, report, del, copied;
};

// The Arabic editions are tested first, then "FR"; other codes get English. sheetTexts has no
// French branch, so "FR" gets the English entries there.
QString notMemberText(const QString& code)
{
    if (isArabicEdition(code))
        return QStringLiteral("لست عضوا في هذه الغرفة");
    if (code == QLatin1String("FR"))
        return QStringLiteral("Vous n'êtes pas membre de cette salle");
    return QStringLiteral("You are not a member of this room");
}

SheetTexts sheetTexts(const QString& code)
{
    if (isArabicEdition(code))
        return {"الرد", "نسخ المحتوى", "الابلاغ", "حذف الرسالة", "تم نسخ المحتوى"};
    return {"Reply", "Copy", "Report", "Delete", "Content copied!"};
}

QToolButton* chatIconButton(const QString& name, const QString& glyph, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    f.setPixelSize(20);
    b->setFont(f);
    return b;
}

// Opens `menu` under `anchor`, towards the inside of the page, and kept
// within the window so that no item is cut off at its edge.
void popupInsideWindow(QMenu* menu, QWidget* anchor)
{
    const QSize size = menu->sizeHint();
    const QWidget* window = anchor->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // In a left-to-right page the right edges line up: a button 30 wide and a menu 120 wide give x
    // = -90. In a right-to-left page the left edges do.
    const int x = anchor->isRightToLeft() ? 0 : anchor->width() - size.width();
    QPoint at = anchor->mapToGlobal(QPoint(x, anchor->height()));
    // QRect::right() is left + width - 1, hence the + 1: a window at 100 and 400 wide has right()
    // 499, so a menu 120 wide starts at 380 at the latest. The inner max keeps the upper bound
    // from falling below the lower one when the menu is wider than the window, which std::clamp
    // does not allow.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    menu->popup(at);
}

} // namespace

// Builds the widgets first and starts following the room last, because the room's handler works on
// the list, the input area and the banners. Members are initialised in the order of their
// declaration, so m_room and m_uid must be declared ahead of m_isOwner, which compares them.
ChatScreen::ChatScreen(StudyRoom room, QString countryCode, QString senderName, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_room(std::move(room))
    , m_countryCode(std::move(countryCode))
    , m_senderName(std::move(senderName))
    , m_uid(session().uid())
    , m_isOwner(m_room.ownerUid == m_uid)
{
    setObjectName(QStringLiteral("ChatScreen"));
    setRightToLeft(isArabicEdition(m_countryCode));
    setTitle(m_room.title);
    // A room's title is typed by its owner: shown as text, never as markup.
    if (auto* title = appBar()->findChild<QLabel*>(QStringLiteral("appBarTitle")))
        title->setTextFormat(Qt::PlainText);
    if (m_isOwner) {
        m_menu = chatIconButton(QStringLiteral("ownerMenu"), QStringLiteral("⋮"), this);
        m_ownerMenu = new QMenu(m_menu);
        m_ownerMenu->setObjectName(QStringLiteral("ownerMenuItems"));
        m_ownerMenu->addAction(QStringLiteral("Join Requests"), this, &ChatScreen::navigateToJoinRequests);
        m_ownerMenu->addAction(QStringLiteral("Members"), this, &ChatScreen::navigateToMembersScreen);
        connect(m_menu, &QToolButton::clicked, this, [this] { popupInsideWindow(m_ownerMenu, m_menu); });
        appBar()->addAction(m_menu);
    }

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Slot for the advertising side bar ("sidebar"), a quarter of the width in wide windows.
    m_sideBarSlot = new QWidget(body);
    m_sideBarSlot->setObjectName(QStringLiteral("adSideBarSlot"));
    new QVBoxLayout(m_sideBarSlot);
    m_sideBarSlot->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_sideBarSlot);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    row->addLayout(column, 1);

    m_list = new MessageListView(m_uid, m_countryCode, body);
    column->addWidget(m_list, 1);
    // In place of the messages for a user who may not read them.
    m_nonMember = new QLabel(notMemberText(m_countryCode), body);
    m_nonMember->setObjectName(QStringLiteral("notMemberLine"));
    m_nonMember->setTextFormat(Qt::PlainText);
    m_nonMember->setAlignment(Qt::AlignCenter);
    m_nonMember->setWordWrap(true);
    m_nonMember->hide();
    column->addWidget(m_nonMember, 1);
    // Slot for the advertising banner ("webbanner"): narrow windows of the "DZ" edition.
    m_bannerSlot = new QWidget(body);
    m_bannerSlot->setObjectName(QStringLiteral("adBannerSlot"));
    new QVBoxLayout(m_bannerSlot);
    m_bannerSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bannerSlot);
    // The shared advertising manager exists only while somebody is signed in.
    std::shared_ptr<AdManager> ads;
    // A cloud::Error leaves `ads` null: both slots stay empty, and the chat goes on without
    // advertising.
    try {
        ads = session().adManager();
    } catch (const cloud::Error&) {
    }
    if (ads) {
        m_sideBar = new AdContainerSideBARWeb(QStringLiteral("sidebar"), ads);
        // The column takes its room only once its picture shows.
        connect(m_sideBar, &AdContainer::adShown, this, &ChatScreen::placeAds);
        m_sideBarSlot->layout()->addWidget(m_sideBar);
        m_bannerSlot->layout()->addWidget(new AdContainerBannerWeb(QStringLiteral("webbanner"), ads));
    }

    // The reply banner.
    m_replyBanner = new QWidget(body);
    m_replyBanner->setObjectName(QStringLiteral("replyBanner"));
    auto* replyRow = new QHBoxLayout(m_replyBanner);
    replyRow->addWidget(new QLabel(QStringLiteral("↩"), m_replyBanner));
    auto* replyColumn = new QVBoxLayout;
    m_replyName = new QLabel(m_replyBanner);
    m_replyName->setObjectName(QStringLiteral("replyName"));
    // The name and the quoted text come from a message, so they are shown as plain text, like the
    // title.
    m_replyName->setTextFormat(Qt::PlainText);
    m_replyText = new QLabel(m_replyBanner);
    m_replyText->setObjectName(QStringLiteral("replyText"));
    m_replyText->setTextFormat(Qt::PlainText);
    m_replyText->setWordWrap(true);
    replyColumn->addWidget(m_replyName);
    replyColumn->addWidget(m_replyText);
    replyRow->addLayout(replyColumn, 1);
    auto* closeReply = chatIconButton(QStringLiteral("closeReply"), QStringLiteral("✕"), m_replyBanner);
    connect(closeReply, &QToolButton::clicked, this, &ChatScreen::cancelReply);
    replyRow->addWidget(closeReply);
    column->addWidget(m_replyBanner);

    m_inputArea = new QWidget(body);
    m_inputArea->setObjectName(QStringLiteral("inputArea"));
    auto* inputRow = new QHBoxLayout(m_inputArea);
    inputRow->setContentsMargins(8, 4, 8, 4);
    m_attach = chatIconButton(QStringLiteral("attachButton"), QStringLiteral("+"), body);
    connect(m_attach, &QToolButton::clicked, this, [this] { velnor::spawn(selectImage()); });
    inputRow->addWidget(m_attach);
    m_input = new QPlainTextEdit(body);
    m_input->setObjectName(QStringLiteral("messageInput"));
    m_input->setPlaceholderText(QStringLiteral("Message..."));
    m_input->setFixedHeight(64);
    inputRow->addWidget(m_input, 1);
    m_send = chatIconButton(QStringLiteral("sendButton"), QStringLiteral("➤"), body);
    connect(m_send, &QToolButton::clicked, this, &ChatScreen::pressSend);
    inputRow->addWidget(m_send);
    column->addWidget(m_inputArea);

    m_thumbBox = new QWidget(body);
    m_thumbBox->setObjectName(QStringLiteral("pictureThumbnail"));
    auto* thumbRow = new QHBoxLayout(m_thumbBox);
    m_thumb = new QLabel(m_thumbBox);
    m_thumb->setFixedSize(100, 100);
    // The picture is stretched to the 100 by 100 square, so its proportions are not kept.
    m_thumb->setScaledContents(true);
    thumbRow->addWidget(m_thumb);
    auto* dropPicture = chatIconButton(QStringLiteral("dropPicture"), QStringLiteral("✕"), m_thumbBox);
    // Forgets the path only; the chosen file itself is not touched.
    connect(dropPicture, &QToolButton::clicked, this, [this] {
        m_picture.clear();
        refreshInput();
    });
    thumbRow->addWidget(dropPicture, 0, Qt::AlignTop);
    thumbRow->addStretch(1);
    column->addWidget(m_thumbBox);

    setBody(body);
    connect(m_list, &MessageListView::loadMoreRequested, this, &ChatScreen::loadMore);
    connect(m_list, &MessageListView::messageLongPressed, this, &ChatScreen::showMessageOptions);
    // The viewer gets this one address, not the other pictures of the chat.
    connect(m_list, &MessageListView::pictureTapped, this, [this](const QString& address) {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new ChatImageViewer(QStringList{address}, 0));
    });
    refreshInput();
    placeAds();
    followRoom();
}

QString ChatScreen::nonMemberText() const
{
    // isVisibleTo asks whether the line would show if the screen did, so the answer is right even
    // before the screen itself is shown.
    return m_nonMember->isVisibleTo(this) ? m_nonMember->text() : QString();
}

// The chat follows the stored room: its messages are read only while the
// user is the owner or a member, and stop the moment the user is removed.
void ChatScreen::followRoom()
{
    // Nothing is shown before the room is read.
    m_list->hide();
    m_inputArea->hide();
    const StudyRoomService service(m_uid, m_countryCode);
    // An error is only logged and leaves the screen as the last snapshot set it. If none has
    // arrived, the list and the input area stay hidden.
    m_roomListener = service.chatRoomRef(m_room.roomId)
                         .snapshots(
                             this, [this](const cloud::DocumentSnapshot& room) { onRoom(room); },
                             [](const cloud::Error& e) {
                                 velnor::logLine(QStringLiteral("Error loading the room: ") + e.text());
                             });
}

void ChatScreen::onRoom(const cloud::DocumentSnapshot& room)
{
    m_roomRead = true;
    const bool reader = StudyRoomService::mayRead(room, m_uid);
    // Compared before m_reader is overwritten. The messages are listened to again only when the
    // user goes from not reading to reading; another edit of the room, such as a new title, leaves
    // the running listener alone.
    const bool changed = reader != m_reader;
    m_reader = reader;
    m_list->setVisible(reader);
    m_inputArea->setVisible(reader);
    m_nonMember->setVisible(!reader);
    // Runs after m_reader is set, since the reply banner and the thumbnail depend on it.
    refreshInput();
    if (!reader) {
        // The messages go; what the user was writing stays for when the room
        // lets them in again.
        m_listener.remove();
        m_list->setMessages({});
        return;
    }
    if (changed)
        listen();
}

// Asks for one page of kPage + m_extra messages, so after two calls of loadMore the limit is 45.
// The new registration takes the place of the one in m_listener. m_extra is not reset when the
// user is removed, so a user let in again gets as many messages as before.
void ChatScreen::listen()
{
    if (!m_reader)
        return;
    const auto query = StudyRoomService(m_uid, m_countryCode).messagesQuery(m_room.roomId, kPage + m_extra);
    m_listener = query.snapshots(
        this, [this](const cloud::QuerySnapshot& page) { applyPage(page); },
        [](const cloud::Error& e) { velnor::logLine(QStringLiteral("Error loading messages: ") + e.text()); });
}

void ChatScreen::applyPage(const cloud::QuerySnapshot& page)
{
    if (!m_reader)
        return; // a page that was on its way when the user was removed
    QList<Message> messages;
    messages.reserve(page.size());
    for (const cloud::DocumentSnapshot& doc : page.docs()) {
        try {
            // Each document goes to the front, which turns the order of the query round: c, b, a
            // becomes a, b, c. A document that cannot be read is logged and left out, so that it
            // does not cost the rest of the page.
            messages.prepend(Message::fromMap(doc.id(), doc.data()));
        } catch (const std::exception& e) {
            velnor::logLine(QStringLiteral("Error reading message ") + doc.id() + QStringLiteral(": ")
                            + QString::fromUtf8(e.what()));
        }
    }
    // The page replaces the whole list rather than adding to it, so a changed or deleted message
    // needs no handling of its own.
    m_list->setMessages(messages);
}

// Widens the query instead of fetching a separate older page, so a single listener covers all the
// messages shown.
void ChatScreen::loadMore()
{
    m_extra += kPage;
    listen();
}

void ChatScreen::placeAds()
{
    // Called at construction, on resizing and when the side bar reports a picture. At a width of
    // 800 the column gets 200 once a picture shows and 0 before that; at 599 it is hidden, and the
    // banner slot shows in the "DZ" edition.
    const bool wide = width() >= 600;
    // Without a side-bar picture to show the column takes no room (it stays
    // shown, so that it still chooses its campaign).
    m_sideBarSlot->setVisible(wide);
    m_sideBarSlot->setFixedWidth(wide && m_sideBar && m_sideBar->isShowingAd() ? width() / 4 : 0);
    m_bannerSlot->setVisible(!wide && m_countryCode == QLatin1String("DZ"));
}

void ChatScreen::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, then the advertising slots are fitted to it.
    toolkit::Scaffold::resizeEvent(event);
    placeAds();
}

void ChatScreen::refreshInput()
{
    // The draft stays hidden while the room does not let the user in.
    m_replyBanner->setVisible(m_reader && m_repliedTo.has_value());
    if (m_repliedTo) {
        m_replyName->setText(QStringLiteral("Replying to: ") + m_repliedTo->sendername);
        QFont f = m_replyName->font();
        f.setBold(true);
        m_replyName->setFont(f);
        // Line breaks become spaces because eliding works on a single line. The change is made on
        // a copy, so the stored message keeps its breaks. The text is cut at 800 pixels in total,
        // and the label may wrap it.
        const QString flat = QString(m_repliedTo->content).replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_replyText->setText(QFontMetrics(m_replyText->font()).elidedText(flat, Qt::ElideRight, 2 * 400));
    }
    m_thumbBox->setVisible(m_reader && !m_picture.isEmpty());
    // With no picture the label keeps its old pixmap, which does not show because the box around
    // it is hidden.
    if (!m_picture.isEmpty())
        m_thumb->setPixmap(QPixmap(m_picture));
}

void ChatScreen::selectPicture(const QString& path)
{
    // A newly chosen picture replaces the earlier one, as a message carries at most one.
    m_picture = path;
    refreshInput();
}

QCoro::Task<> ChatScreen::selectImage()
{
    QPointer<ChatScreen> self(this);
    // The screen may be closed while the picker is open, hence the guard. Without a path the
    // picture chosen before stays.
    const std::optional<QString> path = co_await toolkit::imagePicker().pickImageFile(window());
    if (self && path)
        selectPicture(*path);
}

void ChatScreen::startReply(const Message& message)
{
    // Keeps a copy of the message, so the reply survives the list being replaced by a new page.
    // Starting another reply overwrites this one.
    m_repliedTo = message;
    refreshInput();
}

void ChatScreen::cancelReply()
{
    m_repliedTo.reset();
    refreshInput();
}

void ChatScreen::pressSend()
{
    // One send at a time: what it sends stays in the input until its outcome is
    // known, so a second press cannot send the same text twice.
    if (m_sending > 0 || !m_reader)
        return;
    // Trimming serves only the test for emptiness; the text goes out as typed. Spaces alone send
    // nothing, but with a picture they are sent along.
    const QString text = m_input->toPlainText();
    if (text.trimmed().isEmpty() && m_picture.isEmpty())
        return;
    velnor::spawn(sendMessageWithImage(text, m_picture, m_repliedTo));
}

// Locks the draft during a send. The input is made read-only rather than disabled, so its text can
// still be selected.
void ChatScreen::showSending(bool on)
{
    m_input->setReadOnly(on);
    m_send->setEnabled(!on);
    m_attach->setEnabled(!on);
}

// The parameters are taken by value because the coroutine goes on after pressSend has returned;
// references to its local text or to the members could go stale.
QCoro::Task<> ChatScreen::sendMessageWithImage(QString text, QString picture, std::optional<Message> repliedTo)
{
    QPointer<ChatScreen> self(this);
    // Raised before the first wait, so a second press finds it above zero and is turned away.
    ++m_sending;
    showSending(true);
    OutgoingMessage outgoing;
    outgoing.text = text;
    outgoing.picturePath = picture;
    outgoing.repliedTo = repliedTo;
    const StudyRoomService service(m_uid, m_countryCode);
    bool failed = false;
    try {
        co_await service.sendMessage(m_room, outgoing, m_senderName);
    } catch (const std::exception&) {
        // The failure is only noted and logged here. The handler touches no member, because
        // whether the screen still exists is tested just below, for both outcomes.
        failed = true;
        velnor::logLine(QStringLiteral("Error sending message: ") + velnor::currentExceptionText());
    }
    if (!self)
        co_return;
    // Done on failure as well; otherwise the input would stay locked and pressSend would refuse
    // further messages.
    --m_sending;
    showSending(false);
    if (failed) {
        // The text, the picture and the reply are still there to send again.
        roomSnack(this, QStringLiteral("Failed to send message"));
        co_return;
    }
    // Only a successful send reaches this point, and the whole draft is cleared: text, picture and
    // reply.
    m_input->clear();
    m_picture.clear();
    m_repliedTo.reset();
    refreshInput();
}

void ChatScreen::showMessageOptions(const Message& message)
{
    const SheetTexts t = sheetTexts(m_countryCode);
    auto* sheet = new RoomSheet(isArabicEdition(m_countryCode));
    sheet->setObjectName(QStringLiteral("messageOptionsSheet"));
    QPointer<RoomSheet> guard(sheet);
    // Wraps an entry's action so that the sheet closes before the action runs. The guard covers a
    // sheet that is already gone, in which case the action still runs. The actions hold their own
    // copy of the message, so they do not depend on the list.
    auto closeThen = [guard](std::function<void()> action) {
        return [guard, action] {
            if (guard)
                guard->close();
            action();
        };
    };
    sheet->rows()->addWidget(makeSheetEntry(QStringLiteral("replyEntry"), t.reply, this,
                                            closeThen([this, message] { startReply(message); })));
    // A message that holds only a picture has no text to copy, so it gets no such entry.
    if (!message.content.isEmpty())
        sheet->rows()->addWidget(makeSheetEntry(QStringLiteral("copyEntry"), t.copy, this,
                                                closeThen([this, message, t] {
                                                    QApplication::clipboard()->setText(message.content);
                                                    roomSnack(this, t.copied);
                                                })));
    sheet->rows()->addWidget(makeSheetEntry(QStringLiteral("reportEntry"), t.report, this,
                                            closeThen([this, message] { velnor::spawn(reportMessage(message)); })));
    // Offered for the user's own messages, and for every message when the user owns the room.
    if (message.senderUid == m_uid || m_isOwner)
        sheet->rows()->addWidget(makeSheetEntry(QStringLiteral("deleteEntry"), t.del, this,
                                                closeThen([this, message] { velnor::spawn(deleteMessage(message)); })));
    m_sheet = sheet;
    sheet->showOver(this);
}

QCoro::Task<> ChatScreen::reportMessage(Message message)
{
    // After the wait only this guarded pointer is used and no member, so the screen may be closed
    // in the meantime. The message is a copy for the same reason.
    QPointer<QWidget> page(this);
    const StudyRoomService service(m_uid, m_countryCode);
    try {
        co_await service.reportMessage(m_room.roomId, message);
        roomSnack(page, QStringLiteral("Message reported!"));
    } catch (const std::exception&) {
        roomSnack(page, QStringLiteral("Failed to report message: ") + velnor::currentExceptionText());
    }
}

QCoro::Task<> ChatScreen::deleteMessage(Message message)
{
    QPointer<QWidget> page(this);
    const StudyRoomService service(m_uid, m_countryCode);
    try {
        // Nothing is taken out of the list here; the message leaves it with the next page that
        // applyPage receives.
        co_await service.deleteMessage(m_room.roomId, message);
        roomSnack(page, QStringLiteral("Message deleted"));
    } catch (const std::exception&) {
        // The details go to the log and the user sees a fixed text, whereas reportMessage shows
        // the error itself.
        velnor::logLine(QStringLiteral("Error deleting message: ") + velnor::currentExceptionText());
        roomSnack(page, QStringLiteral("Failed to delete message"));
    }
}

void ChatScreen::navigateToJoinRequests()
{
    // Without a navigator around the screen nothing happens. m_room is the room as it was when the
    // chat opened, since onRoom does not update it.
    if (auto* nav = toolkit::Navigator::of(this))
        nav->push(new JoinRequestsScreen(m_room, m_countryCode));
}

void ChatScreen::navigateToMembersScreen()
{
    if (auto* nav = toolkit::Navigator::of(this))
        nav->push(new MembersScreen(m_room, m_countryCode));
}
