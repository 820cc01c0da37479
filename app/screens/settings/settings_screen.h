#pragma once
// The settings list of the signed-in user: user name and password changes,
// the information pages, and signing out. Rows in Arabic for "DZ" and "MA",
// in French for any other edition; the title is English for every edition.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>

class QIcon;

namespace settings {
class SettingItem;
}

class SettingsScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    SettingsScreen(QString country, QString language);

    QString country() const { return m_country; }
    QString language() const { return m_language; }
    // The six rows, top to bottom.
    QList<settings::SettingItem*> rows() const { return m_rows; }

    // Signs out, then the login page (in the device language given to this
    // page) replaces every route.
    QCoro::Task<> signOut();

private:
    settings::SettingItem* _buildSettingItem(const QIcon& icon, std::function<void()> onTap, const QString& text);
    settings::SettingItem* _buildSettingItemR(std::function<void()> onTap, const QString& text);
    void openUsername();
    void openPassword();

    QString m_country;
    QString m_language;
    QList<settings::SettingItem*> m_rows;
};
