#pragma once
// The Algerian feed page.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class FeedScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    FeedScreen(QString countryCode, QString uid, QString username, QString userType,
               QString speciality, QString photoUrl, QWidget* parent = nullptr);

private:
    QString m_countryCode;
    QString m_uid;
    QString m_username;
    QString m_userType;
    QString m_speciality;
    QString m_photoUrl;
};
