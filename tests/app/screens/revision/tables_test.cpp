/*
 * Pins down the contents of the three revision tables and the rules of their rows: date text,
 * ranges, keys and comparisons. Table contents are turned into short strings and compared as whole
 * lists, so a changed, missing or moved row shows up as a difference. The rules are tested on rows
 * built by hand with row(), including an incomplete end date that the tables themselves must not
 * contain. Counts and positions are fixed on purpose; adding a row means updating the expected
 * lists and the totals together.
 */
#include "screens/revision/revision_rows.h"
#include "screens/revision/revision_tables.h"

#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// day.month.year, with the end after a dash: the row's dates as written in the syllabus order.
QString span(const HistoricDate& d)
{
    QString s = QStringLiteral("%1.%2.%3").arg(d.startDay).arg(d.startMonth).arg(d.startYear);
    // endDate() has a value only for a complete end, so the three end fields can be dereferenced
    // inside this branch. A range reads 4.2.1945-11.2.1945, a single day just 24.10.1945.
    if (d.endDate())
        s += QStringLiteral("-%1.%2.%3").arg(*d.endDay).arg(*d.endMonth).arg(*d.endYear);
    return s;
}

// Builds a row from its dates alone; event and unity stay at their defaults. The end fields are
// separate arguments so that a test can leave out just one of them.
HistoricDate row(int d, int m, int y, std::optional<int> ed = {}, std::optional<int> em = {},
                 std::optional<int> ey = {})
{
    HistoricDate h;
    h.startDay = d;
    h.startMonth = m;
    h.startYear = y;
    h.endDay = ed;
    h.endMonth = em;
    h.endYear = ey;
    return h;
}

} // namespace

