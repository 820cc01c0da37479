#pragma once
// The Moroccan feed page.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class FeedScreenMA : public toolkit::Scaffold {
    Q_OBJECT
public:
    FeedScreenMA(QString countryCode, QString uid, QString username, QString userType, qint64 year,
                 QWidget* parent = nullptr);

private:
    QString m_countryCode;
    QString m_uid;
    QString m_username;
    QString m_userType;
    qint64 m_year;
};
