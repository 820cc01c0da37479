#include "screens/rooms/rooms_screen.h"

#include "screens/rooms/search_screen.h"
#include "models/study_room.h"
#include "screens/rooms/study_rooms_list.h"
#include "toolkit/navigator.h"

#include <QToolButton>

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
    auto* search = new QToolButton(this);
    search->setObjectName(QStringLiteral("searchAction"));
    search->setText(QStringLiteral("🔍"));
    search->setAutoRaise(true);
    appBar()->addAction(search);
    connect(search, &QToolButton::clicked, this, [this] {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new SearchScreen(m_uid, m_countryCode));
    });
    m_list = new StudyRoomsList(m_uid, m_countryCode, m_wilaya, m_username);
    setBody(m_list);
}
