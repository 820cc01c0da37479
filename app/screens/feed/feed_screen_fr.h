#pragma once
// The French feed page.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class FeedScreenFR : public toolkit::Scaffold {
    Q_OBJECT
public:
    FeedScreenFR(QString countryCode, QString uid, QString username, QString userType, qint64 year,
                 QWidget* parent = nullptr);

private:
    QString m_countryCode;
    QString m_uid;
    QString m_username;
    QString m_userType;
    qint64 m_year;
};
