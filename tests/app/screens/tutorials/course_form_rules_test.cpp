// The course form's rules without its widgets: prices, fee percentages and the
// shares they give, and the progress dialog's redraw.
#include "models/tutorial.h"
#include "screens/tutorials/course_form_rules.h"
#include "screens/tutorials/course_upload_progress_dialog.h"

#include "common/log.h"
#include "toolkit/clock.h"

#include <gtest/gtest.h>

#include <optional>

using course_form::FeePercentages;

TEST(CourseFormRules, PriceTexts)
{
    // A price must be a finite number, zero or more, and take up the whole text: "1e3" is 1000,
    // while "12abc" is refused and not read as 12. NaN and the infinities are refused although
    // they name floating-point values.
    const struct {
        const char* text;
        std::optional<double> price;
    } cases[] = {
        {"1000", 1000.0}, {"0", 0.0},           {"1e3", 1000.0},        {"1499.5", 1499.5},
        {"-5", std::nullopt}, {"NaN", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt},   {"12abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(course_form::parsePrice(QString::fromUtf8(c.text)), c.price) << c.text;

    // The price field has its own message for a text that is no price.
    const QString refused = course_form::fieldMessages("t", "d", "n", "-5").value(3);
    // The messages come in field order, and index 3 is the price. A text that is no price gets a
    // different message from a price left out.
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_NE(refused, "يرجى إدخال المبلغ");
    EXPECT_EQ(course_form::fieldMessages("t", "d", "n", "").value(3), "يرجى إدخال المبلغ");
    EXPECT_EQ(course_form::fieldMessages("t", "d", "n", "1e3"), QStringList({"", "", "", ""}));
}

// Each fee key is read on its own, integers and reals alike; what is missing or
// unusable keeps its value and is logged, and shares follow the plan's fee.
TEST(CourseFormRules, SharesByPlanPriceAndFeeSettings)
{
    const QString normal = "النظام العادي", priority = "نظام الاولوية", excellence = "نظام الامتياز";
    struct Case {
        const char* name;
        cloud::ValueMap settings;
        QString plan;
        double price;
        // The fee is a percentage, the two shares are amounts: the platform gets price x fee / 100
        // and the teacher the rest. At 250 with a fee of 12 that is 30 and 220.
        double fee, platform, teacher;
        const char* logged; // nullptr: nothing logged
    };
    // The defaults are 5 for normal, 40 for priority and 70 for excellence. A fee of -3 for
    // excellence is dropped for 70, so a price of 100 splits into 70 and 30. The "fees" and "tva"
    // keys may be missing without a log line. A plan outside the three takes a fixed 5, even where
    // normalfees is 9.
    const Case cases[] = {
        {"reals, priority", {{"fees", 1.0}, {"tva", 19.0}, {"normalfees", 5.0}, {"priorityfees", 40.0},
                             {"superiorfees", 70.0}}, priority, 1000, 40, 400, 600, nullptr},
        {"integer fees, no fees and no tva", {{"normalfees", qint64(10)}, {"priorityfees", qint64(30)},
                                              {"superiorfees", qint64(60)}}, excellence, 1000, 60, 600, 400, nullptr},
        {"integer fee, normal plan", {{"normalfees", qint64(12)}, {"priorityfees", 40.0}, {"superiorfees", 70.0}},
         normal, 250, 12, 30, 220, nullptr},
        {"missing priority fee keeps 40", {{"normalfees", qint64(8)}, {"superiorfees", qint64(65)}}, priority, 500,
         40, 200, 300, "priorityfees"},
        {"text fee keeps the default", {{"normalfees", "7"}, {"priorityfees", 40.0}, {"superiorfees", 70.0}}, normal,
         100, 5, 5, 95, "normalfees"},
        {"negative fee keeps the default", {{"normalfees", 5.0}, {"priorityfees", 40.0}, {"superiorfees", -3.0}},
         excellence, 100, 70, 70, 30, "superiorfees"},
        {"fee above 100 keeps the default", {{"normalfees", 5.0}, {"priorityfees", 140.0}, {"superiorfees", 70.0}},
         priority, 1000, 40, 400, 600, "priorityfees"},
        {"free course", {}, priority, 0, 40, 0, 0, "normalfees"},
        {"unknown plan takes 5", {{"normalfees", 9.0}, {"priorityfees", 40.0}, {"superiorfees", 70.0}}, "عادي", 200,
         5, 10, 190, nullptr},
    };
    for (const Case& c : cases) {
        // Each case has its own capture, so lines logged by an earlier case cannot count for this
        // one.
        velnor::LogCapture log;
        const FeePercentages fees = course_form::readFeePercentages(c.settings);
        const double fee = course_form::feeForPlan(fees, c.plan);
        EXPECT_DOUBLE_EQ(fee, c.fee) << c.name;
        EXPECT_DOUBLE_EQ(course_plan::platformShare(c.price, fee), c.platform) << c.name;
        EXPECT_DOUBLE_EQ(course_plan::teacherShare(c.price, fee), c.teacher) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.contains(QStringLiteral("in settings/tutorial"))) << c.name;
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << c.name;
        } else {
            // Usable settings must be read silently; on failure the captured lines are printed to
            // show what was logged.
            EXPECT_TRUE(log.lines().isEmpty()) << c.name << "\n" << log.joined().toStdString();
        }
    }
    // The lines of the form write each percentage as a real number.
    EXPECT_EQ(course_form::feeLines(course_form::readFeePercentages(
                  {{"normalfees", qint64(5)}, {"priorityfees", 40.5}, {"superiorfees", qint64(70)}})),
              QStringList({"- تقتطع المنصة 5.0 % من كل اشتراك اذا كانت الدورة تحت النظام العادي",
                           "- تقتطع المنصة 40.5 % من كل اشتراك اذا كانت الدورة تحت نظام الاولوية",
                           "- تقتطع المنصة 70.0 % من كل اشتراك اذا كانت الدورة تحت النظام الامتياز"}));
}

