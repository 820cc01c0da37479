#pragma once
// The posts the signed-in user saved, newest first, read once when the page
// opens.
#include "cloud/core/value.h"
#include "toolkit/scaffold.h"

class PostCardList;

class SavedPostScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit SavedPostScreen(QString country, QWidget* parent = nullptr);

    PostCardList* list() const { return m_list; }
    void fetchSavedPosts();

Q_SIGNALS:
    void postsLoaded();

private:
    QString m_country;
    PostCardList* m_list;
};
