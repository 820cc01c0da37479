#pragma once
// All posts of one author, newest first, kept up to date while the page is
// open. A failed live query leaves an empty list and a log line.
#include "cloud/firestore/listener.h"
#include "toolkit/scaffold.h"

class PostCardList;

class MyPostsPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    MyPostsPage(QString uid, QString country, QWidget* parent = nullptr);

    PostCardList* list() const { return m_list; }
    // Whether the first answer of the live query has arrived.
    bool hasFirstResult() const { return m_loaded; }

Q_SIGNALS:
    void postsChanged();

private:
    QString m_uid;
    QString m_country;
    bool m_loaded = false;
    PostCardList* m_list;
    QWidget* m_waiting;
    cloud::ListenerRegistration m_listener;
};
