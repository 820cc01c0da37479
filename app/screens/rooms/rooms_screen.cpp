#include "screens/rooms/rooms_screen.h"

RoomsScreen::RoomsScreen(QString uid, QString countryCode, QString wilaya, QString username, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_wilaya(std::move(wilaya))
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("RoomsScreen"));
    const bool arabic = m_countryCode == QLatin1String("DZ") || m_countryCode == QLatin1String("MA");
    setTitle(arabic ? QStringLiteral("غرف الدراسة") : QStringLiteral("\u00A0Salles d'études\u00A0 "));
    setBody(new QWidget);
}
