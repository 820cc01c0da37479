#pragma once
// The data rules of the Algerian feed: which posts of a page stay in the
// list, the view count that retires a teacher's post after 1,000 distinct
// viewers, and the moderation fields that decide whether the user may post.
#include "cloud/firestore/firestore.h"

#include <QStringList>
#include <memory>

namespace dz_feed {

inline constexpr int kPageSize = 15;
inline constexpr qint64 kTeacherViewBudget = 1000;
inline constexpr int kLoadMoreDistance = 600;
QString teacherType();   // the category label of teachers' posts

// What a page leaves in the list. A teacher's post over the budget is dropped;
// one whose `seen` or `viewsUids` has the wrong kind is dropped and logged.
// Kept teachers' posts that do not list `uid` yet are counted in the kept map
// (seen + 1, uid appended) and their ids are listed in `toCount`.
struct FilteredPage {
    QList<cloud::ValueMap> kept;
    QStringList toCount;
};
FilteredPage filterPage(const QList<cloud::ValueMap>& page, const QString& uid);

// Counts `uid` as a viewer of posts/{postId} in one transaction: nothing is
// written when the uid is already listed or `seen` is over the budget;
// otherwise `seen` + 1 and the uid appended. Returns whether it counted.
QCoro::Task<bool> countView(std::shared_ptr<cloud::Firestore> store, QString postId, QString uid);

// The user's moderation fields. One transaction first adds `banned` false
// and `warnings` 0 to the users document where it lacks them (a stored value
// is never changed, a missing document is not created); then the document is
// read again. A missing document or field reads as `banned` false and
// `warnings` 0.
struct Moderation {
    bool banned = false;
    qint64 warnings = 0;
    bool refused() const { return banned || warnings >= 3; }
};
QCoro::Task<Moderation> readModeration(std::shared_ptr<cloud::Firestore> store, QString uid);

} // namespace dz_feed
