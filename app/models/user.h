#pragma once
// The account record kept in users/{uid}.
#include "cloud/firestore/firestore.h"

class User {
public:
    // Fields in their defined order.
    bool teacher = false;
    QString email;
    QString uid;
    QString photoUrl;
    QString username;
    QString bio;
    cloud::ValueList followers;
    cloud::ValueList following;
    QString type;
    QString studentspeciality;
    QString materialTeacher;
    QString country;
    qint64 year = 0;
    bool verified = false;
    QString subscriptionType;
    QString subscriptionType2;
    cloud::Timestamp subscriptionExpiry;
    bool hasAds = false;
    cloud::ValueList createdRooms;
    cloud::ValueList joinedRooms;
    QString wilaya;
    QString phone;
    // The wallet balance: the integer 0 at sign-up, a real number once a
    // purchase or the back office has changed it. Kept as stored.
    cloud::Value credit = qint64(0);

    // The 23 keys in the stored order (credit first, phone last).
    cloud::ValueMap toJson() const;

    // Every key must be present and of its field's type (credit: an integer
    // or a real). Throws cloud::TypeError naming the first bad key.
    static User fromSnap(const cloud::DocumentSnapshot& snap);
};
