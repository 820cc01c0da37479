/*
 * Builds the study-rooms page by filling a Scaffold: the country code decides title and reading
 * direction, the app bar gets the lookup button, and a StudyRoomsList, given the same user and
 * edition values, becomes the body and does the loading.
 */
#include "screens/rooms/rooms_screen.h"

#include "screens/rooms/search_screen.h"
#include "models/study_room.h"
#include "screens/rooms/study_rooms_list.h"

RoomsScreen::RoomsScreen(QString uid, QString countryCode, QString wilaya, QString username, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_wilaya(std::move(wilaya))
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("RoomsScreen"));
    setTitle(isArabicEdition(m_countryCode) ? QStringLiteral("غرف الدراسة") : QStringLiteral("\u00A0Salles d'études\u00A0 "));
    setRightToLeft(isArabicEdition(m_countryCode));
    addRoomSearchAction(this, m_uid, m_countryCode);
    m_list = new StudyRoomsList(m_uid, m_countryCode, m_wilaya, m_username);
    setBody(m_list);
}
