#pragma once
// The course document tutorials/{tutorialID} and its entry records. Every
// course screen reads and writes courses in this one format.
//
// fromMap substitutes a key's default when it is missing or null (accepted,
// introVideo and liveLessons keep a stored null as null). A value of another
// kind throws cloud::TypeError naming the key: "real" keys take either kind
// of number, "whole" keys integers only.
#include "cloud/core/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Lesson {
    QString name;
    QString link; // the video library's player address

    static Lesson fromMap(const cloud::ValueMap& map); // both keys required
    cloud::ValueMap toMap() const;
};

struct TutorialFile {
    QString name;
    QString link; // download address of the PDF

    static TutorialFile fromMap(const cloud::ValueMap& map); // both keys required
    cloud::ValueMap toMap() const;
};

struct Member {
    QString uid;
    cloud::Timestamp dateJoined;      // required
    cloud::Timestamp dateLastEntered; // required; written once, at the purchase

    static Member fromMap(const cloud::ValueMap& map);
    cloud::ValueMap toMap() const;
};

struct FeedBACK {
    QString uid;
    QString comment;
    cloud::Timestamp date; // required

    static FeedBACK fromMap(const cloud::ValueMap& map);
    cloud::ValueMap toMap() const;
};

struct LiveLesson {
    QString title;
    QString dateTime; // ISO-8601 text, parsed when used
    QString meetLink;

    static LiveLesson fromMap(const cloud::ValueMap& map);
    cloud::ValueMap toMap() const;
};

// The plan of a course: where it is shown and the platform's fee.
enum class CoursePlan { Normal, Priority, Excellence, Unknown };

namespace course_plan {
CoursePlan fromLabel(const QString& type); // compared exactly; anything else is Unknown
QString label(CoursePlan plan);            // "" for Unknown
QString feeKey(CoursePlan plan);           // key in settings/tutorial; "" for Unknown
double defaultFee(CoursePlan plan);        // 5, 40, 70; 5 for Unknown
// The shares of a price under a fee percentage.
double platformShare(double price, double fee);
double teacherShare(double price, double fee);
} // namespace course_plan

class Tutorial {
public:
    qint64 impressions = 0;
    bool active = false;
    std::optional<bool> accepted = false; // null: under review
    QString notes;
    QStringList links;
    QString type;
    double pourecentage = 0;
    double platformShare = 0;
    double teacherShare = 0;
    std::optional<QString> introVideo = QString();
    double teacherprofit = 0;
    QString specialities;
    double budget = 0;
    QString tutorialID;
    QString creatorUid;
    QString name;
    qint64 numberOfRatings = 0;
    QString module;
    QString teacher;
    double rating = 0;
    QString description;
    double price = 0;
    QStringList photoUrls;
    double fakediscount = 0;
    double discount = 0;
    QList<Lesson> lessons;
    QList<TutorialFile> files;
    QList<Member> members;
    QList<FeedBACK> feedback;
    std::optional<QList<LiveLesson>> liveLessons = QList<LiveLesson>(); // null: none set

    static Tutorial fromMap(const cloud::ValueMap& map);
    // The 30 keys in their stored order.
    cloud::ValueMap toMap() const;

    CoursePlan plan() const { return course_plan::fromLabel(type); }
    // Whether any member entry has this uid.
    bool hasMember(const QString& uid) const;
};

// The membership test on a stored course's `members` value (a list of maps),
// without converting the whole course.
bool membersInclude(const cloud::Value& members, const QString& uid);
