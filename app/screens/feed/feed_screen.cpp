#include "screens/feed/feed_screen.h"

FeedScreen::FeedScreen(QString countryCode, QString uid, QString username, QString userType,
                       QString speciality, QString photoUrl, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_countryCode(std::move(countryCode))
    , m_uid(std::move(uid))
    , m_username(std::move(username))
    , m_userType(std::move(userType))
    , m_speciality(std::move(speciality))
    , m_photoUrl(std::move(photoUrl))
{
    setObjectName(QStringLiteral("FeedScreen"));
    setTitle(QStringLiteral("FeedScreen"));
    setBody(new QWidget);
}
