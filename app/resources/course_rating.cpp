/*
 * Keeps each student's stars as an entry in the course's rating_details list and folds them into
 * the teacher's overall mean. submit checks its arguments and runs rate in a transaction. rate
 * reads both documents before writing either, recomputes the course mean from the whole list, and
 * asks teacherAfter for the teacher's new mean and count. ensureRatingDetails runs addEmptyList
 * the same way, while savedRating only reads data already fetched.
 */
#include "resources/course_rating.h"

#include <cmath>

namespace course_rating {
namespace {

cloud::Error wrongKind(const QString& what)
{
    return cloud::Error(QStringLiteral("invalid-argument"), what + QStringLiteral(" is not of the expected kind."));
}

// A stored number of either kind, `fallback` when missing.
double number(const cloud::ValueMap& data, const QString& key, double fallback, const QString& what)
{
    const cloud::Value* v = data.find(key);
    if (!v)
        return fallback;
    // NaN or an infinity is refused too: one such value would spread through the sum into the
    // stored mean.
    if (!v->isNumber() || !std::isfinite(v->asDouble()))
        throw wrongKind(what);
    return v->asDouble();
}

// Coroutines of their own (parameters by value): the transaction runs them again on a conflict.
QCoro::Task<bool> addEmptyList(cloud::Transaction txn, cloud::DocumentReference ref)
{
    const cloud::DocumentSnapshot doc = co_await txn.get(ref);
    // Returning before update leaves the transaction without a write. A rating_details key of any
    // kind counts as present and is left alone.
    if (!doc.exists() || doc.data().contains(QStringLiteral("rating_details")))
        co_return false;
    cloud::ValueMap change;
    change.insert(QStringLiteral("rating_details"), cloud::ValueList());
    txn.update(ref, change);
    co_return true;
}

QCoro::Task<bool> rate(cloud::Transaction txn, cloud::DocumentReference courseRef, cloud::DocumentReference teacherRef,
                       QString uid, double stars, QString date)
{
    const cloud::DocumentSnapshot course = co_await txn.get(courseRef);
    const cloud::DocumentSnapshot teacher = co_await txn.get(teacherRef);
    if (!course.exists())
        throw cloud::Error(QStringLiteral("not-found"), QStringLiteral("The course does not exist."));
    cloud::ValueList list;
    if (const cloud::Value* details = course.data().find(QStringLiteral("rating_details"))) {
        // Refused rather than treated as empty, since the write below would then replace
        // everyone's ratings with this one.
        if (!details->isList())
            throw wrongKind(QStringLiteral("The course's rating list"));
        list = details->asList();
    }
    std::optional<double> previous;
    int position = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (!list[i].isMap())
            throw wrongKind(QStringLiteral("A rating entry"));
        const cloud::ValueMap& e = list[i].asMap();
        if (e.value(QStringLiteral("uid")).isText() && e.value(QStringLiteral("uid")).asText() == uid) {
            // An entry of this student without stars gives 0, not an empty optional, so the
            // student still counts as one who has rated before.
            previous = number(e, QStringLiteral("rating"), 0, QStringLiteral("A rating entry's stars"));
            position = i;
            break;
        }
    }
    cloud::ValueMap entry;
    entry.insert(QStringLiteral("uid"), uid);
    entry.insert(QStringLiteral("rating"), stars);
    entry.insert(QStringLiteral("date"), date);
    // Replacing the entry in place keeps a student who rates again from being counted twice.
    if (position < 0)
        list.append(cloud::Value(entry));
    else
        list[position] = cloud::Value(entry);
    double sum = 0.0;
    for (const cloud::Value& e : list)
        sum += number(e.asMap(), QStringLiteral("rating"), 0, QStringLiteral("A rating entry's stars"));
    // The list holds at least the entry just stored, so the division is never by zero. Stars of 4,
    // 5 and 3 give 12 / 3 = 4.
    const double mean = sum / list.size();

