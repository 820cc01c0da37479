#pragma once
// The owner's list of pending join requests of a room (as the room was
// loaded), each with "Accept" and "Reject". A handled request leaves the list.
#include "cloud/core/value.h"
#include "models/study_room.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>

class QPushButton;
class QVBoxLayout;

// A user's document data; an empty map when it is missing or cannot be read
// (logged as "Error fetching user data: <error>").
QCoro::Task<cloud::ValueMap> getRoomUserData(QString uid);

class JoinRequestsScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    JoinRequestsScreen(StudyRoom room, QString countryCode, QWidget* parent = nullptr);

    QStringList pending() const { return m_pending; }
    // The row of a requester (nullptr once it has left the list).
    QWidget* row(const QString& uid) const { return m_rows.value(uid); }
    QPushButton* acceptButton(const QString& uid) const;
    QPushButton* rejectButton(const QString& uid) const;

private:
    void addRow(const QString& uid);
    QCoro::Task<> fillRow(QString uid);
    QCoro::Task<> handle(QString uid, bool accept);
    void setButtonsVisible(const QString& uid, bool visible);
    void removeRow(const QString& uid);

    StudyRoom m_room;
    QString m_countryCode;
    QStringList m_pending;
    QVBoxLayout* m_list;
    QHash<QString, QWidget*> m_rows;
};
