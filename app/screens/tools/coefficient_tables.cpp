/*
 * Holds a fixed table from stream label to subjects with their coefficients. It is built once, on
 * first use, and read by label. The stream labels are written both in the table and in
 * calculatorStreams, and must match character for character, or a listed stream would have no
 * subjects.
 */
#include "screens/tools/coefficient_tables.h"

#include <QHash>

namespace studytools {
namespace {

// Shared by the table rows and isOptionalSubject, so both compare the same text.
const QString kSport = QStringLiteral("تربية بدنية");
const QString kAmazigh = QStringLiteral("لغة أمازيغية");

const QHash<QString, QList<SubjectCoefficient>>& table()
{
    // A local static is built at the first call and kept until the program ends, so the returned
    // reference stays valid.
    static const QHash<QString, QList<SubjectCoefficient>> t = [] {
        const QString arabic = QStringLiteral("لغة عربية");
        const QString islamic = QStringLiteral("علوم اسلامية");
        const QString histGeo = QStringLiteral("تاريخ وجغرافيا");
        const QString philosophy = QStringLiteral("فلسفة");
        const QString french = QStringLiteral("لغة فرنسية");
        const QString english = QStringLiteral("لغة إنجليزية");
        const QString maths = QStringLiteral("رياضيات");
        const QString physics = QStringLiteral("علوم فيزيائية");
        const QString nature = QStringLiteral("علوم طبيعية");
        // Appended to each stream, so these two come last in display order, with the same
        // coefficients everywhere.
        const QList<SubjectCoefficient> optional = {{kSport, 1}, {kAmazigh, 2}};

        QHash<QString, QList<SubjectCoefficient>> h;
        // The order written here is the display order. The coefficients add up to 29, or 32 with
        // both optional subjects.
        h.insert(QStringLiteral("علوم تجريبية"),
                 QList<SubjectCoefficient>{{nature, 6}, {maths, 5}, {physics, 5}, {arabic, 3}, {islamic, 2},
                                           {histGeo, 2}, {philosophy, 2}, {french, 2}, {english, 2}}
                     + optional);
        // The stream label equals the name of its first subject; one is the hash key and the other
        // a list value, so they do not clash.
        h.insert(QStringLiteral("رياضيات"),
                 QList<SubjectCoefficient>{{maths, 7}, {physics, 6}, {arabic, 3}, {nature, 2}, {islamic, 2},
                                           {histGeo, 2}, {philosophy, 2}, {french, 2}, {english, 2}}
                     + optional);
        h.insert(QStringLiteral("آداب و فلسفة"),
                 QList<SubjectCoefficient>{{arabic, 6}, {philosophy, 6}, {histGeo, 4}, {french, 3}, {english, 3},
                                           {maths, 2}, {islamic, 2}}
                     + optional);
        // A subject found in one stream only has its name written in place rather than in a shared
        // constant.
        h.insert(QStringLiteral("تقني رياضي"),
                 QList<SubjectCoefficient>{{QStringLiteral("تكنولوجيا"), 7}, {maths, 6}, {physics, 6}, {arabic, 3},
                                           {islamic, 2}, {histGeo, 2}, {philosophy, 2}, {french, 2}, {english, 2}}
                     + optional);
        h.insert(QStringLiteral("تسيير و اقتصاد"),
                 QList<SubjectCoefficient>{{QStringLiteral("تسيير محاسبي"), 6}, {maths, 5},
                                           {QStringLiteral("إقتصاد ومناجمنت"), 5}, {histGeo, 4}, {arabic, 3},
                                           {QStringLiteral("قانون"), 2}, {islamic, 2}, {philosophy, 2}, {french, 2},
                                           {english, 2}}
                     + optional);
        h.insert(QStringLiteral("لغات أجنبية"),
                 QList<SubjectCoefficient>{{arabic, 5}, {french, 5}, {english, 5},
                                           {QStringLiteral("لغة أجنبية ثالثة"), 4}, {islamic, 2}, {histGeo, 2},
                                           {philosophy, 2}, {maths, 2}}
                     + optional);
        return h;
    }();
    return t;
}

} // namespace

// Written out by hand because a QHash keeps no useful order of its keys.
QStringList calculatorStreams()
{
    return {QStringLiteral("علوم تجريبية"), QStringLiteral("رياضيات"),        QStringLiteral("آداب و فلسفة"),
            QStringLiteral("تقني رياضي"),   QStringLiteral("تسيير و اقتصاد"), QStringLiteral("لغات أجنبية")};
}

QList<SubjectCoefficient> coefficientsOf(const QString& stream)
{
    // value() gives an empty list for an unknown label and, unlike operator[], adds nothing to the
    // table.
    return table().value(stream);
}

bool isOptionalSubject(const QString& name)
{
    // Goes by the exact name alone, whatever the stream.
    return name == kSport || name == kAmazigh;
}

} // namespace studytools
