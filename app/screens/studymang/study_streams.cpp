/*
 * Holds fixed tables of study streams, their subjects and the kinds of study. A stream's label is
 * also its lookup key, so the texts in plannerStreams and in the table must match exactly.
 */
#include "screens/studymang/study_streams.h"

#include <QHash>

namespace studytools {
namespace {

// Shared by five of the six streams, which append this list to their own subjects.
QStringList commonSubjects()
{
    return {QStringLiteral("اللغة العربية"), QStringLiteral("اللغة الفرنسية"), QStringLiteral("اللغة الانجليزية"),
            QStringLiteral("التاريخ و الجغرافيا"), QStringLiteral("العلوم الاسلامية"), QStringLiteral("الفلسفة")};
}

const QHash<QString, QStringList>& subjectsByStream()
{
    // Built once, on the first call; later calls return the same table.
    static const QHash<QString, QStringList> table = [] {
        const QString science = QStringLiteral("علوم");
        const QString maths = QStringLiteral("رياضيات");
        const QString physics = QStringLiteral("فيزياء");
        QHash<QString, QStringList> t;
        // Order is kept: the stream's own subjects come first, then the shared ones.
        t.insert(QStringLiteral("علوم تجريبية"), QStringList{science, maths, physics} + commonSubjects());
        t.insert(QStringLiteral("رياضيات"), QStringList{maths, physics, science} + commonSubjects());
        t.insert(QStringLiteral("تقني رياضي"),
                 QStringList{QStringLiteral("تكنولوجيا"), maths, physics} + commonSubjects());
        t.insert(QStringLiteral("تسيير و اقتصاد"),
                 QStringList{maths, QStringLiteral("التسيير المحاسبي"), QStringLiteral("الاقتصاد"),
                             QStringLiteral("القانون")}
                     + commonSubjects());
        // Written out in full because maths stands second here, between shared subjects, which
        // appending the common list could not give.
        t.insert(QStringLiteral("آداب و فلسفة"),
                 {QStringLiteral("اللغة العربية"), maths, QStringLiteral("اللغة الفرنسية"),
                  QStringLiteral("اللغة الانجليزية"), QStringLiteral("التاريخ و الجغرافيا"),
                  QStringLiteral("العلوم الاسلامية"), QStringLiteral("الفلسفة")});
        t.insert(QStringLiteral("لغات اجنبية"),
                 QStringList{QStringLiteral("اللغة الاجنبية"), maths} + commonSubjects());
        return t;
    }();
    return table;
}

} // namespace

// A list of its own, since QHash keeps no order to show the streams in.
QStringList plannerStreams()
{
    return {QStringLiteral("علوم تجريبية"), QStringLiteral("رياضيات"),    QStringLiteral("تقني رياضي"),
            QStringLiteral("تسيير و اقتصاد"), QStringLiteral("آداب و فلسفة"), QStringLiteral("لغات اجنبية")};
}

QStringList getMaterialsForSpecialty(const QString& stream)
{
    // value() returns an empty list for an unknown key and adds nothing to the table.
    return subjectsByStream().value(stream);
}

QStringList studyTypes()
{
    return {QStringLiteral("دراسة درس"), QStringLiteral("حل تمارين"), QStringLiteral("مراجعة و حفظ و تكرار")};
}

QString defaultStudyType()
{
    // Relies on studyTypes never being empty; moving its first entry changes the default.
    return studyTypes().first();
}

} // namespace studytools
