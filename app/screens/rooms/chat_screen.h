#pragma once
// The chat of one study room: the live page of the newest messages (15, and
// 15 more per "Load More"), text and picture messages, replies, and the
// long-press sheet (reply, copy, report, delete). The owner's menu opens the
// join requests and the members. The advertising containers go into the two
// slots named below.
#include "cloud/firestore/listener.h"
#include "models/room_message.h"
#include "models/study_room.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AdContainerSideBARWeb;
class MessageListView;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
#include "screens/rooms/room_widgets.h"

class ChatScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    ChatScreen(StudyRoom room, QString countryCode, QString senderName, QWidget* parent = nullptr);

    const StudyRoom& room() const { return m_room; }
    bool isOwner() const { return m_isOwner; }
    MessageListView* messageList() const { return m_list; }
    QPlainTextEdit* input() const { return m_input; }
    QToolButton* sendButton() const { return m_send; }
    QToolButton* menuButton() const { return m_menu; }
    // The owner's menu that the menu button opens (null for other members).
    QMenu* ownerMenu() const { return m_ownerMenu; }
    // Where the advertising side bar (wide windows) and banner (narrow "DZ") go.
    QWidget* sideBarSlot() const { return m_sideBarSlot; }
    QWidget* bannerSlot() const { return m_bannerSlot; }

    int extraMessageCount() const { return m_extra; }
    bool replying() const { return m_repliedTo.has_value(); }
    std::optional<Message> repliedTo() const { return m_repliedTo; }
    QString selectedPicture() const { return m_picture; }
    void selectPicture(const QString& path);
    void startReply(const Message& message);
    void cancelReply();
    // The send button: starts a send of what is typed and chosen (not awaited).
    // The input keeps it, read-only, until the send has succeeded (then it is
    // emptied) or failed (then it can be sent again); one send at a time.
    void pressSend();
    // The sheet of one message.
    void showMessageOptions(const Message& message);
    RoomSheet* optionsSheet() const { return m_sheet; }
    void loadMore();
    void navigateToJoinRequests();
    void navigateToMembersScreen();
    // Sends in flight (tests).
    int sending() const { return m_sending; }
    // Whether the stored room lets the user read its messages; until the room
    // is read, and for a user who is not (or no longer) a member, the chat
    // shows no message and says so.
    bool isReader() const { return m_reader; }
    bool roomRead() const { return m_roomRead; }
    QString nonMemberText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followRoom();
    void onRoom(const cloud::DocumentSnapshot& room);
    void listen();
    void applyPage(const cloud::QuerySnapshot& page);
    void refreshInput();
    void placeAds();
    void showSending(bool on);
    QCoro::Task<> sendMessageWithImage(QString text, QString picture, std::optional<Message> repliedTo);
    QCoro::Task<> selectImage();
    QCoro::Task<> reportMessage(Message message);
    QCoro::Task<> deleteMessage(Message message);

    StudyRoom m_room;
    QString m_countryCode;
    QString m_senderName;
    QString m_uid;
    bool m_isOwner;
    int m_extra = 0;
    std::optional<Message> m_repliedTo;
    QString m_picture;
    int m_sending = 0;
    cloud::ListenerRegistration m_listener;
    cloud::ListenerRegistration m_roomListener;
    bool m_reader = false;
    bool m_roomRead = false;

    MessageListView* m_list;
    QWidget* m_sideBarSlot;
    AdContainerSideBARWeb* m_sideBar = nullptr;
    QWidget* m_bannerSlot;
    QWidget* m_replyBanner;
    QLabel* m_replyName;
    QLabel* m_replyText;
    QPlainTextEdit* m_input;
    QToolButton* m_send;
    QToolButton* m_attach;
    QToolButton* m_menu = nullptr;
    QMenu* m_ownerMenu = nullptr;
    QWidget* m_thumbBox;
    QLabel* m_thumb;
    QLabel* m_nonMember;
    QWidget* m_inputArea;
    QPointer<RoomSheet> m_sheet;
};
