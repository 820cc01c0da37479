// The wide shell's app bar as a user sees it in either theme.
#include "shell_support.h"
#include "screenshot_fixture.h"
#include "wait_for.h"

#include "responsive/web_screen_layout.h"
#include "toolkit/scaffold.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "widgets/app_logo.h"

#include <QImage>
#include <QToolButton>

using shells_test::ShellFixture;

namespace {

// How far the most distinct pixel of `area` in `image` lies from `background`,
// as the largest difference of one colour channel (0 to 255).
int strongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::max({best, std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                             std::abs(c.blue() - background.blue())});
        }
    return best;
}

struct RestoreTheme {
    toolkit::Theme saved = toolkit::theme();
    ~RestoreTheme() { toolkit::ThemeManager::instance().setTheme(saved); }
};

} // namespace

TEST_F(ShellFixture, WideAppBarFollowsTheThemeAndShowsNoIconNames)
{
    RestoreTheme restore;
    toolkit::ThemeManager::instance().setTheme(AppThemes::darkTheme());
    signInAs("DZ", QStringLiteral("طالب بكالوريا"));
    loadSession();
    openShell(1280);
    auto* wide = shellAs<WebScreenLayout>();
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !wide->buttons().isEmpty(); }));

    for (bool dark : {false, true}) {   // the shell was built in the dark theme
        SCOPED_TRACE(dark ? "dark" : "light");
        toolkit::ThemeManager::instance().setTheme(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
        settle();
        auto* logo = wide->appBar()->findChild<AppLogo*>();
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->picture(), dark ? AppLogo::darkPicture() : AppLogo::lightPicture());

        testing_support::writeShot(window.get(), dark ? "12_wide_shell_dark" : "12_wide_shell_light");
        const QImage bar = wide->appBar()->grab().toImage();
        const qreal scale = bar.devicePixelRatio();
        const QColor background = toolkit::theme().background;
        QList<QToolButton*> buttons = wide->buttons();
        buttons.prepend(wide->menuButton());
        for (QToolButton* b : buttons) {
            SCOPED_TRACE(b->objectName().toStdString());
            const QRect drawn(b->mapTo(wide->appBar(), QPoint(0, 0)) * scale, b->size() * scale);
            EXPECT_GT(strongestContrast(bar, drawn, background), 120) << "the icon stands out from the bar";
            EXPECT_TRUE(b->toolTip().isEmpty()) << "no internal icon name as a tooltip";
        }
    }
}

// The Moroccan and French feeds' bar in the narrow shell is the theme's colour:
// its logo is the theme's picture, so "Vel" never turns white on a white bar.
TEST_F(ShellFixture, NarrowFeedBarLogoFollowsTheTheme)
{
    RestoreTheme restore;
    for (const char* edition : {"MA", "FR"}) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::string(edition) + (dark ? " dark" : " light"));
            toolkit::ThemeManager::instance().setTheme(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
            signInAs(QString::fromLatin1(edition), QStringLiteral("طالب بكالوريا"));
            loadSession();
            openShell(480);
            AppLogo* logo = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                for (auto* bar : window->findChildren<toolkit::AppBar*>())
                    if (bar->isVisible())
                        if ((logo = bar->findChild<AppLogo*>()))
                            return true;
                return false;
            }));
            EXPECT_EQ(logo->picture(), dark ? AppLogo::darkPicture() : AppLogo::lightPicture());
            testing_support::writeShot(window.get(), QStringLiteral("10_narrow_feed_logo_%1_%2")
                                                         .arg(QString::fromLatin1(edition), dark ? "dark" : "light"));
            // "Vel", the left part of the logo, stands out from the bar it sits on.
            auto* bar = logo->parentWidget();
            const QImage drawn = bar->grab().toImage();
            const qreal scale = drawn.devicePixelRatio();
            const QRect vel(logo->mapTo(bar, QPoint(0, 0)) * scale, QSize(logo->width() * 2 / 5, logo->height()) * scale);
            EXPECT_GT(strongestContrast(drawn, vel, drawn.pixelColor(1, 1)), 120);
        }
    }
}
