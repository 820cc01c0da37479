#pragma once
// The two room lists. StudyRoomsList: the rooms the user is a member of, with
// the create and discover buttons (the rooms page's body). StudyRoomsList2:
// the discover page, every room of the edition or only those with the user's
// pending request. Both load 7 rooms a page as the user scrolls to the end;
// a failed first page shows a message and a retry button. The user's own list
// follows the store: when a room is created, joined or left, it starts over.
#include "cloud/firestore/listener.h"
#include "screens/rooms/room_pager.h"
#include "toolkit/scaffold.h"

#include <QPointer>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class StudyRoomCard;

// The scrolling part both lists share: an optional first row, the cards, and
// the loading row that asks for the next page when it comes into view.
class RoomListView : public QWidget {
    Q_OBJECT
public:
    RoomListView(RoomPager* pager, QString uid, QString countryCode, QString senderName, bool dividers,
                 QWidget* parent = nullptr);
    void setHeader(QWidget* header);
    QList<StudyRoomCard*> cards() const;
    QWidget* loadingRow() const { return m_loadingRow; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Replaces the cards with the pager's rooms (after a new first page).
    void reset();
    // Adds the cards of rooms not shown yet; shows or hides the loading row.
    void sync();
    void checkLoadingRow();

private:
    RoomPager* m_pager;
    QString m_uid;
    QString m_countryCode;
    QString m_senderName;
    bool m_dividers;
    QScrollArea* m_scroll;
    QVBoxLayout* m_layout;
    QWidget* m_loadingRow;
    int m_shown = 0;
};

class StudyRoomsList : public QWidget {
    Q_OBJECT
public:
    StudyRoomsList(QString uid, QString countryCode, QString wilaya, QString username, QWidget* parent = nullptr);

    RoomPager* pager() const { return m_pager; }
    RoomListView* listView() const { return m_list; }
    // Which view shows: "loading", "failed", "empty" or "list".
    QString state() const;
    QPushButton* retryButton() const { return m_retry; }

private:
    void refresh();
    QWidget* makeButtons(bool emptyView);
    void followMembership();

    QString m_uid;
    QString m_countryCode;
    QString m_wilaya;
    QString m_username;
    RoomPager* m_pager;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_failed;
    QWidget* m_empty;
    RoomListView* m_list;
    QPushButton* m_retry;
    cloud::ListenerRegistration m_membership;
    std::optional<QStringList> m_memberOf;   // ids of the rooms the user is in, as last seen
};

class StudyRoomsList2 : public toolkit::Scaffold {
    Q_OBJECT
public:
    StudyRoomsList2(QString uid, QString countryCode, QWidget* parent = nullptr);

    RoomPager* pager() const { return m_pager; }
    RoomListView* listView() const { return m_list; }
    QComboBox* filter() const { return m_filter; }
    QString state() const;
    QPushButton* retryButton() const { return m_retry; }
    // The two labels of the edition; the second is the pending filter.
    static QStringList filterLabels(const QString& countryCode);

private:
    void refresh();

    QString m_uid;
    QString m_countryCode;
    RoomPager* m_pager;
    QComboBox* m_filter;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_failed;
    RoomListView* m_list;
    QPushButton* m_retry;
};

// Whether a filter text is the pending filter in any language.
bool isPendingFilter(const QString& label);
