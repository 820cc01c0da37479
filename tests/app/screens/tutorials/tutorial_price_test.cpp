// The course price as typed by a teacher: finite and not negative, or refused.
#include "services/tutorial_price.h"

#include <gtest/gtest.h>

TEST(TutorialPrice, ReadsFiniteNonNegativeNumbersOnly)
{
    const struct {
        const char* text;
        // Empty where the text must be refused. The rows put the upper limit at 1e7 inclusive:
        // 10000000 is read, 10000000.5 is not.
        std::optional<double> price;
    } cases[] = {
        {"1000", 1000.0}, {"0", 0.0},         {"1e3", 1000.0},      {" 1500.5 ", 1500.5}, {"-0", 0.0},
        {"-5", {}},       {"-0.01", {}},      {"NaN", {}},          {"nan", {}},          {"inf", {}},
        {"-inf", {}},     {"Infinity", {}},   {"1e400", {}},        {"abc", {}},          {"12abc", {}},
        {"", {}},         {"   ", {}},        {"1,000", {}},        {"10000000", 1e7},    {"10000000.5", {}},
        {"1e7", 1e7},     {"1.1e7", {}},      {"99999999999999999999", {}},
    };
    for (const auto& c : cases) {
        const std::optional<double> price = parseTutorialPrice(QString::fromUtf8(c.text));
        EXPECT_EQ(price, c.price) << '"' << c.text << '"';
        if (price) {
            // -0.0 compares equal to 0.0, so the equality check alone would accept a negative zero
            // for "-0"; the sign bit tells them apart.
            EXPECT_FALSE(std::signbit(*price)) << c.text;
        }
    }
}