// The dialog shows what the progress was at its last redraw, every 100 ms, and
// the two waiting lines only at exactly 100 %.
TEST(CourseUploadProgress, RedrawsEveryHundredMilliseconds)
{
    toolkit::FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    // Installed before the dialog is built, so that the dialog's refresh runs on this clock and
    // moves only with advanceMs.
    toolkit::setClock(&clock);
    double progress = 0;
    {
        // The dialog asks this function for the progress at each redraw. It captures by reference,
        // so the variable is declared outside the block and outlives the dialog.
        CourseUploadProgressDialog dialog([&progress] { return progress; });
        int redraws = 0;
        QObject::connect(&dialog, &CourseUploadProgressDialog::refreshed, [&redraws] { ++redraws; });
        EXPECT_EQ(dialog.percentText(), "0.00%");
        progress = 200.0 / 3.0;
        clock.advanceMs(99);
        // At 99 ms the redraw is not due, so the old text stays although the progress has changed.
        EXPECT_EQ(dialog.percentText(), "0.00%");
        clock.advanceMs(1);
        EXPECT_EQ(dialog.percentText(), "66.67%");
        // The bar counts in thousandths: 66.666... % is 666.67, rounded to 667.
        EXPECT_EQ(dialog.barPermille(), 667);
        EXPECT_FALSE(dialog.showsWaitingLines());
        progress = 99.999;
        clock.advanceMs(100);
        EXPECT_EQ(dialog.percentText(), "100.00%");
        // 99.999 already reads as 100.00% with two decimals, but the waiting lines depend on the
        // value itself and not on the rounded text.
        EXPECT_FALSE(dialog.showsWaitingLines());
        progress = 100.0;
        clock.advanceMs(100);
        EXPECT_EQ(dialog.percentText(), "100.00%");
        EXPECT_TRUE(dialog.showsWaitingLines());
        // One redraw each at 100, 200 and 300 ms; the first drawing happened before the counter
        // was connected.
        EXPECT_EQ(redraws, 3);
    }
    // The refresh goes with the dialog.
    EXPECT_FALSE(clock.nextTimerDue().has_value());
    // The toolkit holds only a pointer to the clock, so it is cleared before the local clock goes
    // out of scope.
    toolkit::setClock(nullptr);
}