    const cloud::ValueMap teacherData = teacher.exists() ? teacher.data() : cloud::ValueMap();
    const cloud::Value* count = teacherData.find(QStringLiteral("numberOfRaters"));
    if (count && !count->isNumber())
        throw wrongKind(QStringLiteral("The teacher's number of raters"));
    TeacherRating before;
    before.rating = number(teacherData, QStringLiteral("rating"), 0, QStringLiteral("The teacher's rating"));
    before.numberOfRaters = count ? count->toInt(0) : 0;
    const TeacherRating after = teacherAfter(before, stars, previous);

    cloud::ValueMap courseChange;
    courseChange.insert(QStringLiteral("rating_details"), list);
    courseChange.insert(QStringLiteral("rating"), mean);
    courseChange.insert(QStringLiteral("numberOfRatings"), qint64(list.size()));
    cloud::ValueMap teacherChange;
    teacherChange.insert(QStringLiteral("rating"), after.rating);
    teacherChange.insert(QStringLiteral("numberOfRaters"), after.numberOfRaters);
    txn.update(courseRef, courseChange);
    // A merging set creates a missing teacher document and keeps the other fields of an existing
    // one; update would fail on a missing document.
    txn.set(teacherRef, teacherChange, cloud::SetOptions{.merge = true});
    co_return true;
}

} // namespace

// More lenient than rate: a malformed list or entry counts as no rating instead of throwing.
double savedRating(const cloud::ValueMap& course, const QString& uid)
{
    const cloud::Value* details = course.find(QStringLiteral("rating_details"));
    if (!details || !details->isList())
        return 0;
    for (const cloud::Value& entry : details->asList()) {
        if (!entry.isMap())
            continue;
        const cloud::ValueMap& map = entry.asMap();
        if (map.value(QStringLiteral("uid")).toString() != uid || !map.value(QStringLiteral("uid")).isText())
            continue;
        return map.value(QStringLiteral("rating")).toDouble(0);
    }
    return 0;
}

QCoro::Task<> ensureRatingDetails(std::shared_ptr<cloud::Firestore> store, QString tutorialID)
{
    const cloud::DocumentReference ref = store->doc(QStringLiteral("tutorials/") + tutorialID);
    // The reference is captured by value, so each run of the step gets its own copy.
    auto step = [ref](cloud::Transaction txn) { return addEmptyList(txn, ref); };
    co_await store->runTransaction(step);
}

// Works from the mean and count alone. A mean of 4 from 3 raters and a new 5 give (4 * 3 + 5) / 4
// = 4.25 with 4 raters. A mean of 4 from 4 raters, one going from 3 to 5, gives 4 + 2 / 4 = 4.5,
// still with 4.
TeacherRating teacherAfter(TeacherRating before, double stars, std::optional<double> previous)
{
    if (!previous || before.numberOfRaters <= 0) {
        // A negative count is taken as 0, which cancels the old mean: the first stars become the
        // rating.
        const qint64 n = std::max<qint64>(before.numberOfRaters, 0);
        return {(before.rating * n + stars) / (n + 1), n + 1};
    }
    return {before.rating + (stars - *previous) / before.numberOfRaters, before.numberOfRaters};
}

QCoro::Task<> submit(std::shared_ptr<cloud::Firestore> store, QString tutorialID, QString creatorUid, QString uid,
                     double stars, QString date)
{
    // isfinite is needed because NaN compares false with both limits and would pass them.
    if (tutorialID.isEmpty() || creatorUid.isEmpty() || uid.isEmpty() || !std::isfinite(stars) || stars < 1
        || stars > 5)
        throw cloud::Error(QStringLiteral("invalid-argument"), QStringLiteral("The rating lacks a course or stars."));
    const cloud::DocumentReference courseRef = store->doc(QStringLiteral("tutorials/") + tutorialID);
    const cloud::DocumentReference teacherRef = store->doc(QStringLiteral("users/") + creatorUid);
    auto step = [courseRef, teacherRef, uid, stars, date](cloud::Transaction txn) {
        return rate(txn, courseRef, teacherRef, uid, stars, date);
    };
    co_await store->runTransaction(step);
}

} // namespace course_rating
