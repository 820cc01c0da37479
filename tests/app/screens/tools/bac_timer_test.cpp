/*
 * Checks the countdown to 8:00 local time on 9 June 2025 by running BacTimer on a fake clock. Each
 * test sets the clock before the timer is built, then compares shown() or the label texts with the
 * expected days, hours, minutes and seconds. Once the clock has moved on, tick() is called to
 * refresh the values. The last test compares drawn pixels instead, because the side on which a
 * minus sign lands in a right-to-left page cannot be read from the label's text.
 */
#include "screens/tools/bac_timer.h"
#include "screens/tools/study_tools_page.h"
#include "tools_test_support.h"
#include "utils/bidi_text.h"

#include <QLabel>
#include <QImage>

using Parts = BacTimer::Parts;

namespace {

// No time zone is given, so this is eight o'clock in the machine's own zone, and offsets from it
// hold wherever the tests run.
const QDateTime kTargetLocal(QDate(2025, 6, 9), QTime(8, 0));

// Strips the bidi isolates so that callers compare bare numbers. The expected lists rely on
// findChildren returning the boxes as days, hours, minutes, seconds.
QStringList boxTexts(const BacTimer& timer)
{
    QStringList texts;
    for (QLabel* label : timer.findChildren<QLabel*>(QStringLiteral("countdownValue")))
        texts << bidi::withoutIsolates(label->text());
    return texts;
}

} // namespace

