/*
 * Turns stored course values into display texts and colours, tolerating absent values and wrong
 * types, and creates pages that other teacher pages open by function instead of by class.
 */
#include "screens/tutorials/teacher_pages.h"

#include "cloud/core/text_format.h"
#include "screens/tutorials/add_tutorial_screen.h"
#include "screens/tutorials/add_tutorial_screen_temp.h"
#include "screens/tutorials/tutorial_detail_screen.h"

#include <cmath>

namespace teacher {
namespace {

// Infinity and NaN become 0 as well, because rounding them to an integer has no defined result.
double numberOf(const cloud::Value* v)
{
    if (!v || !v->isNumber())
        return 0;
    const double d = v->isInteger() ? double(v->asInt()) : v->asDouble();
    return std::isfinite(d) ? d : 0;
}

} // namespace

// The accepted flag is judged first, so a rejected course shows as rejected even when active is
// true.
ReviewState reviewState(const cloud::Value* accepted, const cloud::Value* active)
{
    if (!accepted || !accepted->isBool())
        return {QStringLiteral("قيد المراجعة"), QColor(0xFF, 0x98, 0x00)};
    if (!accepted->asBool())
        return {QStringLiteral("مرفوض"), QColor(0xF4, 0x43, 0x36)};
    if (active && active->isBool() && active->asBool())
        return {QStringLiteral("نشط"), QColor(0x4C, 0xAF, 0x50)};
    return {QStringLiteral("غير نشط"), QColor(0x9E, 0x9E, 0x9E)};
}

QString wholeNumberText(const cloud::Value* number)
{
    // Integers skip the detour through double, which would lose digits above 2^53. Others are
    // rounded with halves away from zero: 2.5 gives "3".
    if (number && number->isInteger())
        return QString::number(number->asInt());
    return QString::number(qint64(std::llround(numberOf(number))));
}

QString realText(const cloud::Value* number)
{
    if (number && number->isNumber() && !number->isInteger())
        return cloud::formatReal(number->asDouble());
    return cloud::formatReal(numberOf(number));
}

QString joinTimeText(const cloud::Timestamp& time)
{
    QString text = cloud::isoLocalTextShort(time.toMicros());
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    return text;
}

// Integer division: 650 gives 3 columns, and 199 gives 0, which is raised to 1.
int entryColumns(int windowWidth) { return std::max(1, windowWidth / 200); }

QWidget* makeAddTutorialScreen() { return new AddTutorialScreen; }
QWidget* makeAddTutorialScreenTemp() { return new AddTutorialScreenTemp; }
QWidget* makeTutorialDetailScreen(const cloud::ValueMap& tutorial) { return new TutorialDetailScreen(tutorial); }

} // namespace teacher
