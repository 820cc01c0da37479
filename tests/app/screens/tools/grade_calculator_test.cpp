/*
 * Checks the grade calculator from its rules up to its pages. The first tests call the coefficient
 * tables, the edit filter and the weighted average directly, with rows of input and expected
 * result. The fixture tests then open the real screens and send key presses and clicks, so the
 * same rules are seen working together: a key press passes the filter, the field keeps or loses
 * its text, and the average and the message under the field follow. Expected averages on the pages
 * depend on the coefficients in the tables, so a changed coefficient shows up in both groups.
 */
#include "screens/tools/coefficient_tables.h"
#include "screens/tools/grade_calculation_screen.h"
#include "screens/tools/grade_rules.h"
#include "screens/tools/speciality_selection_screen.h"
#include "tools_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using studytools::coefficientsOf;
using studytools::filterGradeEdit;

namespace {

// These labels are lookup keys for grade fields, check boxes and tables, so they must match the
// tables letter for letter.
const QString kSport = QStringLiteral("تربية بدنية");
const QString kAmazigh = QStringLiteral("لغة أمازيغية");
const QString kNature = QStringLiteral("علوم طبيعية");
const QString kExperimental = QStringLiteral("علوم تجريبية");

} // namespace

TEST(CoefficientTables, EveryStreamHasItsSubjectsAndSums)
{
    struct Case {
        QString stream;
        int subjects;
        // Sum of the coefficients without the two optional subjects, which is the divisor the
        // calculator starts with.
        int withoutOptional;
        int withOptional;
        QString first;
    };
    // The rows are in the order calculatorStreams() must return, since the names gathered from
    // them are compared with it at the end. In each row the optional subjects add 3 to the sum.
    const QList<Case> cases = {
        {QStringLiteral("علوم تجريبية"), 11, 29, 32, QStringLiteral("علوم طبيعية")},
        {QStringLiteral("رياضيات"), 11, 28, 31, QStringLiteral("رياضيات")},
        {QStringLiteral("آداب و فلسفة"), 9, 26, 29, QStringLiteral("لغة عربية")},
        {QStringLiteral("تقني رياضي"), 11, 32, 35, QStringLiteral("تكنولوجيا")},
        {QStringLiteral("تسيير و اقتصاد"), 12, 33, 36, QStringLiteral("تسيير محاسبي")},
        {QStringLiteral("لغات أجنبية"), 10, 27, 30, QStringLiteral("لغة عربية")},
    };
    QStringList streams;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream.toStdString());
        streams << c.stream;
        const auto subjects = coefficientsOf(c.stream);
        // Stops here on a wrong count, so that first() is not called on an empty list.
        ASSERT_EQ(subjects.size(), c.subjects);
        EXPECT_EQ(subjects.first().name, c.first);
        int all = 0;
        int required = 0;
        QStringList optional;
        for (const auto& s : subjects) {
            all += s.coefficient;
            if (studytools::isOptionalSubject(s.name))
                optional << s.name;
            else
                required += s.coefficient;
        }
        EXPECT_EQ(required, c.withoutOptional);
        EXPECT_EQ(all, c.withOptional);
        EXPECT_EQ(optional, QStringList({kSport, kAmazigh})) << "the optional two come last";
    }
    EXPECT_EQ(studytools::calculatorStreams(), streams);
    // The two spellings differ by one hamza; the lookup is exact and does not fold such variants
    // together.
    EXPECT_TRUE(coefficientsOf(QStringLiteral("لغات اجنبية")).isEmpty()) << "the planner's spelling is another label";
}

