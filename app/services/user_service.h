#pragma once
// The users' documents in the store. No widgets here: the pages that show or
// change a user (profile, settings, province, leaderboard, teacher's page) ask
// here for the document instead of reaching the store themselves.
//
//   const cloud::DocumentSnapshot me = co_await user_service::user(uid).get();
#include "cloud/firestore/firestore.h"

#include <QString>

namespace user_service {

// users/<uid>, by its path: an empty uid is refused by the store's path check.
cloud::DocumentReference user(const QString& uid);
// users/<uid> through the users collection: an empty uid names a fresh id.
cloud::DocumentReference userInUsers(const QString& uid);
// The ten users with the highest `totalscore`, the highest first; with
// frenchOnly, those of the French edition only.
cloud::Query leaders(bool frenchOnly);

} // namespace user_service
