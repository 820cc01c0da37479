/*
 * Reads, follows and writes course documents and turns them into Tutorial objects and live lesson
 * entries. Snapshots pass through readable(), which drops courses that do not convert, before they
 * are filtered by member or by lesson time. One-off calls are coroutines, while the two followers
 * register a listener that rebuilds its whole result on every snapshot. Lesson times are stored as
 * text, and parseLessonTime() decides which of them count.
 */
#include "resources/tutorial_service.h"

#include "cloud/app.h"
#include "cloud/core/uuid.h"
#include "common/log.h"
#include "toolkit/clock.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <random>

namespace {

const QString kTutorials = QStringLiteral("tutorials");

} // namespace

std::optional<QDateTime> parseLessonTime(const QString& raw)
{
    // Groups 1 to 3 are the date, 4 to 7 the optional time and fraction, 8 the optional zone. The
    // anchors refuse any other text before or after.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = form.match(raw.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Pads or cuts the fraction to milliseconds: "5" becomes "500", and "123456" becomes "123",
    // cut and not rounded.
    const QString fraction = QString(m.captured(7) + QStringLiteral("000")).left(3);
    // Groups that did not match are empty and toInt() gives 0 for them, so a date without a time
    // means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
    // The pattern checks only digit counts; a month 13 or an hour 25 is refused here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(day, time); // local time
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        // Seconds east of UTC: "+01:30" gives the digits "0130", so (1 * 60 + 30) * 60 = 5400. "Z"
        // keeps the offset at 0.
        offset = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    // An offset outside the range QTimeZone accepts makes the result invalid, and the lesson time
    // counts as unreadable.
    const QDateTime at = QDateTime(day, time, QTimeZone(offset));
    if (!at.isValid())
        return std::nullopt;
    return at.toLocalTime();
}

TutorialService::TutorialService(std::shared_ptr<cloud::Firestore> store)
    : m_store(store ? std::move(store) : cloud::firestore())
{
}

cloud::Query TutorialService::coursesBy(const QString& creatorUid) const
{
    return m_store->collection(QStringLiteral("tutorials"))
        .where(QStringLiteral("creatorUid"), QStringLiteral("=="), creatorUid);
}

cloud::DocumentReference TutorialService::course(const QString& id) const
{
    return m_store->collection(QStringLiteral("tutorials")).doc(id);
}

cloud::DocumentReference TutorialService::user(const QString& uid) const
{
    return m_store->collection(QStringLiteral("users")).doc(uid);
}

// The try block is inside the loop, so one malformed course costs only itself. The snapshot's
// order is kept.
QList<Tutorial> TutorialService::readable(const cloud::QuerySnapshot& snapshot)
{
    QList<Tutorial> out;
    for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
        try {
            out << Tutorial::fromMap(doc.data());
        } catch (const std::exception& e) {
            velnor::logLine(QStringLiteral("Skipping course that cannot be read: ") + doc.id() + QStringLiteral(": ")
                            + QString::fromUtf8(e.what()));
        }
    }
    return out;
}

QCoro::Task<QList<Tutorial>> TutorialService::fetchTutorials() const
{
    const cloud::Query query = m_store->collection(kTutorials)
                                   .where(QStringLiteral("accepted"), QStringLiteral("=="), true)
                                   .where(QStringLiteral("active"), QStringLiteral("=="), true);
    const cloud::QuerySnapshot snapshot = co_await query.get();
    QList<Tutorial> courses = readable(snapshot);
    // Seeds a new generator on each call, so the order differs between calls.
    std::shuffle(courses.begin(), courses.end(), std::mt19937(QRandomGenerator::global()->generate()));
    co_return courses;
}

cloud::ListenerRegistration TutorialService::getUserTutorials(QString uid, QObject* context, TutorialsCallback onNext,
                                                              cloud::ErrorCallback onError) const
{
    // Follows the whole collection and tests membership here, so a change to any course triggers
    // onNext, even when the user's own list is unchanged. Each call passes the full list, which
    // replaces the previous one and may be empty.
    return m_store->collection(kTutorials).snapshots(
        context,
        [uid, onNext](const cloud::QuerySnapshot& snapshot) {
            QList<Tutorial> mine;
            for (const Tutorial& t : readable(snapshot)) {
                if (t.hasMember(uid))
                    mine << t;
            }
            onNext(mine);
        },
        std::move(onError));
}

QList<LiveSessionItem> TutorialService::liveSessionsOf(const QList<Tutorial>& courses, const QString& uid,
                                                       const QDateTime& now)
{
    QList<LiveSessionItem> out;
    const QDateTime from = now.addMSecs(-qint64(24) * 3600 * 1000);
    for (const Tutorial& t : courses) {
        if (!t.hasMember(uid) || !t.liveLessons)
            continue;
        for (const LiveLesson& lesson : *t.liveLessons) {
            const std::optional<QDateTime> start = parseLessonTime(lesson.dateTime);
            if (!start) {
                velnor::logLine(QStringLiteral("Skipping live lesson with an unreadable time in course: ")
                                + t.tutorialID);
                continue;
            }
            // Strictly later than 24 hours ago: with now at 20:00, yesterday's 20:01 lesson is
            // kept and the 20:00 one is not. There is no upper limit for future lessons.
            if (*start > from)
                out << LiveSessionItem{lesson, t.name};
        }
    }
    return out;
}

cloud::ListenerRegistration TutorialService::getUserLiveSessions(QString uid, QObject* context,
                                                                 LiveSessionsCallback onNext,
                                                                 cloud::ErrorCallback onError) const
{
    return m_store->collection(kTutorials).snapshots(
        context,
        [uid, onNext](const cloud::QuerySnapshot& snapshot) {
            // The clock is read once per snapshot, so a lesson that passes the 24-hour mark stays
            // listed until the next snapshot arrives.
            onNext(liveSessionsOf(readable(snapshot), uid, toolkit::now()));
        },
        std::move(onError));
}

QCoro::Task<QString> TutorialService::addTutorial(Tutorial tutorial) const
{
    // doc() without an id picks a fresh one locally, so the id can be written into the course
    // itself before anything is stored.
    const cloud::DocumentReference ref = m_store->collection(kTutorials).doc();
    tutorial.tutorialID = ref.id();
    // Overrides whatever the caller passed. The promoted-course query sorts by impressions in
    // ascending order, so a new course starts at the front there.
    tutorial.impressions = 0;
    tutorial.numberOfRatings = 0;
    co_await ref.set(tutorial.toMap());
    co_return ref.id();
}

QCoro::Task<> TutorialService::updateCourse(const QString& id, cloud::ValueMap change) const
{
    return m_store->doc(kTutorials + QLatin1Char('/') + id).update(std::move(change));
}

QCoro::Task<QString> TutorialService::uploadCourseFile(QString uid, QString path, cloud::ProgressCallback progress)
{
    // The UUID keeps two uploads of the same file name apart, and fileName() drops the local
    // directories: "/home/u/notes.pdf" ends in "_notes.pdf".
    const cloud::StorageReference ref = cloud::storage()->ref(QStringLiteral("files/") + uid + QLatin1Char('/')
                                                              + cloud::uuidV4() + QLatin1Char('_')
                                                              + QFileInfo(path).fileName());
    QCoro::Task<cloud::TaskSnapshot> putting = ref.putFile(path, std::move(progress));
    co_await std::move(putting);
    QCoro::Task<QString> addressing = ref.getDownloadURL();
    co_return co_await std::move(addressing);
}
