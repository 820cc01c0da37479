#pragma once
// The account service: creates accounts, signs users in and out and reads
// the signed-in user's record. Sign-in and sign-up end in an Outcome: success,
// or the failure ("Please enter all the fields" for empty fields, else the
// account service's or the store's failure), which the calling screen shows.
#include "cloud/auth/auth.h"
#include "cloud/firestore/firestore.h"
#include "models/user.h"
#include "utils/failure.h"

#include <memory>

class AuthMethods {
public:
    // The document store and authentication client of the default cloud app.
    AuthMethods();
    AuthMethods(std::shared_ptr<cloud::Firestore> firestore, std::shared_ptr<cloud::Auth> auth,
                QString defaultAvatarUrl);

    // The signed-in user's record; fails when nobody is signed in or the record is incomplete.
    QCoro::Task<User> getUserDetails() const;
    QCoro::Task<Outcome> loginUser(QString email, QString password) const;
    QCoro::Task<Outcome> signUpUser(QString country, QString email, qint64 year, QString materialTeacher,
                                    QString password, QString phone, QString studentspeciality, bool teacher,
                                    QString type, QString username, QString wilaya) const;
    QCoro::Task<> signOut() const;

private:
    std::shared_ptr<cloud::Firestore> m_firestore;
    std::shared_ptr<cloud::Auth> m_auth;
    QString m_defaultAvatarUrl;
};
