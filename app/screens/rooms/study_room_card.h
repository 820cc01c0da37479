#pragma once
// One study room in the lists and the lookup: avatar, title and a line of
// detail (the last message for members, else the description). A tap opens
// the chat for members and the owner, else the information sheet with the
// join / cancel button; a long press (or a right click) opens the action
// sheet: delete (owner), exit and notifications (members), copy the number.
// The card's values are taken once from the room it was given.
#include "cloud/firestore/listener.h"
#include "models/study_room.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class ElidedLabel;
class QAbstractButton;
class QLabel;
#include "screens/rooms/room_widgets.h"

class StudyRoomCard : public QWidget {
    Q_OBJECT
public:
    StudyRoomCard(StudyRoom room, QString uid, QString countryCode, QWidget* parent = nullptr);

    // The name the chat sends under (the signed-in user's name by default).
    void setSenderName(const QString& name) { m_senderName = name; }

    const StudyRoom& room() const { return m_room; }
    bool isOwner() const { return m_isOwner; }
    bool isCurrentUserMember() const { return m_isCurrentUserMember; }
    bool hasJoinRequest() const { return m_hasJoinRequest; }
    bool notifyActive() const { return m_notifyActive; }
    QString lastMessageContent() const { return m_lastMessageContent; }
    QString formattedDate() const { return m_formattedDate; }
    QString detailText() const;

    // "h:mm a" under a day, "d MMM" under 365 days, else "dd.MM.yyyy" (English).
    static QString formatDateTime(const QDateTime& time, const QDateTime& now);

    // What a tap and a long press do.
    void open();
    void openActionSheet();
    RoomSheet* sheet() const { return m_sheet; }

    // The actions (each reports its outcome as a one-line message).
    QCoro::Task<> joinRoom();
    QCoro::Task<> cancelJoinRequest();
    QCoro::Task<> leaveRoom();           // after the confirmation
    QCoro::Task<> deleteRoom();          // after the confirmation
    QCoro::Task<> setNotifications(bool on);
    void copyRoomId();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showRoomInfo();
    void refreshJoinButton();
    // Membership follows the stored room: a member removed (or a user
    // accepted) since the list was loaded gets the state the room holds now.
    void onStoredRoom(const cloud::DocumentSnapshot& room);
    void refreshDetail();
    QCoro::Task<> confirmLeave();
    QCoro::Task<> confirmDelete();

    StudyRoom m_room;
    QString m_uid;
    QString m_countryCode;
    QString m_senderName;
    bool m_isOwner;
    bool m_isCurrentUserMember;
    bool m_hasJoinRequest;
    bool m_notifyActive;
    QString m_lastMessageContent;
    QDateTime m_lastMessageTime;
    QString m_formattedDate;

    ElidedLabel* m_title;
    ElidedLabel* m_detail;
    QLabel* m_date;
    QTimer m_pressTimer;
    bool m_longPressed = false;
    QPointer<RoomSheet> m_sheet;
    QPointer<QAbstractButton> m_joinButton;
    cloud::ListenerRegistration m_roomListener;
};
