/*
 * Turns a stored account document into a User and back. Reading is strict: each field passes
 * through typed(), which fetches the value with required() and adds the key's name to any type
 * error. No defaults are filled in, so a document written without one of these keys can't be read
 * again.
 */
#include "models/user.h"

namespace {

// Only absence is caught here. A stored null is returned like any other value and left to the
// caller's reader.
const cloud::Value& required(const cloud::ValueMap& data, const char* key)
{
    const cloud::Value* v = data.find(QLatin1String(key));
    if (!v)
        throw cloud::TypeError(std::string("User: key \"") + key + "\" is missing");
    return *v;
}

template <typename F>
auto typed(const cloud::ValueMap& data, const char* key, F read)
{
    // Stays outside the try block: its error already names the key, and catching it would add the
    // prefix twice.
    const cloud::Value& v = required(data, key);
    try {
        return read(v);
    } catch (const cloud::TypeError& e) {
        throw cloud::TypeError(std::string("User: key \"") + key + "\": " + e.what());
    }
}

} // namespace

// fromSnap() demands every key, so a key renamed or removed here must change there too.
cloud::ValueMap User::toJson() const
{
    return {
        {QStringLiteral("credit"), credit},
        {QStringLiteral("teacher"), teacher},
        {QStringLiteral("username"), username},
        {QStringLiteral("uid"), uid},
        {QStringLiteral("email"), email},
        {QStringLiteral("photoUrl"), photoUrl},
        {QStringLiteral("bio"), bio},
        {QStringLiteral("followers"), followers},
        {QStringLiteral("following"), following},
        {QStringLiteral("type"), type},
        {QStringLiteral("studentspeciality"), studentspeciality},
        {QStringLiteral("materialTeacher"), materialTeacher},
        {QStringLiteral("country"), country},
        {QStringLiteral("year"), year},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("hasAds"), hasAds},
        {QStringLiteral("subscriptionExpiry"), subscriptionExpiry},
        {QStringLiteral("subscriptionType"), subscriptionType},
        {QStringLiteral("createdRooms"), createdRooms},
        {QStringLiteral("joinedRooms"), joinedRooms},
        {QStringLiteral("subscriptionType2"), subscriptionType2},
        {QStringLiteral("wilaya"), wilaya},
        {QStringLiteral("phone"), phone},
    };
}

// Fields are read in this order, so if both "teacher" and "credit" are missing, the error names
// "teacher". A failure throws before any User is returned.
User User::fromSnap(const cloud::DocumentSnapshot& snap)
{
    const cloud::ValueMap& d = snap.data();
    auto text = [&](const char* k) { return typed(d, k, [](const cloud::Value& v) { return v.asText(); }); };
    auto boolean = [&](const char* k) { return typed(d, k, [](const cloud::Value& v) { return v.asBool(); }); };
    auto list = [&](const char* k) { return typed(d, k, [](const cloud::Value& v) { return v.asList(); }); };

    User u;
    u.teacher = boolean("teacher");
    u.email = text("email");
    u.uid = text("uid");
    u.photoUrl = text("photoUrl");
    u.username = text("username");
    u.bio = text("bio");
    u.followers = list("followers");
    u.following = list("following");
    u.type = text("type");
    u.studentspeciality = text("studentspeciality");
    u.materialTeacher = text("materialTeacher");
    u.country = text("country");
    u.year = typed(d, "year", [](const cloud::Value& v) { return v.asInt(); });
    u.verified = boolean("verified");
    u.subscriptionType = text("subscriptionType");
    u.subscriptionType2 = text("subscriptionType2");
    u.subscriptionExpiry = typed(d, "subscriptionExpiry", [](const cloud::Value& v) { return v.asTimestamp(); });
    u.hasAds = boolean("hasAds");
    u.createdRooms = list("createdRooms");
    u.joinedRooms = list("joinedRooms");
    u.wilaya = text("wilaya");
    u.phone = text("phone");
    u.credit = typed(d, "credit", [](const cloud::Value& v) {
        // Called only for its type check; the result is dropped. Returning v itself keeps an
        // integer 0 an integer, so toJson() writes back the same kind of number.
        v.asDouble(); // an integer or a real
        return v;
    });
    return u;
}