TEST(RevisionTables, DatesKeepTheirBindingOrderAndRanges)
{
    // In table order, which is not quite chronological; the exceptions are listed further down.
    const QStringList expected = {
        "4.2.1945-11.2.1945", "17.7.1945-2.8.1945", "6.8.1945-9.8.1945", "24.10.1945", "12.3.1947", "5.6.1947",
        "22.9.1947", "6.10.1947", "3.6.1948", "23.6.1948", "25.6.1948", "25.1.1949", "8.5.1949", "12.5.1949",
        "7.10.1949", "4.4.1949", "1.10.1949", "25.6.1950", "1.9.1951", "5.3.1953", "27.7.1953", "8.9.1954",
        "24.2.1955", "18.4.1955-24.4.1955", "5.5.1955", "14.5.1955", "14.2.1956", "17.4.1956", "29.10.1956",
        "5.11.1956", "5.1.1957", "13.8.1961", "15.9.1959-18.9.1959", "1.9.1961-6.9.1961", "7.2.1962",
        "22.10.1962", "28.10.1962", "20.6.1963", "26.5.1972", "5.9.1973-9.9.1973", "18.6.1979", "27.12.1979",
        "3.12.1989-4.12.1989", "9.11.1989", "3.10.1990", "19.11.1990-21.11.1990", "28.6.1991", "1.7.1991",
        "5.9.1991", "21.12.1991", "25.12.1991"};
    QStringList actual;
    int ranges = 0;
    for (const HistoricDate& d : historicDates()) {
        actual << span(d);
        // Counted from the fields themselves, because endDate() reports a partly filled end as no
        // end and would hide the mistake.
        const int endFields = int(d.endDay.has_value()) + int(d.endMonth.has_value()) + int(d.endYear.has_value());
        EXPECT_TRUE(endFields == 0 || endFields == 3) << span(d).toStdString() << ": all three end fields or none";
        // The comparison adds 1 for a range and 0 for a single day.
        ranges += endFields == 3;
        if (d.endDate()) {
            EXPECT_LT(d.startDate(), *d.endDate()) << span(d).toStdString();
        }
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(ranges, 9);

    // Exactly three places break the chronological order of the table.
    QStringList outOfOrder;
    const QList<HistoricDate>& t = historicDates();
    // Compares the start of each row with the row just before it, so one misplaced row is reported
    // once: 13.8.1961 is followed by 15.9.1959, but 1.9.1961 after that is in order again. Equal
    // starts do not count as a break.
    for (int i = 1; i < t.size(); ++i)
        if (t[i].startDate() < t[i - 1].startDate())
            outOfOrder << span(t[i - 1]) + " > " + span(t[i]);
    EXPECT_EQ(outOfOrder, QStringList({"7.10.1949 > 4.4.1949", "13.8.1961 > 15.9.1959-18.9.1959",
                                       "3.12.1989-4.12.1989 > 9.11.1989"}));
}

TEST(RevisionTables, EveryRowHasItsTextsAndUniqueKeys)
{
    // A set drops repeats, so its size equals the number of rows only if no key occurs twice.
    QSet<QString> dateKeys, names, terms;
    for (const HistoricDate& d : historicDates()) {
        EXPECT_FALSE(d.event.trimmed().isEmpty()) << span(d).toStdString();
        EXPECT_EQ(d.unity, "1");
        dateKeys.insert(d.formattedDate());
    }
    for (const Personnage& p : PsList()) {
        EXPECT_FALSE(p.name.trimmed().isEmpty());
        EXPECT_GT(p.description.size(), 80) << p.name.toStdString() << ": one paragraph";
        EXPECT_EQ(p.unit, "1");
        names.insert(p.name);
    }
    for (const Terme& t : termesList()) {
        EXPECT_GT(t.definition.size(), 30) << t.term.toStdString();
        terms.insert(t.term);
    }
    EXPECT_EQ(historicDates().size(), 51);
    EXPECT_EQ(PsList().size(), 29);
    EXPECT_EQ(termesList().size(), 19);
    EXPECT_EQ(dateKeys.size(), 51) << "a date's text is its key in the revision list";
    EXPECT_EQ(names.size(), 29);
    EXPECT_EQ(terms.size(), 19);

    // Two fixed rows tie the texts to their positions; row 3 is also the one the card tests use.
    EXPECT_EQ(historicDates()[0].event, "مؤتمر يالطا بين الو.م.أ - الاتحاد السوفياتي - بريطانيا");
    EXPECT_EQ(historicDates()[3].event, "تاسيس هيئة الامم المتحدة");
}

TEST(RevisionTables, TermsKeepTheirOrderSubjectsAndUnits)
{
    // Each entry is the term, a space, then subject and unit run together: H2 is subject H, unit
    // 2.
    const QStringList expected = {
        "الحرب العالمية الثانية H2", "دول المحور H3", "دول الحلفاء G1", "الفاشية G2", "النازية G3",
        "عالم الشمال H1", "عالم الجنوب H1", "العالم الثالث H1", "العالم المتقدم H1", "الليبرالية H1",
        "التنمية G1", "مؤشر التنمية البشرية G1", "الناتج المحلي (الداخلي ) الخام G1",
        "الناتج الوطني (القومي) الخام G1", "الدخل الفردي G1", "العملة الصعبة G1", "رؤوس الاموال G1",
        "الاستثمار G1", "الديونية (الديون) G1"};
    QStringList actual;
    QMap<QString, int> perSubjectUnit;
    for (const Terme& t : termesList()) {
        actual << t.term + " " + t.subject + t.unit;
        ++perSubjectUnit[t.subject + t.unit];
    }
    EXPECT_EQ(actual, expected);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces. The counts add up to the 19 terms: 7 under H and 12 under G.
    EXPECT_EQ(perSubjectUnit, (QMap<QString, int>{{"H1", 5}, {"H2", 1}, {"H3", 1}, {"G1", 10}, {"G2", 1}, {"G3", 1}}));
    // Index 14 is the income per head, whose definition is checked in full.
    EXPECT_EQ(termesList()[14].definition, "هو حاصل قسمة الدخل المحلي الخام على عدد السكان في سنة معينة");
}

TEST(RevisionTables, FormattedDateNamesEveryMonthInAsciiDigits)
{
    // In calendar order, so month m is found at m - 1.
    const QStringList months = {"جانفي", "فيفري", "مارس", "افريل", "ماي", "جوان",
                                "جويلية", "اوت", "سبتمبر", "اكتوبر", "نوفمبر", "ديسمبر"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(row(5, m, 1960).formattedDate(), "5 " + months[m - 1] + " 1960");

    struct Case {
        HistoricDate date;
        QString text;
    };
    // The ranges cover an end in the same month, in the next month and in the next year; month and
    // year are written out on both sides each time.
    const Case cases[] = {
        {row(24, 10, 1945), "24 اكتوبر 1945"},
        {row(4, 2, 1945, 11, 2, 1945), "4 فيفري 1945 - 11 فيفري 1945"},   // same month written twice
        {row(17, 7, 1945, 2, 8, 1945), "17 جويلية 1945 - 2 اوت 1945"},
        {row(30, 12, 1991, 2, 1, 1992), "30 ديسمبر 1991 - 2 جانفي 1992"},
        {row(3, 12, 1989, 4, std::nullopt, 1989), "3 ديسمبر 1989"},       // an incomplete end is no end
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.date.formattedDate(), c.text);
    // The end has a day and a year but no month, and that is enough to make it no end at all.
    EXPECT_FALSE(row(3, 12, 1989, 4, std::nullopt, 1989).endDate().has_value());
    // A start date stands for midnight at the beginning of its day.
    EXPECT_EQ(row(3, 12, 1989).startDate(), QDateTime(QDate(1989, 12, 3), QTime(0, 0)));
}

TEST(RevisionTables, ComparisonsAreOrdinalAndFollowTheDirection)
{
    // Code-unit order, not a locale's: capitals before small letters, a prefix first.
    EXPECT_LT(revision::compareOrdinal("Zebra", "apple"), 0);
    EXPECT_LT(revision::compareOrdinal("الوحدة", "الوحدة 1"), 0);
    EXPECT_LT(revision::compareOrdinal("ا", "ب"), 0);
    EXPECT_EQ(revision::compareOrdinal("نص", "نص"), 0);
    // The first characters decide: '2' is greater than '1', and the length of "10" does not
    // matter.
    EXPECT_GT(revision::compareOrdinal("2", "10"), 0) << "digits as text, not as numbers";

    // The events are ordered against the dates, so comparing by the wrong column would give the
    // wrong sign. Equal units must give 0.
    HistoricDate early = row(4, 4, 1949), late = row(7, 10, 1949);
    early.event = "ب";
    late.event = "ا";
    early.unity = late.unity = "1";
    EXPECT_LT(early.compareTo(late, "date"), 0);
    EXPECT_GT(early.compareTo(late, "event"), 0);
    EXPECT_EQ(early.compareTo(late, "unity"), 0);
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well. The
    // column of a date row is called "unity"; "unit" belongs to the other two tables and is
    // unknown here.
    try {
        early.compareTo(late, "unit");
        ADD_FAILURE() << "an unknown column must throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid column name");
    }

    // The pair is opposed on purpose: ascending by type puts a first, ascending by unit puts b
    // first.
    const Terme a{"الاستثمار", "", "G", "3"}, b{"التنمية", "", "H", "1"};
    struct Case {
        const char* column;
        SortOrder order;
        int sign;
    };
    const Case termCases[] = {
        {"type", SortOrder::ascending, -1}, {"type", SortOrder::descending, 1}, {"type", SortOrder::none, 1},
        {"unit", SortOrder::ascending, 1},  {"unit", SortOrder::descending, -1}, {"unit", SortOrder::none, -1},
    };
    for (const Case& c : termCases) {
        SCOPED_TRACE(std::string(c.column) + " " + sortOrderText(c.order).toStdString());
        const int r = a.compareTo(b, c.column, c.order);
        // Reduces the result to its sign, since only that is promised: -7 becomes 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    EXPECT_THROW(a.compareTo(b, "subject", SortOrder::ascending), std::invalid_argument);

    const Personnage p1{"x", "", "1"}, p2{"y", "", "2"};
    EXPECT_LT(p1.compareTo(p2, "unit", SortOrder::ascending), 0);
    // Personalities accept an unknown column name, where dates and terms throw.
    EXPECT_GT(p1.compareTo(p2, "anything", SortOrder::descending), 0);
    EXPECT_GT(p1.compareTo(p2, "unit", SortOrder::none), 0) << "none negates like descending";
    // All personalities share one unit, so each comparison gives 0, and negating 0 for the other
    // directions changes nothing.
    for (const Personnage& x : PsList())
        for (SortOrder o : {SortOrder::ascending, SortOrder::descending, SortOrder::none})
            EXPECT_EQ(x.compareTo(PsList().front(), "unit", o), 0);

    EXPECT_EQ(sortOrderText(SortOrder::ascending), "SortOrder.ascending");
    EXPECT_EQ(sortOrderText(SortOrder::descending), "SortOrder.descending");
    EXPECT_EQ(sortOrderText(SortOrder::none), "SortOrder.none");
}
