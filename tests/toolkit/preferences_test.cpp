/*
 * Checks that toolkit::Preferences writes typed values to a file and that a second object on the
 * same path reads them back with the same types. Each test has its own temporary directory, so no
 * stored value passes between them. The second test starts from a file that does not parse and
 * expects an empty store that can still be written.
 */
#include "toolkit/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using toolkit::Preferences;

TEST(Preferences, ValuesKeepTheirKindAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prefs.json");
    {
        Preferences p(path);
        EXPECT_TRUE(p.setString("specialty", "رياضيات"));
        EXPECT_TRUE(p.setString("looks like a number", "42"));
        EXPECT_TRUE(p.setStringList("tasks", {"{\"a\":1}", ""}));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: a round trip through one would
        // give 9007199254740992 and fail the check below.
        EXPECT_TRUE(p.setInt("session_a/b\\c", 9007199254740993LL));
        EXPECT_TRUE(p.setBool("isDarkMode", false));
        EXPECT_TRUE(p.setDouble("ratio", 0.5));
    }
    Preferences p(path);
    EXPECT_EQ(p.getString("specialty"), QString("رياضيات"));
    EXPECT_EQ(p.getString("looks like a number"), QString("42"));
    EXPECT_FALSE(p.getInt("looks like a number").has_value());
    EXPECT_EQ(p.getStringList("tasks"), QStringList({"{\"a\":1}", ""}));
    EXPECT_EQ(p.getInt("session_a/b\\c"), 9007199254740993LL);
    EXPECT_FALSE(p.getInt("session_a").has_value()) << "a slash in a key does not make a group";
    EXPECT_EQ(p.getBool("isDarkMode"), false);
    EXPECT_EQ(p.getDouble("ratio"), 0.5);
    EXPECT_FALSE(p.getString("missing").has_value());
    EXPECT_TRUE(p.remove("specialty"));
    // A fresh object looks while p is still alive, so the removal has to show without waiting for
    // p to be destroyed.
    EXPECT_FALSE(Preferences(path).contains("specialty"));
}

TEST(Preferences, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prefs.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{not json");
    }
    Preferences p(path);
    EXPECT_TRUE(p.keys().isEmpty());
    EXPECT_TRUE(p.setBool("isDarkMode", true));
    QFile aside(path + ".unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{not json"));
}
