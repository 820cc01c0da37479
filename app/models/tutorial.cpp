/*
 * Converts course documents between cloud value maps and typed records, and holds the plan rules
 * for labels, fee keys and fee percentages. Reading goes through small typed readers built on
 * present(), which treats a null like a missing key; a value of the wrong kind ends in bad().
 * Nested lists go through records() when read and toList() when written, using each entry type's
 * own fromMap and toMap. Nothing here catches a TypeError, so one bad entry makes the whole course
 * fail to read. Each key is spelled out once for reading and once for writing, and both spellings
 * must stay equal.
 */
#include "models/tutorial.h"

#include <string>

namespace {

// Being noreturn, it lets the readers go straight on to use the value after their check. A text
// under "price" gives: Tutorial: key "price" should be a number, not ..., ending with the type
// name of the value found.
[[noreturn]] void bad(const char* record, const QString& key, const char* expected, const cloud::Value& v)
{
    throw cloud::TypeError(std::string(record) + ": key \"" + key.toStdString() + "\" should be " + expected
                           + ", not " + v.typeName());
}

// The value of a key, or nullptr when it is missing or null.
const cloud::Value* present(const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = map.find(key);
    return (v && !v->isNull()) ? v : nullptr;
}

// A missing or null key gives an empty text, but a number is not converted to text: it throws.
QString text(const char* record, const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = present(map, key);
    if (!v)
        return QString();
    if (!v->isText())
        bad(record, key, "a text", *v);
    return v->asText();
}

// Since present() hides nulls, a stored null is reported as missing too. An empty text is
// accepted.
QString requiredText(const char* record, const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = present(map, key);
    if (!v)
        throw cloud::TypeError(std::string(record) + ": key \"" + key.toStdString() + "\" is missing");
    if (!v->isText())
        bad(record, key, "a text", *v);
    return v->asText();
}

// There is no default time to fall back on, and a date stored as text is refused, not parsed.
cloud::Timestamp requiredTime(const char* record, const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = present(map, key);
    if (!v)
        throw cloud::TypeError(std::string(record) + ": key \"" + key.toStdString() + "\" is missing");
    if (!v->isTimestamp())
        bad(record, key, "a timestamp", *v);
    return v->asTimestamp();
}

// A stored integer 5 and a stored real 5.0 both read as 5. The record name is fixed to "Tutorial"
// from here to records(), so these readers suit only the course's own keys; elsewhere their errors
// would name the wrong record.
double real(const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = present(map, key);
    if (!v)
        return 0;
    if (!v->isNumber())
        bad("Tutorial", key, "a number", *v);
    return v->asDouble();
}

// A stored real throws instead of being rounded, so counts must be written as integers.
qint64 whole(const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = present(map, key);
    if (!v)
        return 0;
    if (!v->isInteger())
        bad("Tutorial", key, "a whole number", *v);
    return v->asInt();
}

bool boolean(const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = present(map, key);
    if (!v)
        return false;
    if (!v->isBool())
        bad("Tutorial", key, "a boolean", *v);
    return v->asBool();
}

// Returns a pointer to the list held in the map, not a copy, so the map must outlive its use.
// nullptr means missing or null; a stored empty list gives a valid pointer.
const cloud::ValueList* list(const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = present(map, key);
    if (!v)
        return nullptr;
    if (!v->isList())
        bad("Tutorial", key, "a list", *v);
    return &v->asList();
}

// One item of another kind rejects the whole list. The error names the list's key and the item's
// type, not its position.
QStringList texts(const cloud::ValueMap& map, const QString& key)
{
    QStringList out;
    if (const cloud::ValueList* items = list(map, key)) {
        for (const cloud::Value& item : *items) {
            if (!item.isText())
                bad("Tutorial", key, "a list of texts", item);
            out << item.asText();
        }
    }
    return out;
}

// T must have a static fromMap. Stored order is kept, and a missing key gives an empty list. An
// error inside an entry carries that entry's record name, such as "Member", instead of "Tutorial".
template <typename T>
QList<T> records(const cloud::ValueMap& map, const QString& key)
{
    QList<T> out;
    if (const cloud::ValueList* items = list(map, key)) {
        for (const cloud::Value& item : *items) {
            if (!item.isMap())
                bad("Tutorial", key, "a list of maps", item);
            out << T::fromMap(item.asMap());
        }
    }
    return out;
}

// An empty list is written as an empty list, never as null, which keeps the two states of
// liveLessons apart.
template <typename T>
cloud::Value toList(const QList<T>& items)
{
    cloud::ValueList out;
    for (const T& item : items)
        out << cloud::Value(item.toMap());
    return out;
}

} // namespace

// The values fill the struct by position. Both are texts, so swapping them, or reordering the
// fields in the header, would still compile and exchange name and link.
Lesson Lesson::fromMap(const cloud::ValueMap& m)
{
    return {requiredText("Lesson", m, QStringLiteral("name")), requiredText("Lesson", m, QStringLiteral("link"))};
}

cloud::ValueMap Lesson::toMap() const { return {{QStringLiteral("name"), name}, {QStringLiteral("link"), link}}; }

