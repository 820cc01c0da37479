#pragma once
// The study-rooms page of one edition: the app bar with the room lookup, over
// the list of the user's rooms.
#include "toolkit/scaffold.h"

class StudyRoomsList;

class RoomsScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    RoomsScreen(QString uid, QString countryCode, QString wilaya, QString username, QWidget* parent = nullptr);

    StudyRoomsList* list() const { return m_list; }

private:
    QString m_uid;
    QString m_countryCode;
    QString m_wilaya;
    QString m_username;
    StudyRoomsList* m_list;
};
