/*
 * Checks how a task is turned into JSON text and read back, and how ISO date texts are parsed. The
 * tests start from one valid sample task and change just the part they are about. Round trips are
 * compared field by field, while the reading tests run through tables of accepted and refused
 * texts. Reading returns an optional, with an error text on failure, so a refusal is checked by
 * the absence of a value and not by a default task.
 */
#include "models/task.h"
#include "tools_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

// A valid task with fixed values. Nothing in it depends on the current day, so the exact JSON text
// can be compared.
Task sampleTask()
{
    Task t;
    t.title = QStringLiteral("مراجعة الدوال");
    t.material = QStringLiteral("رياضيات");
    t.chapter = QStringLiteral("الدوال الأسية");
    t.duration = 90min;
    t.date = MicroDateTime(QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::LocalTime));
    t.isCompleted = false;
    t.accumulatedStudyTime = 0;
    t.studyType = QStringLiteral("حل تمارين");
    return t;
}

// Compares each field separately, so a failure names the field. The dates are printed as ISO text
// because EXPECT_TRUE by itself reports just true or false.
void expectSameTask(const Task& a, const Task& b)
{
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(a.chapter, b.chapter);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_TRUE(a.date == b.date) << toIsoString(a.date).toStdString() << " vs " << toIsoString(b.date).toStdString();
    EXPECT_EQ(a.isCompleted, b.isCompleted);
    EXPECT_EQ(a.accumulatedStudyTime, b.accumulatedStudyTime);
    EXPECT_EQ(a.studyType, b.studyType);
}

} // namespace

TEST(TaskJson, WritesTheEightKeysInOrder)
{
    Task t = sampleTask();
    // The text is compared as a whole because a QJsonObject keeps its keys sorted: comparing
    // parsed objects would not notice a changed key order.
    EXPECT_EQ(t.toJson(),
              QStringLiteral("{\"title\":\"مراجعة الدوال\",\"material\":\"رياضيات\",\"chapter\":\"الدوال الأسية\","
                             "\"duration\":90,\"date\":\"2025-06-01T00:00:00.000\",\"isCompleted\":false,"
                             "\"accumulatedStudyTime\":0,\"studyType\":\"حل تمارين\"}"));

    // QTime stops at milliseconds, so the microseconds are passed separately: 120 ms and 7 µs are
    // written as .120007. A time without microseconds gets three digits, as in .000 above.
    t.date = MicroDateTime(QDateTime(QDate(2025, 6, 1), QTime(14, 5, 9, 120), Qt::LocalTime), 7);
    t.duration = 0min;
    t.isCompleted = true;
    t.accumulatedStudyTime = 3725;
    const QJsonObject o = QJsonDocument::fromJson(t.toJson().toUtf8()).object();
    EXPECT_EQ(o.value("date").toString(), QStringLiteral("2025-06-01T14:05:09.120007"));
    EXPECT_EQ(o.value("isCompleted"), QJsonValue(true));
    EXPECT_EQ(o.value("accumulatedStudyTime").toInteger(), 3725);
}

TEST(TaskJson, RoundTripKeepsEveryField)
{
    std::vector<Task> tasks;
    tasks.push_back(sampleTask());
    Task micro = sampleTask();
    // The last microsecond of 2024, .999999. Any rounding up on the way would move the task into
    // the next year.
    micro.date = MicroDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime), 999);
    micro.isCompleted = true;
    // 400 days in seconds, 34,560,000, far more than one day's study.
    micro.accumulatedStudyTime = 86400LL * 400;
    tasks.push_back(micro);
    Task awkward = sampleTask();
    // A quote, a backslash, a tab and a line break have to be escaped in JSON and come back
    // unchanged.
    awkward.title = QStringLiteral("quote \" back\\slash / tab\t new\nline");
    awkward.material.clear();
    awkward.chapter.clear();
    awkward.duration = 100000min;
    tasks.push_back(awkward);
    Task utc = sampleTask();
    utc.date = MicroDateTime(QDateTime(QDate(2025, 6, 1), QTime(23, 30), Qt::UTC), 250);
    tasks.push_back(utc);

    for (const Task& t : tasks) {
        SCOPED_TRACE(t.toJson().toStdString());
        const std::optional<Task> back = Task::fromJson(t.toJson());
        ASSERT_TRUE(back.has_value());
        expectSameTask(*back, t);
        // QDateTime treats equal instants as equal whatever their time spec, so a UTC date that
        // came back as local time could pass the comparison above in a zone without an offset.
        EXPECT_EQ(back->date.time.timeSpec(), t.date.time.timeSpec());
    }
}

