#pragma once
// One post, looked up by its id (a comment or reply notification opens it).
// A post that no longer exists, or a failed read, leaves the page empty.
#include "cloud/core/value.h"
#include "toolkit/scaffold.h"

class PostCard;

class postcommentsscreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    postcommentsscreen(QString country, QString postId, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    const QList<cloud::ValueMap>& posts() const { return m_posts; }
    PostCard* card() const { return m_card; }

Q_SIGNALS:
    void loaded();

private:
    friend struct SinglePostLoad;
    void showPosts(QList<cloud::ValueMap> posts);

    QString m_country;
    QString m_postId;
    QList<cloud::ValueMap> m_posts;
    bool m_loaded = false;
    PostCard* m_card = nullptr;
};
