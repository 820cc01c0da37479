#pragma once
// The owner's list of a room's members, each but the owner's own with a remove
// button. The list follows the room's document: a member accepted meanwhile
// gets a row; a removed member's row stays.
#include "cloud/firestore/listener.h"
#include "models/study_room.h"
#include "screens/rooms/user_rows_page.h"

class QPushButton;

class MembersScreen : public UserRowsPage {
    Q_OBJECT
public:
    MembersScreen(StudyRoom room, QString countryCode, QWidget* parent = nullptr);

    QPushButton* removeButton(const QString& uid) const;

protected:
    void fillUserRow(const QString& uid, QWidget* row, QHBoxLayout* layout, const cloud::ValueMap& data) override;

private:
    // Adds a row for each of `uids` that has none yet.
    void showMembers(const QStringList& uids);
    QCoro::Task<> removeMember(QString uid);

    StudyRoom m_room;
    QString m_countryCode;
    QString m_uid;
    cloud::ListenerRegistration m_roomListener;
};