// The filter takes the text before and after an edit and returns what the field should hold. There
// are three outcomes: the edited text is accepted, the field is emptied, or the previous text
// comes back.
TEST(GradeFilter, KeepsOnlyGradesFromZeroToTwenty)
{
    struct Case {
        const char* previous;
        const char* edited;
        const char* expected;
    };
    const Case cases[] = {
        {"", "7", "7"},
        {"1", "12", "12"},
        {"2", "20", "20"},
        {"19", "19.", "19."},
        {"19.", "19.5", "19.5"},
        {"1", "1.", "1."},
        {"2", "25", ""},        // a leading 21-29 goes
        {"3", "30", ""},        // any 3-9 followed by a digit goes
        {"", "25", ""},
        {"12", "123", ""},      // a third digit empties the field
        {"1.2", "1.25", ""},    // a second decimal too
        {"20", "20.5", "20"},   // above 20: refused, the old text stays
        {"15", "20.9", "15"},
        {"", "abc", ""},
        {"5", "-5", ""},
        {"", ".5", ""},
        {"", "1,5", ""},
        {"12", "", ""},
        {"4", "4 ", ""},
        {"", "١٢", ""},         // Arabic-Indic digits are not grades
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.previous) + " -> " + c.edited);
        // Decoding as UTF-8 matters for the row with Arabic-Indic digits, which are not ASCII.
        EXPECT_EQ(filterGradeEdit(QString::fromUtf8(c.previous), QString::fromUtf8(c.edited)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(WeightedAverage, CountsUnreadableGradesAsZeroWithTheirCoefficient)
{
    // The coefficients add up to 6, the divisor when no subject is excluded.
    const QList<studytools::SubjectCoefficient> subjects = {{"a", 3}, {"b", 1}, {"c", 2}};
    struct Case {
        const char* name;
        QHash<QString, QString> grades;
        QHash<QString, bool> included;
        double expected;
    };
    // A subject missing from the included map counts as included. An empty grade keeps its
    // coefficient in the divisor, (30 + 32) / 6, while an excluded subject leaves both sums, (30 +
    // 32) / 5. With nothing included the result is 0 instead of a division by zero, and "19."
    // reads as 19, so 3 * 19 = 57.
    const QList<Case> cases = {
        {"all counted", {{"a", "10"}, {"b", "14"}, {"c", "16"}}, {}, (30 + 14 + 32) / 6.0},
        {"empty grade counts zero", {{"a", "10"}, {"b", ""}, {"c", "16"}}, {}, (30 + 32) / 6.0},
        {"excluded subject drops out", {{"a", "10"}, {"b", "14"}, {"c", "16"}}, {{"b", false}}, (30 + 32) / 5.0},
        {"nothing counted", {{"a", "10"}}, {{"a", false}, {"b", false}, {"c", false}}, 0.0},
        {"half-typed decimal", {{"a", "19."}, {"b", "0"}, {"c", "0"}}, {}, 57 / 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(studytools::weightedAverage(subjects, c.grades, c.included), c.expected);
    }
}

struct CalculatorFixture : toolstest::ToolsFixture {
    GradeCalculationScreen* open(const QString& stream) { return push(new GradeCalculationScreen(stream)); }

    // Replaces the field's text the way a user would, one key at a time, so the filter sees each
    // intermediate text and not just the final one. An empty text leaves the field cleared by the
    // Backspace.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

TEST_F(CalculatorFixture, StreamPageOpensTheCalculatorOfTheTappedStream)
{
    auto* page = push(new SpecialitySelectionScreen);
    const auto cards = page->findChildren<QPushButton*>(QStringLiteral("streamCard"));
    QStringList labels;
    for (QPushButton* card : cards)
        labels << card->property("stream").toString();
    EXPECT_EQ(labels, studytools::calculatorStreams());

    // Index 3 is the fourth stream, whose table starts with the subject looked up below; finding
    // its field shows that the tapped stream reached the calculator.
    QTest::mouseClick(cards.at(3), Qt::LeftButton);
    toolstest::settle();
    auto* calculator = topPageAs<GradeCalculationScreen>();
    ASSERT_NE(calculator, nullptr);
    EXPECT_NE(calculator->gradeField(QStringLiteral("تكنولوجيا")), nullptr);
    // The depth counts the root page, the stream page and the calculator.
    EXPECT_EQ(nav.depth(), 3) << "the stream page stays underneath";
}

TEST_F(CalculatorFixture, AverageFollowsGradesAndTickedSubjects)
{
    auto* calc = open(kExperimental);
    EXPECT_EQ(calc->averageText(), QStringLiteral("المعدل: 0.00"));
    EXPECT_EQ(calc->gradeField(kNature)->text(), QStringLiteral("0"));
    EXPECT_FALSE(calc->includeBox(kSport)->isChecked());
    EXPECT_FALSE(calc->includeBox(kAmazigh)->isChecked());
    EXPECT_EQ(calc->includeBox(kNature), nullptr) << "only the optional subjects have a check box";

    // The subject's coefficient is 6, so 20 gives 120 points over the 29 of the required subjects.
    type(calc->gradeField(kNature), QStringLiteral("20"));
    EXPECT_EQ(calc->averageText(), QStringLiteral("المعدل: 4.14"));   // 120 / 29

    // Ticking the box brings in a subject whose grade is still 0: the points stay at 120 and the
    // divisor grows by 1.
    calc->includeBox(kSport)->click();
    EXPECT_EQ(calc->averageText(), QStringLiteral("المعدل: 4.00"));   // 120 / 30

    type(calc->gradeField(kNature), QString());
    EXPECT_EQ(calc->gradeField(kNature)->text(), QString());
    EXPECT_EQ(calc->averageText(), QStringLiteral("المعدل: 0.00")) << "an emptied field counts 0";
}

TEST_F(CalculatorFixture, SameGradeEverywhereIsTheAverage)
{
    for (const QString& stream : studytools::calculatorStreams()) {
        SCOPED_TRACE(stream.toStdString());
        auto* calc = open(stream);
        // One optional subject is ticked and the other is not, yet both get the grade below. With
        // equal grades the average is 13.50 whichever subjects count.
        calc->includeBox(kAmazigh)->click();
        for (const auto& subject : coefficientsOf(stream))
            type(calc->gradeField(subject.name), QStringLiteral("13.5"));
        EXPECT_EQ(calc->averageText(), QStringLiteral("المعدل: 13.50"));
        // Each calculator is removed before the next is opened, so pages do not pile up; calc must
        // not be used after this.
        nav.pop();
        toolstest::settle();
    }
}

TEST_F(CalculatorFixture, TypingFollowsTheGradeRules)
{
    auto* calc = open(kExperimental);
    QLineEdit* field = calc->gradeField(kNature);
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The results come from the intermediate texts: "25" is accepted as "2" and emptied by the 5,
    // while "1.25" gets as far as "1.2" before the last digit empties it.
    const Case cases[] = {{"25", ""}, {"30", ""}, {"123", ""}, {"1.25", ""}, {"20", "20"}, {"19.5", "19.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
    }
    // Typed on from "20", the point is accepted first and only the 5 is turned down, so the point
    // remains.
    type(field, QStringLiteral("20"));
    QTest::keyClicks(field, QStringLiteral(".5"));
    EXPECT_EQ(field->text(), QStringLiteral("20.")) << "20.5 is refused, the field keeps 20.";
}

TEST_F(CalculatorFixture, UnknownStreamGivesAnEmptyPage)
{
    auto* calc = open(QStringLiteral("شعبة أخرى"));
    // A stream without a table yields no subjects and so no fields, and the average falls back to
    // zero.
    EXPECT_TRUE(calc->findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(calc->averageText(), QStringLiteral("المعدل: 0.00"));
}

TEST_F(CalculatorFixture, AChangedOrRefusedGradeSaysWhyUnderItsField)
{
    auto* calc = open(kExperimental);
    QLineEdit* field = calc->gradeField(kNature);
    const QString why = QStringLiteral("بين 0 و 20");
    struct Case {
        const char* typed;
        bool explained;
    };
    // Accepted and rejected grades alternate, so each accepted one must also clear the message
    // left by the one before it.
    const Case cases[] = {{"25", true}, {"20", false}, {"1.25", true}, {"19.5", false}, {"123", true}, {"7", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(calc->gradeMessage(kNature), c.explained ? why : QString());
        // The tooltip comes and goes together with the message.
        EXPECT_EQ(field->toolTip().isEmpty(), !c.explained);
    }
    // Here the field keeps its text instead of being emptied, a separate path that must set the
    // message as well.
    type(field, QStringLiteral("20"));
    QTest::keyClicks(field, QStringLiteral(".5"));
    EXPECT_EQ(field->text(), QStringLiteral("20."));
    EXPECT_EQ(calc->gradeMessage(kNature), why) << "a refused edit is explained too";
    EXPECT_TRUE(calc->gradeMessage(QStringLiteral("رياضيات")).isEmpty()) << "only the edited field";
}
