#pragma once
// Listing, following and storing courses. Each screen that needs it creates
// its own instance; it keeps no state but the collection it reads.
#include "cloud/firestore/firestore.h"
#include "cloud/storage/storage.h"
#include "models/tutorial.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

// One upcoming live lesson with the name of its course.
struct LiveSessionItem {
    LiveLesson liveLesson;
    QString tutorialName;
};

class TutorialService {
public:
    using TutorialsCallback = std::function<void(const QList<Tutorial>&)>;
    using LiveSessionsCallback = std::function<void(const QList<LiveSessionItem>&)>;

    // Over the default app's store when none is given.
    explicit TutorialService(std::shared_ptr<cloud::Firestore> store = {});

    // The accepted and active courses, once, in a new random order each call.
    // A course that cannot be read is left out (its id is logged).
    QCoro::Task<QList<Tutorial>> fetchTutorials() const;

    // Live: every course with a member of this uid, in snapshot order, whether
    // or not it is still accepted and active. Unreadable courses are left out.
    cloud::ListenerRegistration getUserTutorials(QString uid, QObject* context, TutorialsCallback onNext,
                                                 cloud::ErrorCallback onError = {}) const;

    // Live: the live lessons of those courses that start after now − 24 h, in
    // course order and then list order. A lesson whose dateTime cannot be read
    // is left out (its course's id is logged).
    cloud::ListenerRegistration getUserLiveSessions(QString uid, QObject* context, LiveSessionsCallback onNext,
                                                    cloud::ErrorCallback onError = {}) const;

    // Stores a new course under a fresh id: tutorialID is that id, impressions
    // and numberOfRatings 0. Gives the id.
    QCoro::Task<QString> addTutorial(Tutorial tutorial) const;

    // The store this service works on: the one given, or the app's.
    const std::shared_ptr<cloud::Firestore>& store() const { return m_store; }

    // The courses whose `creatorUid` is creatorUid, in no set order.
    cloud::Query coursesBy(const QString& creatorUid) const;
    // tutorials/<id>, through the collection: an empty id names a fresh id.
    cloud::DocumentReference course(const QString& id) const;
    // users/<uid>, through the collection, on the same store.
    cloud::DocumentReference user(const QString& uid) const;
    // Writes `change` into tutorials/<id>, by its path: an empty id is refused.
    QCoro::Task<> updateCourse(const QString& id, cloud::ValueMap change) const;

    // Puts the PDF at path in the default app's file store as
    // files/<uid>/<random UUID>_<file name>, telling its progress, and gives
    // its download address. Throws the file store's failure.
    static QCoro::Task<QString> uploadCourseFile(QString uid, QString path, cloud::ProgressCallback progress);

    // The converted courses of a snapshot, leaving out (and logging) any that cannot be read.
    static QList<Tutorial> readable(const cloud::QuerySnapshot& snapshot);
    // The live lessons of `uid`'s courses that start after `now` − 24 h.
    static QList<LiveSessionItem> liveSessionsOf(const QList<Tutorial>& courses, const QString& uid,
                                                 const QDateTime& now);

private:
    std::shared_ptr<cloud::Firestore> m_store;
};

// A live lesson's start: ISO-8601 with "T" or a space, seconds and fraction
// optional; local time unless "Z" or an offset is given. Nothing when unreadable.
std::optional<QDateTime> parseLessonTime(const QString& text);
