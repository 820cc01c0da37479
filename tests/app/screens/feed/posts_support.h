#pragma once
// Shared pieces of the post tests: post documents, the store, a signed-in viewer.
#include "app_fixture.h"

#include "cloud/core/value.h"
#include "widgets/delays.h"

#include <QDateTime>
#include <QStringList>

namespace posts_test {

struct PostSpec {
    QString id;
    QString uid = QStringLiteral("author-1");
    QString country = QStringLiteral("MA");
    QString description = QStringLiteral("text");
    QDateTime published = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    QStringList photos;
    QStringList pdfs;
    QStringList likes;
    QStringList save;
    QString type = QStringLiteral("طالب ثانية باك");
};

// A post map as the composers write it.
cloud::ValueMap postMap(const PostSpec& spec);
// Writes the post to posts/{id}.
void storePost(const PostSpec& spec);
// The document's fields, empty when it does not exist.
cloud::ValueMap readDocument(const QString& path);
bool documentExists(const QString& path);
// Every stored post's fields.
QList<cloud::ValueMap> storedPosts();
// A users document with empty follow lists.
void storeUser(const QString& uid, const QString& country = QStringLiteral("MA"));

class PostsFixture : public testing_support::AppFixture {
protected:
    void SetUp() override;
    QString viewer;   // the signed-in user
};

} // namespace posts_test
