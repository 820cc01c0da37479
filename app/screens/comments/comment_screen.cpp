#include "screens/comments/comment_screen.h"

CommentScreen::CommentScreen(QString postId, QString countryCode, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_postId(std::move(postId))
    , m_countryCode(std::move(countryCode))
{
    setObjectName(QStringLiteral("CommentScreen"));
    if (m_countryCode == QLatin1String("DZ") || m_countryCode == QLatin1String("MA"))
        setTitle(QStringLiteral("تعليقات"));
    else if (m_countryCode == QLatin1String("FR"))
        setTitle(QStringLiteral("Commentaires"));
    else
        setTitle(QStringLiteral("Comments"));
    setBody(new QWidget);
}
