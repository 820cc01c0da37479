/*
 * Checks that the theme provider starts dark, then applies a stored preference later from the
 * event loop, and that the toolkit's global theme follows it.
 */
#include "providers/theme_provider.h"
#include "toolkit/preferences.h"
#include "utils/app_themes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(ThemeProvider, StartsDarkAndFollowsAStoredChoiceOnlyWhenThereIsOne)
{
    const struct {
        const char* name;
        std::optional<bool> stored;
        ThemeMode expected;
        // A stored true still notifies once although the mode stays dark; only a missing value
        // gives no notification.
        int notifications;
    } cases[] = {
        {"nothing stored", std::nullopt, ThemeMode::Dark, 0},
        {"stored false", false, ThemeMode::Light, 1},
        {"stored true", true, ThemeMode::Dark, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // A fresh file for each case keeps one case's stored choice out of the next.
        toolkit::Preferences::useFile(dir.filePath("prefs.json"));
        if (c.stored)
            toolkit::Preferences::instance().setBool("isDarkMode", *c.stored);

        ThemeProvider provider;
        followThemeProvider(&provider);
        // Attached after construction, so it counts only what is emitted once events run.
        QSignalSpy changed(&provider, &ThemeProvider::changed);
        EXPECT_EQ(provider.themeMode(), ThemeMode::Dark) << "the first frame is drawn dark";
        EXPECT_EQ(toolkit::theme().surface, AppThemes::darkTheme().surface);

        // With no notification expected there is nothing to wait for, so a fixed pause gives an
        // unwanted one time to appear.
        if (c.notifications > 0)
            EXPECT_TRUE(changed.wait(2000));
        else
            QTest::qWait(100);
        EXPECT_EQ(changed.size(), c.notifications);
        EXPECT_EQ(provider.themeMode(), c.expected);
        const toolkit::Theme& expected =
            c.expected == ThemeMode::Dark ? AppThemes::darkTheme() : AppThemes::lightTheme();
        EXPECT_EQ(toolkit::theme().dark, expected.dark);
        EXPECT_EQ(toolkit::theme().background, expected.background);
    }
}
