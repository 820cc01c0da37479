#include "screens/feed/feed_screen_ma.h"

FeedScreenMA::FeedScreenMA(QString countryCode, QString uid, QString username, QString userType,
                           qint64 year, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_countryCode(std::move(countryCode))
    , m_uid(std::move(uid))
    , m_username(std::move(username))
    , m_userType(std::move(userType))
    , m_year(year)
{
    setObjectName(QStringLiteral("FeedScreenMA"));
    setTitle(QStringLiteral("FeedScreenMA"));
    setBody(new QWidget);
}
