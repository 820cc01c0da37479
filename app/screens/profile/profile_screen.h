#pragma once
// One account's profile page.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class ProfileScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    ProfileScreen(QString uid, QString country, QWidget* parent = nullptr);

private:
    QString m_uid;
    QString m_country;
};