TutorialFile TutorialFile::fromMap(const cloud::ValueMap& m)
{
    return {requiredText("TutorialFile", m, QStringLiteral("name")),
            requiredText("TutorialFile", m, QStringLiteral("link"))};
}

cloud::ValueMap TutorialFile::toMap() const { return {{QStringLiteral("name"), name}, {QStringLiteral("link"), link}}; }

// The uid may be absent and then reads as empty, but an entry lacking either time makes the whole
// course unreadable.
Member Member::fromMap(const cloud::ValueMap& m)
{
    return {text("Member", m, QStringLiteral("uid")), requiredTime("Member", m, QStringLiteral("dateJoined")),
            requiredTime("Member", m, QStringLiteral("dateLastEntered"))};
}

cloud::ValueMap Member::toMap() const
{
    return {{QStringLiteral("uid"), uid},
            {QStringLiteral("dateJoined"), dateJoined},
            {QStringLiteral("dateLastEntered"), dateLastEntered}};
}

FeedBACK FeedBACK::fromMap(const cloud::ValueMap& m)
{
    return {text("FeedBACK", m, QStringLiteral("uid")), text("FeedBACK", m, QStringLiteral("comment")),
            requiredTime("FeedBACK", m, QStringLiteral("date"))};
}

cloud::ValueMap FeedBACK::toMap() const
{
    return {{QStringLiteral("uid"), uid}, {QStringLiteral("comment"), comment}, {QStringLiteral("date"), date}};
}

// No key is required, so an empty map gives an entry with three empty texts. dateTime is not
// checked here; a malformed one passes through.
LiveLesson LiveLesson::fromMap(const cloud::ValueMap& m)
{
    return {text("LiveLesson", m, QStringLiteral("title")), text("LiveLesson", m, QStringLiteral("dateTime")),
            text("LiveLesson", m, QStringLiteral("meetLink"))};
}

cloud::ValueMap LiveLesson::toMap() const
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("dateTime"), dateTime},
            {QStringLiteral("meetLink"), meetLink}};
}

namespace course_plan {

// These literals must equal the ones in label(). An extra space or another spelling of the same
// word, such as an added hamza, yields Unknown.
CoursePlan fromLabel(const QString& type)
{
    if (type == QStringLiteral("النظام العادي"))
        return CoursePlan::Normal;
    if (type == QStringLiteral("نظام الاولوية"))
        return CoursePlan::Priority;
    if (type == QStringLiteral("نظام الامتياز"))
        return CoursePlan::Excellence;
    return CoursePlan::Unknown;
}

QString label(CoursePlan plan)
{
    // Without a default branch, the compiler can warn when a new plan is added but not handled
    // here.
    switch (plan) {
    case CoursePlan::Normal:
        return QStringLiteral("النظام العادي");
    case CoursePlan::Priority:
        return QStringLiteral("نظام الاولوية");
    case CoursePlan::Excellence:
        return QStringLiteral("نظام الامتياز");
    case CoursePlan::Unknown:
        break;
    }
    return QString();
}

// The key for Excellence is "superiorfees", so keys can't be derived from the enumerator names.
QString feeKey(CoursePlan plan)
{
    switch (plan) {
    case CoursePlan::Normal:
        return QStringLiteral("normalfees");
    case CoursePlan::Priority:
        return QStringLiteral("priorityfees");
    case CoursePlan::Excellence:
        return QStringLiteral("superiorfees");
    case CoursePlan::Unknown:
        break;
    }
    return QString();
}

// The result is a percentage, as the share functions expect. An unrecognised type is charged like
// Normal, at 5.
double defaultFee(CoursePlan plan)
{
    switch (plan) {
    case CoursePlan::Priority:
        return 40;
    case CoursePlan::Excellence:
        return 70;
    case CoursePlan::Normal:
    case CoursePlan::Unknown:
        break;
    }
    return 5;
}

// The fee counts in hundredths of the price: a price of 2000 at fee 40 gives 2000 * 40 / 100 =
// 800. Passing 0.4 would give 8.
double platformShare(double price, double fee) { return price * fee / 100; }
// What remains after the platform's part: 2000 - 800 = 1200 at fee 40. Both functions must keep
// the same formula for the shares to add up to the price. A fee above 100 makes this negative.
double teacherShare(double price, double fee) { return price - price * fee / 100; }

} // namespace course_plan

