/*
 * Copies the signed-in user's document and two lists of promoted courses from the cloud store into
 * the shared session() object. Both profile readers go through currentUserDoc(), which records the
 * uid before any field is read. They differ in how they treat a missing key: one substitutes an
 * empty value, the other stops. The course lists are collected page by page in local variables and
 * handed to the session afterwards. prepareAccountSession() fills those lists first and then
 * drives the advertising manager, which it also obtains from the session.
 */
#include "resources/session_data.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/ad_manager.h"
#include "utils/session.h"

#include <optional>

namespace {

// Converts element by element, and asText() throws on an element of another kind, so one bad entry
// fails the whole list instead of being skipped.
QStringList textList(const cloud::Value& v)
{
    QStringList list;
    for (const cloud::Value& e : v.asList())
        list.append(e.asText());
    return list;
}

// The value under key, or nullptr when it is missing or null.
const cloud::Value* presentValue(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = data.find(key);
    return (v && !v->isNull()) ? v : nullptr;
}

// An absent or null key gives a null QString, while a value of another kind still makes asText()
// throw. Callers that drop the result therefore still have the field's kind checked.
QString textOr(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = presentValue(data, key);
    return v ? v->asText() : QString();
}

// Missing and null both become an empty list, so a caller cannot tell them from a list stored
// empty.
QStringList listOr(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = presentValue(data, key);
    return v ? textList(*v) : QStringList();
}

// Returns nothing: the flag is only converted, not kept, and a missing or null flag is passed
// over.
void boolOr(const cloud::ValueMap& data, const QString& key)
{
    if (const cloud::Value* v = presentValue(data, key))
        (void)v->asBool();
}

// The strict reading: the key must be present and of the given kind.
const cloud::Value& requiredOfType(const cloud::ValueMap& data, const QString& key, cloud::Value::Type type)
{
    // Uses find() directly and not presentValue(), so that a stored null reaches the type
    // comparison and is reported by its own type name, not as missing.
    const cloud::Value* v = data.find(key);
    // For an absent "year" the message begins "'year' is missing, not", followed by the name of
    // the wanted type.
    if (!v || v->type() != type)
        throw cloud::TypeError(QStringLiteral("'%1' is %2, not %3")
                                   .arg(key, v ? QString::fromLatin1(v->typeName()) : QStringLiteral("missing"),
                                        QString::fromLatin1(cloud::Value::typeName(type)))
                                   .toStdString());
    // The reference points into data, so it may be used only while that map is alive.
    return *v;
}

// A course without a members list, or with a value of another kind there, counts as having no
// members. Entries that are not maps are passed over, so malformed membership data does not end
// the search for promoted courses.
bool isMember(const cloud::ValueMap& course, const QString& uid)
{
    const cloud::Value* members = course.find(QStringLiteral("members"));
    if (!members || !members->isList())
        return false;
    for (const cloud::Value& m : members->asList())
        if (m.isMap() && m.asMap().value(QStringLiteral("uid")).toString() == uid)
            return true;
    return false;
}

// Appends to *list up to target courses of one plan that uid has not joined. The list belongs to
// the caller and must outlive the task, which holds because the caller awaits it. Courses are
// appended as they are found, so after a failed read the caller still has those from earlier
// pages.
QCoro::Task<> fillPromoted(QString plan, int target, QList<cloud::ValueMap>* list, QString uid)
{
    auto tutorials = cloud::firestore()->collection(QStringLiteral("tutorials"));
    std::optional<cloud::DocumentSnapshot> last;
    // Courses the user already belongs to are dropped after the read, so one page may not be
    // enough. With target 5, a first page of 5 holding 2 joined courses leaves 3 in the list, and
    // the next query asks for 2 more.
    while (list->size() < target) {
        cloud::Query query = tutorials.where(QStringLiteral("type"), QStringLiteral("=="), plan)
                                 .where(QStringLiteral("accepted"), QStringLiteral("=="), true)
                                 .where(QStringLiteral("active"), QStringLiteral("=="), true)
                                 .orderBy(QStringLiteral("impressions"))
                                 .limit(target - list->size());
        // Continues behind the last document read. Without it the same page would come back,
        // adding duplicates or, if every course on it was joined, looping forever.
        if (last)
            query = query.startAfter(*last);
        const cloud::QuerySnapshot page = co_await query.get();
        // An empty page means the plan has no further courses, so the list may end up shorter than
        // target. It also guarantees that last() below has an element to return.
        if (page.isEmpty())
            break;
        for (const cloud::DocumentSnapshot& doc : page.docs())
            if (!isMember(doc.data(), uid))
                list->append(doc.data());
        // Taken from the page and not from the list, so the cursor also moves past courses that
        // were filtered out.
        last = page.docs().last();
    }
}

// Gives the ids in list order for the log, for example "[a1, b2]", and "[]" for an empty list.
QString describe(const QList<cloud::ValueMap>& list)
{
    QStringList parts;
    for (const cloud::ValueMap& m : list)
        parts.append(m.value(QStringLiteral("tutorialID")).toString());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QCoro::Task<cloud::DocumentSnapshot> currentUserDoc()
{
    const auto user = cloud::auth()->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    const QString uid = user->uid;
    // Set before the read is awaited, so the session holds the uid even when the document is
    // missing or the read fails.
    session().setUid(uid);
    cloud::DocumentSnapshot snap = co_await cloud::firestore()->doc(QStringLiteral("users/") + uid).get();
    co_return snap;
}

QCoro::Task<> fetchUserDATA()
{
    try {
        // Checked here so that a signed-out start gives a plain log line; currentUserDoc() would
        // throw for the same condition.
        if (!cloud::auth()->currentUser()) {
            velnor::logLine(QStringLiteral("No user is currently signed in."));
            co_return;
        }
        const cloud::DocumentSnapshot snap = co_await currentUserDoc();
        if (!snap.exists()) {
            velnor::logLine(QStringLiteral("User document does not exist."));
            co_return;
        }
        const cloud::ValueMap& d = snap.data();
        // The fields are read in order inside one try block. A value of the wrong kind throws,
        // which leaves the session fields above it updated and those below it unchanged.
        session().setUsername(textOr(d, QStringLiteral("username")));
        // The result is dropped because the session does not receive this field. The call still
        // matters: a bio that is not text ends the reading here.
        textOr(d, QStringLiteral("bio"));
        session().setCountry(textOr(d, QStringLiteral("country")));
        listOr(d, QStringLiteral("createdRooms"));
        textOr(d, QStringLiteral("email"));
        session().setFollowers(listOr(d, QStringLiteral("followers")));
        session().setFollowing(listOr(d, QStringLiteral("following")));
        boolOr(d, QStringLiteral("hasAds"));
        listOr(d, QStringLiteral("joinedRooms"));
        session().setMaterialTeacher(textOr(d, QStringLiteral("materialTeacher")));
        session().setPhotoUrl(textOr(d, QStringLiteral("photoUrl")));
        session().setSpeciality(textOr(d, QStringLiteral("studentspeciality")));
        textOr(d, QStringLiteral("subscriptionType"));
        textOr(d, QStringLiteral("subscriptionType2"));
        boolOr(d, QStringLiteral("teacher"));
        session().setType(textOr(d, QStringLiteral("type")));
        textOr(d, QStringLiteral("uid"));
        boolOr(d, QStringLiteral("verified"));
        session().setWilaya(textOr(d, QStringLiteral("wilaya")));
        textOr(d, QStringLiteral("token"));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching user data: ") + velnor::currentExceptionText());
    }
}

QCoro::Task<> fetchUserDATAStrict(QString failureLine)
{
    // Stands outside the try block so that the error reaches whoever awaits the task. Inside, it
    // would be caught and at most logged.
    if (!cloud::auth()->currentUser())
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    try {
        const cloud::DocumentSnapshot snap = co_await currentUserDoc();
        // An account without a document is not treated as a failure: nothing is logged and the
        // session fields stay as they were, apart from the uid.
        if (!snap.exists())
            co_return;
        using T = cloud::Value::Type;
        const cloud::ValueMap& d = snap.data();
        // Each line checks its field before assigning it, so the order decides what survives a
        // fault. If followers is missing, username and country are already set, while following
        // and everything after it keep their old values.
        session().setUsername(requiredOfType(d, QStringLiteral("username"), T::Text).asText());
        requiredOfType(d, QStringLiteral("bio"), T::Text);
        session().setCountry(requiredOfType(d, QStringLiteral("country"), T::Text).asText());
        requiredOfType(d, QStringLiteral("createdRooms"), T::List);
        requiredOfType(d, QStringLiteral("email"), T::Text);
        session().setFollowers(textList(requiredOfType(d, QStringLiteral("followers"), T::List)));
        session().setFollowing(textList(requiredOfType(d, QStringLiteral("following"), T::List)));
        requiredOfType(d, QStringLiteral("hasAds"), T::Boolean);
        requiredOfType(d, QStringLiteral("joinedRooms"), T::List);
        session().setMaterialTeacher(requiredOfType(d, QStringLiteral("materialTeacher"), T::Text).asText());
        session().setPhotoUrl(requiredOfType(d, QStringLiteral("photoUrl"), T::Text).asText());
        session().setSpeciality(requiredOfType(d, QStringLiteral("studentspeciality"), T::Text).asText());
        requiredOfType(d, QStringLiteral("subscriptionType"), T::Text);
        requiredOfType(d, QStringLiteral("subscriptionType2"), T::Text);
        requiredOfType(d, QStringLiteral("teacher"), T::Boolean);
        session().setType(requiredOfType(d, QStringLiteral("type"), T::Text).asText());
        requiredOfType(d, QStringLiteral("uid"), T::Text);
        session().setUsername(requiredOfType(d, QStringLiteral("username"), T::Text).asText());
        requiredOfType(d, QStringLiteral("verified"), T::Boolean);
        // Unlike in the start-up variant, year is required here. Without an integer year the
        // reading stops before wilaya is assigned.
        session().setYear(requiredOfType(d, QStringLiteral("year"), T::Integer).asInt());
        session().setWilaya(requiredOfType(d, QStringLiteral("wilaya"), T::Text).asText());
        // Only looked at, after every value is set: an account that never
        // used the narrow shell has no device token, and a first purchase
        // makes the credit a real number. One line names what is missing.
        QStringList missing;
        // Uses find() and not requiredOfType(), because a missing token must not throw once the
        // session is filled.
        const cloud::Value* token = d.find(QStringLiteral("token"));
        if (!token || !token->isText())
            missing << QStringLiteral("no device token ('token')");
        const cloud::Value* credit = d.find(QStringLiteral("credit"));
        if (!credit || !credit->isNumber())
            missing << QStringLiteral("no credit ('credit')");
        // An empty failureLine silences this line as well as the error line. With both values
        // absent the log reads "The user's document has no device token ('token') and no credit
        // ('credit')."
        if (!missing.isEmpty() && !failureLine.isEmpty())
            velnor::logLine(QStringLiteral("The user's document has ") + missing.join(QStringLiteral(" and "))
                            + QLatin1Char('.'));
    } catch (const std::exception&) {
        if (!failureLine.isEmpty())
            velnor::logLine(failureLine + velnor::currentExceptionText());
    }
}

QCoro::Task<> fetchTutorialsSeparately()
{
    // Each list reaches the session whole; a failure keeps what was found.
    QList<cloud::ValueMap> priority;
    // Both lists are declared outside the try block because the handler below still needs whatever
    // they hold.
    QList<cloud::ValueMap> excellence;
    try {
        // Comes before the clearing below, so with nobody signed in the session keeps the lists it
        // had.
        const auto user = cloud::auth()->currentUser();
        if (!user) {
            velnor::logLine(QStringLiteral("No user is signed in"));
            co_return;
        }
        // Empties both lists before the first await, so courses from an earlier run are not shown
        // while the new reads are under way.
        session().setPriorityCourses({});
        session().setExcellenceCourses({});
        // The plans are read one after the other: up to 5 courses for the first list, then up to 3
        // for the second. If the first read fails, the second is not attempted and its list stays
        // empty.
        co_await fillPromoted(QStringLiteral("نظام الاولوية"), 5, &priority, user->uid);
        session().setPriorityCourses(priority);
        co_await fillPromoted(QStringLiteral("نظام الامتياز"), 3, &excellence, user->uid);
        session().setExcellenceCourses(excellence);
        velnor::logLine(QStringLiteral("Priority tutorials count: ") + QString::number(session().priorityCourses().size()));
        velnor::logLine(QStringLiteral("Privilege tutorials count: ") + QString::number(session().excellenceCourses().size()));
        velnor::logLine(describe(session().priorityCourses()));
        velnor::logLine(describe(session().excellenceCourses()));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching tutorials: ") + velnor::currentExceptionText());
        // Stores what was gathered before the failure. If the first page gave 3 courses and the
        // next read failed, the session gets those 3. An empty list needs no store, since the
        // session's was already cleared.
        if (!priority.isEmpty())
            session().setPriorityCourses(priority);
        if (!excellence.isEmpty())
            session().setExcellenceCourses(excellence);
    }
}

QCoro::Task<> prepareAccountSession()
{
    try {
        co_await fetchTutorialsSeparately();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching courses: ") + velnor::currentExceptionText());
    }
    // The list of all courses as start-up has it: nothing fills it here.
    velnor::logLine(QStringLiteral("[]"));

    // Advertising belongs to a signed-in account.
    if (!cloud::auth()->currentUser()) {
        velnor::logLine(QStringLiteral("Advertising not started: nobody is signed in."));
        co_return;
    }
    // The manager's first queue, not awaited: reading the manager creates it
    // for the signed-in account.
    try {
        // Each step below has its own try block, so a failure in one does not keep the next from
        // running.
        const std::shared_ptr<AdManager> manager = session().adManager();
        // initialize() runs as a task of its own, and a failure inside it goes to spawn's log
        // line. The handler below covers what is thrown while getting the manager and starting the
        // task.
        velnor::spawn(manager->initialize());
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error").repeated(28) + QStringLiteral(": ") + velnor::currentExceptionText());
    }
    // The queue again when the first has not filled it yet (the two may overlap).
    try {
        // The local shared pointer keeps the manager alive while the task is suspended, even if
        // the session lets go of its own.
        const std::shared_ptr<AdManager> manager = session().adManager();
        co_await manager->loadNextAd();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("ERROR").repeated(25) + velnor::currentExceptionText());
    }
    // The video campaigns of the feed.
    try {
        const std::shared_ptr<AdManager> manager = session().adManager();
        co_await manager->preloadAdsVideos();
        velnor::logLine(QStringLiteral("Preloaded ads count: ") + QString::number(session().cachedAds().size()));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Main preload error: ") + velnor::currentExceptionText());
    }
}
