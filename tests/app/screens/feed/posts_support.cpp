/*
 * Builds post and user documents in the shape the tests need, writes them to the store and reads
 * them back. Each store access goes through cloud::blockingWait, so a helper returns only once its
 * request has ended and a test can open a page on the data straight away. The fixture adds a
 * signed-in user on top of the app set-up, and the tests use that user's uid as an author or as
 * the one who saved a post.
 */
#include "posts_support.h"

#include "cloud/app.h"
#include "cloud/firestore/firestore.h"

namespace posts_test {

cloud::ValueMap postMap(const PostSpec& s)
{
    cloud::ValueMap m;
    m.insert(QStringLiteral("description"), s.description);
    m.insert(QStringLiteral("uid"), s.uid);
    m.insert(QStringLiteral("likes"), cloud::Value(s.likes));
    m.insert(QStringLiteral("save"), cloud::Value(s.save));
    // Derived from the uid, so "author-1" is stored with the name "name of author-1" and needs no
    // users document.
    m.insert(QStringLiteral("username"), QString(QStringLiteral("name of ") + s.uid));
    m.insert(QStringLiteral("postId"), s.id);
    m.insert(QStringLiteral("datePublished"), cloud::Value::fromDateTime(s.published));
    m.insert(QStringLiteral("photosUrl"), cloud::Value(s.photos));
    m.insert(QStringLiteral("pdfsUrl"), cloud::Value(s.pdfs));
    m.insert(QStringLiteral("material"), QStringLiteral("اختيار غير ممكن"));
    m.insert(QStringLiteral("type"), s.type);
    m.insert(QStringLiteral("reported"), false);
    m.insert(QStringLiteral("ads"), false);
    m.insert(QStringLiteral("seen"), 0);
    m.insert(QStringLiteral("country"), s.country);
    m.insert(QStringLiteral("year"), 12);
    m.insert(QStringLiteral("viewsUids"), cloud::ValueList{});
    m.insert(QStringLiteral("spec"), QString());
    m.insert(QStringLiteral("numComment"), 0);
    m.insert(QStringLiteral("profileImage"), QString());
    m.insert(QStringLiteral("materialTeacher"), QString());
    return m;
}

void storePost(const PostSpec& spec)
{
    // The spec's id is both the document name and the postId field, so specs that share an id
    // address the same document.
    cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("posts")).doc(spec.id).set(postMap(spec)));
}

cloud::ValueMap readDocument(const QString& path)
{
    return cloud::blockingWait(cloud::firestore()->doc(path).get()).data();
}

QList<cloud::ValueMap> storedPosts()
{
    QList<cloud::ValueMap> out;
    // The query asks for no order, so callers should not rely on a post's position in the list.
    const cloud::QuerySnapshot all = cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("posts")).get());
    for (const cloud::DocumentSnapshot& d : all.docs())
        out << d.data();
    return out;
}

bool documentExists(const QString& path)
{
    return cloud::blockingWait(cloud::firestore()->doc(path).get()).exists();
}

void storeUser(const QString& uid, const QString& country)
{
    cloud::ValueMap m;
    m.insert(QStringLiteral("uid"), uid);
    m.insert(QStringLiteral("country"), country);
    m.insert(QStringLiteral("followers"), cloud::ValueList{});
    m.insert(QStringLiteral("following"), cloud::ValueList{});
    cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("users")).doc(uid).set(m));
}

void PostsFixture::SetUp()
{
    // The app set-up has to come first, because signIn works on what it prepares.
    AppFixture::SetUp();
    viewer = signIn(QStringLiteral("viewer@example.com"), QStringLiteral("secret1"), true, QStringLiteral("MA"),
                    QStringLiteral("طالب ثانية باك"));
}

} // namespace posts_test