TEST(BacTimer, ValuesAroundTheStartOfTheExam)
{
    struct Case {
        const char* name;
        qint64 msBefore;   // negative: after the start
        Parts expected;
    };
    constexpr qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
    // Each part carries its own sign and is cut towards zero. An hour and 30 s after the start is
    // -3630 s, giving hours -1 and seconds -30 with plain zeros between; 999 ms on either side
    // shows four zeros.
    const Case cases[] = {
        {"at the start", 0, {0, 0, 0, 0}},
        {"1d 2h 3m 4s before", d + 2 * h + 3 * m + 4 * s, {1, 2, 3, 4}},
        {"1h 30s after", -(h + 30 * s), {0, -1, 0, -30}},
        {"under a second before", 999, {0, 0, 0, 0}},
        {"under a second after", -999, {0, 0, 0, 0}},
        {"a day and a second after", -(d + s), {-1, 0, 0, -1}},
        {"a year before", 365 * d + 23 * h + 59 * m + 59 * s, {365, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::FakeClock clock(kTargetLocal.addMSecs(-c.msBefore));
        toolkit::ScopedClock use(&clock);
        BacTimer timer;
        EXPECT_EQ(timer.calculateCountdown(), c.msBefore);
        EXPECT_EQ(timer.shown(), c.expected);
        const Parts& e = c.expected;
        // Numbers are not padded: 3 minutes reads "3", not "03".
        EXPECT_EQ(boxTexts(timer), QStringList({QString::number(e.days), QString::number(e.hours),
                                                QString::number(e.minutes), QString::number(e.seconds)}));
    }
}

TEST(BacTimer, TitleAndBoxesInOrder)
{
    toolkit::FakeClock clock(kTargetLocal);
    toolkit::ScopedClock use(&clock);
    BacTimer timer;
    const auto title = timer.findChild<QLabel*>(QStringLiteral("bacTimerTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("تبقى على بكالوريا 2025"));
    EXPECT_EQ(title->font().family(), QStringLiteral("Rubik"));
    // The unit words are in labels without an object name, which tells them apart from the title
    // and the value boxes.
    QStringList words;
    for (QLabel* label : timer.findChildren<QLabel*>())
        if (label->objectName().isEmpty())
            words << label->text();
    EXPECT_EQ(words, QStringList({"يوم", "ساعة", "دقيقة", "ثانية"}));
}

TEST(BacTimer, EveryTickReadsTheClockAgain)
{
    toolkit::FakeClock clock(kTargetLocal.addSecs(-61));
    toolkit::ScopedClock use(&clock);
    BacTimer timer;
    EXPECT_EQ(timer.shown(), (Parts{0, 0, 1, 1}));
    clock.advanceMs(1000);
    timer.tick();
    EXPECT_EQ(timer.shown(), (Parts{0, 0, 1, 0}));
    // 60 s were left, so moving on by 62 s crosses the start and ends 2 s past it.
    clock.advanceMs(62 * 1000);
    timer.tick();
    EXPECT_EQ(timer.shown(), (Parts{0, 0, 0, -2}));
}

TEST(BacTimer, TheStartIsEightOnTheLocalClock)
{
    struct Case {
        const char* zone;
        QDateTime nowUtc;
        Parts expected;
    };
    const Case cases[] = {
        {"Africa/Algiers", QDateTime(QDate(2025, 6, 9), QTime(7, 0), Qt::UTC), {0, 0, 0, 0}},     // UTC+1
        {"Africa/Algiers", QDateTime(QDate(2025, 6, 9), QTime(8, 0), Qt::UTC), {0, -1, 0, 0}},
        {"America/Los_Angeles", QDateTime(QDate(2025, 6, 9), QTime(15, 0), Qt::UTC), {0, 0, 0, 0}},  // UTC-7
        {"Asia/Tokyo", QDateTime(QDate(2025, 6, 8), QTime(23, 0), Qt::UTC), {0, 0, 0, 0}},       // UTC+9
        {"UTC", QDateTime(QDate(2025, 6, 9), QTime(7, 0), Qt::UTC), {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.nowUtc.toString(Qt::ISODate).toStdString());
        // The zone must be set before toLocalTime() below, which converts with the zone in force.
        // 08:00 UTC becomes 09:00 in Algiers, one hour past the start, hence hours -1.
        toolstest::ScopedTimeZone zone(c.zone);
        toolkit::FakeClock clock(c.nowUtc.toLocalTime());
        toolkit::ScopedClock use(&clock);
        BacTimer timer;
        EXPECT_EQ(timer.shown(), c.expected);
    }
}

// The box of the drawn pixels of `image` (those not of its top-left colour).
static QRect inkBox(const QImage& image)
{
    // The corner pixel stands for the background, so the ink must not reach it.
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// `label` as it draws itself, cut to its ink.
static QImage drawnInk(QLabel* label)
{
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Passing DrawChildren alone leaves out the window background, which keeps the white fill
    // behind the text.
    label->render(&image, {}, {}, QWidget::DrawChildren);
    // Cutting to the ink makes the comparison independent of where the text sits inside the label.
    return image.copy(inkBox(image));
}

using CountdownOnItsPage = toolstest::ToolsFixture;

TEST_F(CountdownOnItsPage, ANegativeValueKeepsItsSignBeforeTheDigits)
{
    clock.set(kTargetLocal.addSecs(3600 + 30));
    auto* page = push(new StudyToolsPage);
    auto* timer = page->findChild<BacTimer*>();
    ASSERT_NE(timer, nullptr);
    const auto labels = timer->findChildren<QLabel*>(QStringLiteral("countdownValue"));
    ASSERT_EQ(labels.size(), 4);
    for (int i : {1, 3}) {   // hours -1, seconds -30
        const QString number = bidi::withoutIsolates(labels[i]->text());
        SCOPED_TRACE(number.toStdString());
        // The same number drawn in a left-to-right label: sign first, then the digits.
        // (A sibling, so that it takes the same style.)
        auto* reference = new QLabel(number, labels[i]->parentWidget());
        reference->setFont(labels[i]->font());
        reference->setAlignment(labels[i]->alignment());
        reference->setLayoutDirection(Qt::LeftToRight);
        reference->resize(labels[i]->size());
        EXPECT_EQ(drawnInk(labels[i]), drawnInk(reference));
    }
}
