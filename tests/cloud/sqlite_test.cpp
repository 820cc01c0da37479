// The SQLite wrapper under the store: its statement cache.
#include "cloud/local/sqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using cloud::local::Database;

TEST(SqliteDatabase, CachedStatementsAreFoundByTheirTextNotTheirAddress)
{
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("cache.db")));
    // One buffer holding two statements in turn, as a text assembled in place
    // or a reused temporary would.
    char sql[32];
    const struct {
        const char* text;
        qint64 expected;
    } cases[] = {{"SELECT 1", 1}, {"SELECT 2", 2}, {"SELECT 1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::strcpy(sql, c.text);
        auto& s = db.cached(static_cast<const char*>(sql));
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.int64(0), c.expected);
        s.reset();
    }
    std::strcpy(sql, "garbage");
    // The cache kept its own copy of the text: a statement found again by a
    // different buffer with the same text is the one prepared before.
    auto& again = db.cached("SELECT 2");
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.int64(0), 2);
    again.reset();
}
