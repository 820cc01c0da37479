#include "screens/rooms/search_screen.h"

SearchScreen2::SearchScreen2(QString uid, QString countryCode, QString roomNumber, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_roomNumber(std::move(roomNumber))
{
    setObjectName(QStringLiteral("SearchScreen2"));
    const bool arabic = m_countryCode == QLatin1String("DZ") || m_countryCode == QLatin1String("MA");
    setTitle(arabic ? QStringLiteral("غرف الدراسة") : QStringLiteral("Salle d'étude"));
    setBody(new QWidget);
}
