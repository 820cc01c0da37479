#pragma once
// Room lookup by number, opened from a room link in a text.
// Placeholder until the rooms pages are built: it shows its title only.
#include "toolkit/scaffold.h"

class SearchScreen2 : public toolkit::Scaffold {
    Q_OBJECT
public:
    SearchScreen2(QString uid, QString countryCode, QString roomNumber, QWidget* parent = nullptr);

private:
    QString m_uid;
    QString m_countryCode;
    QString m_roomNumber;
};
