/*
 * Builds a column of tappable rows that open account and information pages or sign the user out.
 * Each row carries a callback; the navigator and the current user are looked up when it runs, not
 * when the screen is built. The country picks the row texts and direction, while the language is
 * kept for the sign-out message and the login page. The login page opens only after the sign-out
 * has succeeded.
 */
#include "screens/settings/settings_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/auth_methods.h"
#include "screens/info/about.h"
#include "screens/info/privacy.h"
#include "screens/info/terms.h"
#include "screens/login_screen.h"
#include "screens/settings/edit_password_screen.h"
#include "screens/settings/edit_username_screen.h"
#include "screens/settings/settings_icons.h"
#include "screens/settings/settings_widgets.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/text_input.h"
#include "toolkit/theme.h"
#include "utils/failure.h"
#include "utils/utils.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using settings::SettingIcon;
using settings::SettingItem;

SettingsScreen::SettingsScreen(QString country, QString language)
    : m_country(std::move(country))
    , m_language(std::move(language))
{
    setObjectName(QStringLiteral("SettingsScreen"));
    setTitle(QStringLiteral("Settings"));
    // The country decides, not m_language: "DZ" and "MA" give Arabic rows from right to left;
    // another value, even an empty one, gives the second text from left to right.
    const bool arabic = m_country == QLatin1String("DZ") || m_country == QLatin1String("MA");
    auto text = [arabic](const char* ar, const char* fr) {
        return arabic ? QString::fromUtf8(ar) : QString::fromUtf8(fr);
    };
    const QColor rowColour = toolkit::theme().onBackground;

    auto* list = new QWidget;
    list->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    // make is a factory, so a page is built at the tap, anew each time, and only when a navigator
    // is found. Looking the navigator up outside the inner lambda would be too early: the screen
    // has no parent during its constructor.
    auto push = [this](auto make) {
        return [this, make] {
            if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
                nav->push(make());
        };
    };
    m_rows << _buildSettingItem(settings::settingIcon(SettingIcon::Person, rowColour), [this] { openUsername(); },
                                text("تغيير اسم المستخدم", "Changer le nom d'utilisateur"));
    m_rows << _buildSettingItem(settings::settingIcon(SettingIcon::Lock, rowColour), [this] { openPassword(); },
                                text("تغيير كلمة المرور", "Changer le mot de passe"));
    m_rows << _buildSettingItem(settings::settingIcon(SettingIcon::Info, rowColour), push([] { return new About; }),
                                text("معلومات عنا", "À propos de nous"));
    m_rows << _buildSettingItem(settings::settingIcon(SettingIcon::Article, rowColour),
                                push([] { return new Terms; }), text("شروط الخدمة", "Conditions d'utilisation"));
    m_rows << _buildSettingItem(settings::settingIcon(SettingIcon::Privacy, rowColour),
                                push([] { return new Privacy; }), text("سياسة الخصوصية", "Privacy Policy"));
    m_rows << _buildSettingItemR([this] { velnor::spawn(signOut(), QStringLiteral("Error signing out")); },
                                 text("تسجيل الخروج", "Se déconnecter"));
    // addWidget() makes list the parent of the rows, which were created without one.
    for (SettingItem* row : m_rows)
        column->addWidget(row);
    column->addStretch(1);

    auto* area = toolkit::makePlainScrollArea();
    area->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    area->setWidget(list);
    setBody(area);
}

SettingItem* SettingsScreen::_buildSettingItem(const QIcon& icon, std::function<void()> onTap, const QString& text)
{
    auto* row = new SettingItem(icon, text, toolkit::theme().onBackground);
    connect(row, &QAbstractButton::clicked, this, std::move(onTap));
    return row;
}

SettingItem* SettingsScreen::_buildSettingItemR(std::function<void()> onTap, const QString& text)
{
    const QColor red(Qt::red);
    auto* row = new SettingItem(settings::settingIcon(SettingIcon::Logout, red), text, red);
    connect(row, &QAbstractButton::clicked, this, std::move(onTap));
    return row;
}

void SettingsScreen::openUsername()
{
    // Read at the tap, so the page gets the uid of the user signed in now; with nobody signed in
    // the tap does nothing.
    const auto user = cloud::auth()->currentUser();
    if (!user)
        return;
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new EditUsernameScreen(user->uid, new toolkit::TextEditingController));
}

void SettingsScreen::openPassword()
{
    if (!cloud::auth()->currentUser())
        return;
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new EditPasswordScreen);
}

QCoro::Task<> SettingsScreen::signOut()
{
    QPointer<SettingsScreen> self(this);
    const QString language = m_language;
    const AuthMethods auth;
    try {
        QCoro::Task<> signingOut = auth.signOut();
        co_await std::move(signingOut);
    } catch (const cloud::Error& e) {
        // The account is still signed in: the user stays here and is told why.
        velnor::logLine(QStringLiteral("Error signing out: ") + e.text());
        // The message follows the language, not the country: "fr" gives QLocale::French even when
        // the rows are Arabic, and a code QLocale does not know gives QLocale::C.
        if (self)
            showSnackBar(self, failureText(e, QLocale(language).language()));
        co_return;
    }
    if (!self)
        co_return;
    // No co_await lies between the test of self and this line, so this still exists.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->pushAndRemoveUntil(new LoginScreen(language));
}
