/*
 * Holds the fixed choices and the checks of a course form as plain functions without state. Fee
 * and price reading is passed on to the shared tutorial functions, so the form follows the same
 * rules as their other callers. fieldMessages() judges the text fields one by one, while
 * firstFailedCheck() takes that verdict as a flag in the Draft and goes on to streams, cover,
 * lessons and files.
 */
#include "screens/tutorials/course_form_rules.h"

#include "cloud/core/text_format.h"
#include "common/log.h"

#include <cmath>

namespace course_form {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid; the same holds for plans() and streams().
const QStringList& subjects()
{
    static const QStringList list = {
        QStringLiteral("رياضيات"),          QStringLiteral("فيزياء"),
        QStringLiteral("علوم"),             QStringLiteral("هندسة ميكانيكية"),
        QStringLiteral("هندسة كهربائية"),    QStringLiteral("هندسة الطرائق"),
        QStringLiteral("هندسة مدنية"),       QStringLiteral("الادب العربي"),
        QStringLiteral("اللغة الفرنسية"),    QStringLiteral("اللغة الانجليزية"),
        QStringLiteral("التاريخ و الجغرافيا"), QStringLiteral("العلوم الاسلامية"),
        QStringLiteral("محاسبة"),           QStringLiteral("قانون"),
        QStringLiteral("اقتصاد"),           QStringLiteral("الللغة الاسبانية"),
        QStringLiteral("اللغة الايطالية"),   QStringLiteral("اللغة الالمانية"),
        QStringLiteral("الفلسفة"),          QStringLiteral("التربية البدنية"),
    };
    return list;
}

// These labels are also what feeForPlan() is given. One changed here alone would no longer match
// its plan and would get the fee for unknown labels.
const QStringList& plans()
{
    static const QStringList list = {QStringLiteral("النظام العادي"), QStringLiteral("نظام الاولوية"),
                                     QStringLiteral("نظام الامتياز")};
    return list;
}

const QStringList& streams()
{
    static const QStringList list = {
        QStringLiteral("تقني رياضي هندسة ميكانيكية"), QStringLiteral("تقني رياضي تخصص هندسة كهربائية"),
        QStringLiteral("تقني رياضي تخصص هندسة طرائق"), QStringLiteral("تقني رياضي هندسة مدنية"),
        QStringLiteral("رياضيات"),                   QStringLiteral("علوم تجريبية"),
        QStringLiteral("تسيير و اقتصاد"),             QStringLiteral("اداب و فلسفة"),
        QStringLiteral("لغات اجنبية"),
    };
    return list;
}

FeePercentages readFeePercentages(const cloud::ValueMap& data, FeePercentages current)
{
    return readTutorialFees(data, current);
}

double feeForPlan(const FeePercentages& fees, const QString& planLabel) { return fees.forPlan(planLabel); }

QStringList feeLines(const FeePercentages& fees)
{
    // formatReal keeps a decimal on whole numbers, so a fee of 5 reads "5.0 %".
    const QString start = QStringLiteral("- تقتطع المنصة ");
    return {
        start + cloud::formatReal(fees.normal) + QStringLiteral(" % من كل اشتراك اذا كانت الدورة تحت النظام العادي"),
        start + cloud::formatReal(fees.priority) + QStringLiteral(" % من كل اشتراك اذا كانت الدورة تحت نظام الاولوية"),
        start + cloud::formatReal(fees.excellence)
            + QStringLiteral(" % من كل اشتراك اذا كانت الدورة تحت النظام الامتياز"),
    };
}

std::optional<double> parsePrice(const QString& text)
{
    return parseTutorialPrice(text);
}

// The result has four entries whatever the input, so a caller can match messages to fields by
// position.
QStringList fieldMessages(const QString& title, const QString& description, const QString& notes,
                          const QString& price)
{
    QString priceMessage;
    if (price.isEmpty())
        priceMessage = QStringLiteral("يرجى إدخال المبلغ");
    else if (!parsePrice(price)) {
        // The text is already rejected here; it is read again only to choose the message.
        // "20000000" is a number above the maximum and gets the limit text, while "-5" and "abc"
        // get the general one.
        bool number = false;
        const double read = price.trimmed().toDouble(&number);
        priceMessage = number && read > kMaxTutorialPrice
                           ? QStringLiteral("يرجى إدخال سعر لا يتجاوز 10000000 DZD")
                           : QStringLiteral("يرجى إدخال سعر صحيح: رقم يساوي 0 أو أكبر");
    }
    return {
        title.isEmpty() ? QStringLiteral("يرجى إدخال اسم الدورة") : QString(),
        description.isEmpty() ? QStringLiteral("يرجى إدخال الوصف") : QString(),
        notes.isEmpty() ? QStringLiteral("يرجى إدخال الملاحظات") : QString(),
        priceMessage,
    };
}

// Checks run in a fixed order and stop at the first failure, so the user is told about one problem
// at a time.
QString firstFailedCheck(const Draft& draft)
{
    if (!draft.fieldsValid)
        return QStringLiteral("يرجى ملء جميع الحقول المطلوبة");
    if (draft.streams.isEmpty())
        return QStringLiteral("يرجى اختيار الشعب المعنية بالدورة");
    if (!draft.hasCover)
        return QStringLiteral("يرجى اختيار صورة الغلاف");
    // The first test also covers an empty list, and the conditional keeps first() from being
    // called on one.
    if (draft.lessons.isEmpty() || draft.lessons.first().file.isEmpty())
        return QStringLiteral("يرجى اختيار ملف للمقدمة ") + (draft.lessons.isEmpty() ? QString() : draft.lessons.first().name);
    // Starts at 1 because the introduction was checked above. All names are checked before any
    // file, so the message about a missing file can name its lesson.
    for (qsizetype i = 1; i < draft.lessons.size(); ++i) {
        if (draft.lessons[i].name.isEmpty())
            return QStringLiteral("يرجى اختيار عنوان للدرس");
    }
    for (qsizetype i = 1; i < draft.lessons.size(); ++i) {
        if (draft.lessons[i].file.isEmpty())
            return QStringLiteral("يرجى اختيار ملف للدرس ") + draft.lessons[i].name;
    }
    // For attached files the order is the other way round: a missing file is reported before a
    // missing title.
    for (qsizetype i = 1; i < draft.files.size(); ++i) {
        if (draft.files[i].file.isEmpty())
            return QStringLiteral("يرجى اختيار ملف للملف ") + draft.files[i].name;
    }
    for (qsizetype i = 1; i < draft.files.size(); ++i) {
        if (draft.files[i].name.isEmpty())
            return QStringLiteral("يرجى اختيار عنوان للملف ");
    }
    // Entry 0 is optional and may stay blank; it needs a title only once a file was chosen for it.
    if (!draft.files.isEmpty() && !draft.files.first().file.isEmpty() && draft.files.first().name.isEmpty())
        return QStringLiteral("يرجى اختيار عنوان للملف ");
    return {};
}

} // namespace course_form
