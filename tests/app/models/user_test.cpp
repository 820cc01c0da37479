#include "models/user.h"

#include "temp_project.h"

#include "cloud/core/wait.h"

#include <gtest/gtest.h>

using cloud::Value;
using cloud::ValueMap;

namespace {

User sample()
{
    User u;
    u.teacher = true;
    u.email = "t@example.com";
    u.uid = "uid-1";
    u.photoUrl = "https://example.net/avatar.png";
    u.username = "Teacher";
    u.type = "استاذ";
    u.materialTeacher = "رياضيات";
    u.country = "DZ";
    u.year = 12;
    u.subscriptionType = "free";
    u.subscriptionType2 = "free";
    u.subscriptionExpiry = cloud::Timestamp::max();
    u.hasAds = true;
    u.wilaya = "16- الجزائر";
    u.phone = "0550000000";
    return u;
}

cloud::DocumentSnapshot stored(const ValueMap& data)
{
    testing_support::TempProject project;
    auto store = project.openStore();
    cloud::blockingWait(store->doc("users/uid-1").set(data));
    return cloud::blockingWait(store->doc("users/uid-1").get());
}

} // namespace

TEST(User, ToJsonHasTheTwentyThreeKeysInStoredOrder)
{
    const ValueMap m = sample().toJson();
    EXPECT_EQ(m.keys(), (QStringList{"credit", "teacher", "username", "uid", "email", "photoUrl", "bio", "followers",
                                     "following", "type", "studentspeciality", "materialTeacher", "country", "year",
                                     "verified", "hasAds", "subscriptionExpiry", "subscriptionType", "createdRooms",
                                     "joinedRooms", "subscriptionType2", "wilaya", "phone"}));
    EXPECT_EQ(m.value("credit"), Value(0));
    EXPECT_TRUE(m.value("credit").isInteger());
    EXPECT_TRUE(m.value("year").isInteger());
    EXPECT_EQ(m.value("subscriptionExpiry"), Value(cloud::Timestamp::max()));
    EXPECT_TRUE(m.value("followers").isList());
}

TEST(User, FromSnapReadsBackWhatToJsonWrote)
{
    const User u = User::fromSnap(stored(sample().toJson()));
    ValueMap expected = sample().toJson();
    expected.insert("subscriptionExpiry", cloud::Timestamp{cloud::Timestamp::kMaxSeconds, 999999000}); // stored to the microsecond
    EXPECT_TRUE(Value(u.toJson()) == Value(expected));
}

TEST(User, FromSnapIsStrictExceptThatCreditMayBeReal)
{
    struct Case {
        const char* name;
        std::function<void(ValueMap&)> change;
        const char* failure; // nullptr: accepted
    };
    const Case cases[] = {
        {"credit real after a purchase", [](ValueMap& m) { m.insert("credit", 1499.5); }, nullptr},
        {"credit as text", [](ValueMap& m) { m.insert("credit", "0"); }, "User: key \"credit\": expected number, found text"},
        {"credit missing", [](ValueMap& m) { m.remove("credit"); }, "User: key \"credit\" is missing"},
        {"phone missing", [](ValueMap& m) { m.remove("phone"); }, "User: key \"phone\" is missing"},
        {"wilaya missing", [](ValueMap& m) { m.remove("wilaya"); }, "User: key \"wilaya\" is missing"},
        {"year real", [](ValueMap& m) { m.insert("year", 12.0); }, "User: key \"year\": expected integer, found real"},
        {"teacher as text", [](ValueMap& m) { m.insert("teacher", "true"); }, "User: key \"teacher\": expected boolean"},
        {"username null", [](ValueMap& m) { m.insert("username", Value()); }, "User: key \"username\": expected text, found null"},
        {"expiry as text", [](ValueMap& m) { m.insert("subscriptionExpiry", "9999"); }, "expected timestamp"},
        {"rooms as a map", [](ValueMap& m) { m.insert("joinedRooms", ValueMap{}); }, "expected list"},
    };
    for (const Case& c : cases) {
        ValueMap m = sample().toJson();
        c.change(m);
        const auto snap = stored(m);
        if (!c.failure) {
            const User u = User::fromSnap(snap);
            EXPECT_TRUE(u.credit.isReal()) << c.name;
            EXPECT_EQ(u.credit.asDouble(), 1499.5);
            EXPECT_TRUE(u.toJson().value("credit").isReal()) << "written back as it was read";
            continue;
        }
        try {
            User::fromSnap(snap);
            ADD_FAILURE() << "accepted: " << c.name;
        } catch (const cloud::TypeError& e) {
            EXPECT_TRUE(std::string(e.what()).find(c.failure) != std::string::npos) << c.name << ": " << e.what();
        }
    }
}
