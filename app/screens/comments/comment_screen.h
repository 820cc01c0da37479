#pragma once
// The comments of one post.
// Placeholder until the comment thread is built: it shows its title only.
#include "toolkit/scaffold.h"

class CommentScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    CommentScreen(QString postId, QString countryCode, QWidget* parent = nullptr);

    QString postId() const { return m_postId; }

private:
    QString m_postId;
    QString m_countryCode;
};
