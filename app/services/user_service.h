#pragma once
// The users' documents in the store. No widgets here: the pages that show or
// change a user (profile, settings, province, leaderboard, teacher's page) ask
// here for the document instead of reaching the store themselves.
//
//   const cloud::DocumentSnapshot me = co_await user_service::user(uid).get();
#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace user_service {

// users/<uid>, by its path: an empty uid is refused by the store's path check.
cloud::DocumentReference user(const QString& uid);
// users/<uid> through the users collection: an empty uid names a fresh id.
cloud::DocumentReference userInUsers(const QString& uid);
// The ten users with the highest `totalscore`, the highest first; with
// frenchOnly, those of the French edition only.
cloud::Query leaders(bool frenchOnly);

// Copies the user's photo from the file store to the CDN and records the new
// address on users/{uid}; gives the address a post should carry. An address
// already on the CDN, or one that is no stored file, comes back as given.
// Never fails: on any failure the given address comes back.
QCoro::Task<QString> migrateAndUpdatePhoto(QString uid, QString photoUrl);

} // namespace user_service
