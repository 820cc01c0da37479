#include "screens/profile/post_screen.h"

postcommentsscreen::postcommentsscreen(QString country, QString postId, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_country(std::move(country))
    , m_postId(std::move(postId))
{
    setObjectName(QStringLiteral("postcommentsscreen"));
    setTitle(QStringLiteral("Post"));
    setBody(new QWidget);
}
