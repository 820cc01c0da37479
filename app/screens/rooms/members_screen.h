#pragma once
// The owner's list of a room's members, each but the owner's own with a remove
// button. The list follows the room's document: a member accepted meanwhile
// gets a row; a removed member's row stays.
#include "cloud/firestore/listener.h"
#include "models/study_room.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>

class QPushButton;
class QVBoxLayout;

class MembersScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    MembersScreen(StudyRoom room, QString countryCode, QWidget* parent = nullptr);

    QWidget* row(const QString& uid) const { return m_rows.value(uid); }
    QPushButton* removeButton(const QString& uid) const;

private:
    // Adds a row for each of `uids` that has none yet.
    void showMembers(const QStringList& uids);
    QCoro::Task<> fillRow(QString uid);
    QCoro::Task<> removeMember(QString uid);

    StudyRoom m_room;
    QString m_countryCode;
    QString m_uid;
    QVBoxLayout* m_list;
    QHash<QString, QWidget*> m_rows;
    cloud::ListenerRegistration m_roomListener;
};
