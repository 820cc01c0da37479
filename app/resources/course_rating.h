#pragma once
// A student's stars for a course, and the teacher's overall rating they feed.
// One transaction reads the course and the teacher and writes both, so
// ratings sent at the same moment are all kept and the two documents always
// agree.
#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace course_rating {

// The stars `uid` gave in a course document's data: the rating of the
// student's entry of rating_details read as a real, 0 when there is none.
double savedRating(const cloud::ValueMap& course, const QString& uid);

// Writes an empty rating_details into the course only while it has none, so
// a rating sent meanwhile is never erased. Nothing for a missing course.
QCoro::Task<> ensureRatingDetails(std::shared_ptr<cloud::Firestore> store, QString tutorialID);

struct TeacherRating {
    double rating = 0;
    qint64 numberOfRaters = 0;
};
// The teacher's values after a rating of `stars`: a new rater of the course
// (also when the stored count is 0) joins the mean, a student rating again
// moves it by the change over the count.
TeacherRating teacherAfter(TeacherRating before, double stars, std::optional<double> previous);

// Sends `stars` (1 to 5) of `uid` for the course, dated `date` (local ISO
// text). Fails, writing nothing, when the course is missing or a stored value
// is of the wrong kind, or the store fails.
QCoro::Task<> submit(std::shared_ptr<cloud::Firestore> store, QString tutorialID, QString creatorUid, QString uid,
                     double stars, QString date);

} // namespace course_rating