Tutorial Tutorial::fromMap(const cloud::ValueMap& m)
{
    Tutorial t;
    t.impressions = whole(m, QStringLiteral("impressions"));
    t.active = boolean(m, QStringLiteral("active"));
    // Looks the key up directly because present() can't tell null from missing. A stored null
    // stays null, a missing key becomes false, and anything else must be a boolean.
    if (const cloud::Value* v = m.find(QStringLiteral("accepted")); v && v->isNull())
        t.accepted = std::nullopt;
    else
        t.accepted = boolean(m, QStringLiteral("accepted"));
    t.notes = text("Tutorial", m, QStringLiteral("notes"));
    t.links = texts(m, QStringLiteral("links"));
    t.type = text("Tutorial", m, QStringLiteral("type"));
    t.pourecentage = real(m, QStringLiteral("pourecentage"));
    t.platformShare = real(m, QStringLiteral("platformShare"));
    t.teacherShare = real(m, QStringLiteral("teacherShare"));
    // The same three-way reading: null gives no value, while a missing key gives an empty text,
    // which toMap() writes back as a text and not as null.
    if (const cloud::Value* v = m.find(QStringLiteral("introVideo")); v && v->isNull())
        t.introVideo = std::nullopt;
    else
        t.introVideo = text("Tutorial", m, QStringLiteral("introVideo"));
    t.teacherprofit = real(m, QStringLiteral("teacherprofit"));
    t.specialities = text("Tutorial", m, QStringLiteral("specialities"));
    t.budget = real(m, QStringLiteral("budget"));
    t.tutorialID = text("Tutorial", m, QStringLiteral("tutorialID"));
    t.creatorUid = text("Tutorial", m, QStringLiteral("creatorUid"));
    t.name = text("Tutorial", m, QStringLiteral("name"));
    t.numberOfRatings = whole(m, QStringLiteral("numberOfRatings"));
    t.module = text("Tutorial", m, QStringLiteral("module"));
    t.teacher = text("Tutorial", m, QStringLiteral("teacher"));
    t.rating = real(m, QStringLiteral("rating"));
    t.description = text("Tutorial", m, QStringLiteral("description"));
    t.price = real(m, QStringLiteral("price"));
    t.photoUrls = texts(m, QStringLiteral("photoUrls"));
    t.fakediscount = real(m, QStringLiteral("fakediscount"));
    t.discount = real(m, QStringLiteral("discount"));
    t.lessons = records<Lesson>(m, QStringLiteral("lessons"));
    t.files = records<TutorialFile>(m, QStringLiteral("files"));
    t.members = records<Member>(m, QStringLiteral("members"));
    t.feedback = records<FeedBACK>(m, QStringLiteral("feedback"));
    // A missing key gives an empty list, whereas null stays null.
    if (const cloud::Value* v = m.find(QStringLiteral("liveLessons")); v && v->isNull())
        t.liveLessons = std::nullopt;
    else
        t.liveLessons = records<LiveLesson>(m, QStringLiteral("liveLessons"));
    return t;
}

// Writes every key, so a course read with missing keys gains their defaults when written back.
// Keys that fromMap() doesn't read are not carried along, so replacing a stored document with this
// map would drop them.
cloud::ValueMap Tutorial::toMap() const
{
    return cloud::ValueMap{
        {QStringLiteral("impressions"), impressions},
        {QStringLiteral("active"), active},
        {QStringLiteral("accepted"), accepted ? cloud::Value(*accepted) : cloud::Value(nullptr)},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("links"), cloud::Value(links)},
        {QStringLiteral("type"), type},
        {QStringLiteral("pourecentage"), double(pourecentage)},
        {QStringLiteral("platformShare"), double(platformShare)},
        {QStringLiteral("teacherShare"), double(teacherShare)},
        {QStringLiteral("introVideo"), introVideo ? cloud::Value(*introVideo) : cloud::Value(nullptr)},
        {QStringLiteral("teacherprofit"), double(teacherprofit)},
        {QStringLiteral("specialities"), specialities},
        {QStringLiteral("budget"), double(budget)},
        {QStringLiteral("tutorialID"), tutorialID},
        {QStringLiteral("creatorUid"), creatorUid},
        {QStringLiteral("name"), name},
        {QStringLiteral("numberOfRatings"), numberOfRatings},
        {QStringLiteral("module"), module},
        {QStringLiteral("teacher"), teacher},
        {QStringLiteral("rating"), double(rating)},
        {QStringLiteral("description"), description},
        {QStringLiteral("price"), double(price)},
        {QStringLiteral("photoUrls"), cloud::Value(photoUrls)},
        {QStringLiteral("fakediscount"), double(fakediscount)},
        {QStringLiteral("discount"), double(discount)},
        {QStringLiteral("lessons"), toList(lessons)},
        {QStringLiteral("files"), toList(files)},
        {QStringLiteral("members"), toList(members)},
        {QStringLiteral("feedback"), toList(feedback)},
        {QStringLiteral("liveLessons"), liveLessons ? toList(*liveLessons) : cloud::Value(nullptr)},
    };
}

// The comparison is exact, including letter case. A member stored without a uid has an empty one
// here, so an empty argument matches it.
bool Tutorial::hasMember(const QString& uid) const
{
    for (const Member& m : members) {
        if (m.uid == uid)
            return true;
    }
    return false;
}

// More lenient than fromMap() followed by hasMember(): entries that are not maps, or whose uid is
// missing or not a text, are skipped without throwing, and an entry lacking its dates still
// counts.
bool membersInclude(const cloud::Value& members, const QString& uid)
{
    for (const cloud::Value& entry : members.toList()) {
        if (entry.isMap()) {
            const cloud::Value* u = entry.asMap().find(QStringLiteral("uid"));
            if (u && u->isText() && u->asText() == uid)
                return true;
        }
    }
    return false;
}