TEST(TaskJson, ReadingRequiresEveryKeyWithItsType)
{
    const QString good = sampleTask().toJson();
    // Builds a variant of the good text with one key replaced, or left out when rawValue is null.
    // The value goes in as raw text just after the opening brace, so a spelling such as 90.0 or
    // 9e1 survives. Going through QJsonObject would write both as 90.
    auto with = [&](const QString& key, const QString& rawValue) {
        QJsonObject o = QJsonDocument::fromJson(good.toUtf8()).object();
        // The old entry has to go first, or the text would hold the key twice.
        o.remove(key);
        QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        if (!rawValue.isNull())
            text.insert(1, QStringLiteral("\"%1\":%2,").arg(key, rawValue));
        return text;
    };
    struct Case {
        const char* name;
        QString json;
        bool readable;
    };
    // Numbers are judged by how they are written: 90.0 and 9e1 both equal 90 but are refused. The
    // last row puts a real number inside the title's text, which must not be mistaken for the
    // duration's own value.
    const QList<Case> cases = {
        {"as written", good, true},
        {"keys in another order", with("title", "\"x\""), true},
        {"spaces around a number", with("duration", " 90 "), true},
        {"not JSON", "{title", false},
        {"not an object", "[1,2]", false},
        {"empty text", "", false},
        {"missing title", with("title", QString()), false},
        {"missing date", with("date", QString()), false},
        {"missing studyType", with("studyType", QString()), false},
        {"title not a string", with("title", "5"), false},
        {"material null", with("material", "null"), false},
        {"duration as text", with("duration", "\"90\""), false},
        {"duration a real", with("duration", "90.5"), false},
        {"duration written as a real", with("duration", "90.0"), false},
        {"duration with exponent", with("duration", "9e1"), false},
        {"study time written as a real", with("accumulatedStudyTime", "12.0"), false},
        {"study time missing", with("accumulatedStudyTime", QString()), false},
        {"completion as a number", with("isCompleted", "1"), false},
        {"completion as text", with("isCompleted", "\"true\""), false},
        {"date not a date", with("date", "\"tomorrow\""), false},
        {"date on a day that does not exist", with("date", "\"2025-02-30\""), false},
        {"number inside a text is not the duration", with("title", "\"\\\"duration\\\":1.5\""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.json.toStdString());
        QString error;
        const std::optional<Task> t = Task::fromJson(c.json, &error);
        EXPECT_EQ(t.has_value(), c.readable);
        // The error text must be filled exactly when reading fails, and stay empty when it
        // succeeds.
        EXPECT_EQ(error.isEmpty(), c.readable);
    }
}

TEST(TaskJson, DurationIsStoredInWholeMinutes)
{
    Task t = sampleTask();
    t.duration = 90min;
    // The comma is part of the search, so neither 900 nor 90.0 would match.
    EXPECT_TRUE(t.toJson().contains(QStringLiteral("\"duration\":90,")));
    EXPECT_EQ(Task::fromJson(t.toJson())->duration, 1h + 30min);
}

TEST(IsoDateTime, ReadsTheUsualForms)
{
    const auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0) {
        return MicroDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime), us);
    };
    const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int us = 0) {
        return MicroDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC), us);
    };
    struct Case {
        const char* text;
        std::optional<MicroDateTime> expected;
    };
    // Fractions are cut after six digits: .1234567 gives 123 ms and 456 µs, where rounding would
    // give 457. Offsets are converted to UTC: 01:00 at -0330 becomes 04:30, and 00:30 at +01
    // becomes 23:30 of the day before. A text without an offset is read as local time. 2025-02-29
    // is refused because 2025 is not a leap year, and digits other than 0 to 9 are refused too.
    const QList<Case> cases = {
        {"2025-06-01", local(2025, 6, 1)},
        {"20250601", local(2025, 6, 1)},
        {"2025-06-01T08:30", local(2025, 6, 1, 8, 30)},
        {"2025-06-01 08:30:15", local(2025, 6, 1, 8, 30, 15)},
        {"2025-06-01T08:30:15.5", local(2025, 6, 1, 8, 30, 15, 500)},
        {"2025-06-01T08:30:15.123456", local(2025, 6, 1, 8, 30, 15, 123, 456)},
        {"2025-06-01T08:30:15.1234567", local(2025, 6, 1, 8, 30, 15, 123, 456)},
        {"2025-06-01T08:30:15,25", local(2025, 6, 1, 8, 30, 15, 250)},
        {"20250601T083015", local(2025, 6, 1, 8, 30, 15)},
        {"2025-06-01T23:30:00Z", utc(2025, 6, 1, 23, 30)},
        {"2025-06-01T23:30:00z", utc(2025, 6, 1, 23, 30)},
        {"2025-06-01T23:30:00+01:00", utc(2025, 6, 1, 22, 30)},
        {"2025-06-01T01:00:00-0330", utc(2025, 6, 1, 4, 30)},
        {"2025-06-01T00:30:00+01", utc(2025, 5, 31, 23, 30)},
        {"", std::nullopt},
        {"2025-6-1", std::nullopt},
        {"01/06/2025", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"2025-02-29", std::nullopt},
        {"2025-06-01T25:00", std::nullopt},
        {"2025-06-01T", std::nullopt},
        {"2025-06-01 junk", std::nullopt},
        {"٢٠٢٥-٠٦-٠١", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseIsoDateTime(QString::fromUtf8(c.text));
        // ASSERT leaves the test when one side has a value and the other has none, so both can be
        // dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_TRUE(*parsed == *c.expected) << toIsoString(*parsed).toStdString();
        }
    }
}
