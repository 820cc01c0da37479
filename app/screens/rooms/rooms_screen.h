#pragma once
// The study-rooms page of one edition.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class RoomsScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    RoomsScreen(QString uid, QString countryCode, QString wilaya, QString username, QWidget* parent = nullptr);

private:
    QString m_uid;
    QString m_countryCode;
    QString m_wilaya;
    QString m_username;
};
