#include "models/post.h"

#include <gtest/gtest.h>

TEST(Post, ToJsonHasTheTwentyOneKeysInStoredOrder)
{
    Post p;
    p.description = "نص";
    p.uid = "u1";
    p.username = "name";
    p.postId = "6c84fb90-12c4-11e1-840d-7b25c5ee775a";
    p.datePublished = cloud::Timestamp{1700000000, 123456000};
    p.photosUrl = QStringList{"a.jpg", "b.jpg"};
    p.country = "DZ";
    p.year = 12;
    const cloud::ValueMap m = p.toJson();
    EXPECT_EQ(m.keys(), (QStringList{"description", "uid", "likes", "save", "username", "postId", "datePublished",
                                     "photosUrl", "pdfsUrl", "material", "type", "reported", "ads", "seen", "country",
                                     "year", "viewsUids", "spec", "numComment", "profileImage", "materialTeacher"}));
    EXPECT_EQ(m.value("datePublished"), cloud::Value(cloud::Timestamp{1700000000, 123456000}));
    EXPECT_TRUE(m.value("seen").isInteger());
    EXPECT_TRUE(m.value("numComment").isInteger());
    EXPECT_TRUE(m.value("year").isInteger());
    EXPECT_EQ(m.value("reported"), cloud::Value(false));
    EXPECT_EQ(m.value("photosUrl"), cloud::Value(QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(m.value("pdfsUrl"), cloud::Value(cloud::ValueList{}));
}
