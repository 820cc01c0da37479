#include "screens/profile/profile_screen.h"

ProfileScreen::ProfileScreen(QString uid, QString country, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_country(std::move(country))
{
    setObjectName(QStringLiteral("ProfileScreen"));
    const bool arabic = m_country == QLatin1String("DZ") || m_country == QLatin1String("MA");
    setTitle(arabic ? QStringLiteral("الملف الشخصي") : QStringLiteral("Profile"));
    setBody(new QWidget);
}
