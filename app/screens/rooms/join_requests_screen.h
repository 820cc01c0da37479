#pragma once
// The owner's list of pending join requests of a room (as the room was
// loaded), each with "Accept" and "Reject". A handled request leaves the list.
#include "models/study_room.h"
#include "screens/rooms/user_rows_page.h"

class QPushButton;

// row(uid) is the row of a requester (nullptr once it has left the list).
class JoinRequestsScreen : public UserRowsPage {
    Q_OBJECT
public:
    JoinRequestsScreen(StudyRoom room, QString countryCode, QWidget* parent = nullptr);

    QStringList pending() const { return m_pending; }
    QPushButton* acceptButton(const QString& uid) const;
    QPushButton* rejectButton(const QString& uid) const;

protected:
    void fillUserRow(const QString& uid, QWidget* row, QHBoxLayout* layout, const cloud::ValueMap& data) override;

private:
    QCoro::Task<> handle(QString uid, bool accept);
    void setButtonsVisible(const QString& uid, bool visible);
    void removeRow(const QString& uid);

    StudyRoom m_room;
    QString m_countryCode;
    QStringList m_pending;
};
