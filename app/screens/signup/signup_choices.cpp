/*
 * Supplies the sign-up choices as lists that are built at the first call and then shared by
 * reference. The screens take the first entry as the initial selection and later recognise a
 * choice by comparing strings with the shared constants. Using those constants inside the lists is
 * what keeps these comparisons true.
 */
#include "screens/signup/signup_choices.h"

#include "utils/global_variables.h"

namespace signup {

// editionOf() in personal_signup_screen.cpp compares with these exact country names, and likewise
// with those of the French and English lists. An entry it does not know, the prompt included,
// leads to the French edition.
const QStringList& arabicCountries()
{
    static const QStringList list{kArabicCountryPrompt, QStringLiteral("الجزائر"), QStringLiteral("المغرب"),
                                  QStringLiteral("فرنسا")};
    return list;
}

const QStringList& frenchCountries()
{
    static const QStringList list{kFrenchCountryPrompt, QStringLiteral("France"), QStringLiteral("Algérie"),
                                  QStringLiteral("Maroc")};
    return list;
}

const QStringList& englishCountries()
{
    static const QStringList list{kEnglishCountryPrompt, QStringLiteral("Algeria"), QStringLiteral("Morocco"),
                                  QStringLiteral("France")};
    return list;
}

// kBacStudent opens the stream box, kTeacher and kBacHelper the subject box. The two entries
// written as literals open none, so no other code here needs a constant for them.
const QStringList& algerianCategories()
{
    static const QStringList list{kArabicCategoryPrompt, kBacStudent, kTeacher, QStringLiteral("مؤسسة"),
                                  QStringLiteral("ولي أمر"), kBacHelper};
    return list;
}

// Shares its prompt with the Algerian list, which lets one test in refusal() cover both. kTeacher
// and kBacHelper are shared too, but open no second box in this edition.
const QStringList& moroccanCategories()
{
    static const QStringList list{kArabicCategoryPrompt, kFirstYearMA, kSecondYearMA, kTeacher, kBacHelper};
    return list;
}

// Only the two student years ask for a track; the literal entries after them count as not student.
const QStringList& frenchCategories()
{
    static const QStringList list{kFrenchCategoryPrompt, kFirstYearFR, kFinalYearFR, QStringLiteral("enseignant"),
                                  QStringLiteral("ancien étudiant de bac")};
    return list;
}

// The first entry is a real stream and becomes the default, so an untouched box cannot be told
// from a deliberate pick. Reordering this list changes that default.
const QStringList& algerianStreams()
{
    static const QStringList list{
        QStringLiteral("تقني رياضي هندسة ميكانيكية"),
        QStringLiteral("تقني رياضي تخصص هندسة كهربائية"),
        QStringLiteral("تقني رياضي تخصص هندسة طرائق"),
        QStringLiteral("تقني رياضي هندسة مدنية"),
        QStringLiteral("رياضيات"),
        QStringLiteral("علوم تجريبية"),
        QStringLiteral("تسيير و اقتصاد"),
        QStringLiteral("اداب و فلسفة"),
        QStringLiteral("لغات اجنبية"),
    };
    return list;
}

// Some labels, such as "رياضيات", are also Algerian streams, so the text alone does not tell a
// subject from a stream; the screen keeps the two in separate fields.
const QStringList& algerianSubjects()
{
    static const QStringList list{
        kSubjectPrompt,
        QStringLiteral("رياضيات"),
        QStringLiteral("فيزياء"),
        QStringLiteral("علوم"),
        QStringLiteral("هندسة ميكانيكية"),
        QStringLiteral("هندسة كهربائية"),
        QStringLiteral("هندسة الطرائق"),
        QStringLiteral("هندسة مدنية"),
        QStringLiteral("الادب العربي"),
        QStringLiteral("اللغة الفرنسية"),
        QStringLiteral("اللغة الانجليزية"),
        QStringLiteral("التاريخ و الجغرافيا"),
        QStringLiteral("العلوم الاسلامية"),
        QStringLiteral("محاسبة"),
        QStringLiteral("قانون"),
        QStringLiteral("اقتصاد"),
        QStringLiteral("الللغة الاسبانية"),
        QStringLiteral("اللغة الايطالية"),
        QStringLiteral("اللغة الالمانية"),
        QStringLiteral("الفلسفة"),
        QStringLiteral("التربية البدنية"),
    };
    return list;
}

const QStringList& frenchTracks()
{
    static const QStringList list{kTrackPrompt, QStringLiteral("La voie générale"),
                                  QStringLiteral("La voie technologique"), QStringLiteral("La voie professionnelle")};
    return list;
}

// Entries are matched by exact text, so trimming a selection would stop the entry with the leading
// space from matching.
const QStringList& moroccanFirstYearStreams()
{
    static const QStringList list{
        kFirstYearStreamPrompt,
        QStringLiteral(" العلوم الرياضية"),
        QStringLiteral("العلوم التجريبية"),
        QStringLiteral("العلوم و التكنولوجيات الكهربائية"),
        QStringLiteral("العلوم والتكنولوجيات الميكانيكية"),
        QStringLiteral("العلوم الاقتصادية و التدبير"),
        QStringLiteral("الآداب و العلوم الإنسانية"),
        QStringLiteral("العلوم الشرعية"),
        QStringLiteral("الفنون التطبيقية"),
    };
    return list;
}

// Has a prompt of its own, different from the first-year one; each stream field must be compared
// with the prompt of its own list.
const QStringList& moroccanSecondYearStreams()
{
    static const QStringList list{
        kSecondYearStreamPrompt,
        QStringLiteral("مسلك علوم رياضية أ"),
        QStringLiteral("مسلك علوم رياضية ب"),
        QStringLiteral("مسلك علوم فيزيائية"),
        QStringLiteral("مسلك علوم الحياة و الارض"),
        QStringLiteral("مسلك علوم زراعية"),
        QStringLiteral("مسلك العلوم والتكنولوجيات الكهربائية"),
        QStringLiteral("مسلك العلوم والتكنولوجيات الميكانيكية"),
        QStringLiteral("مسلك فنون التطبيقية"),
        QStringLiteral("مسلك العلوم الاقتصادية"),
        QStringLiteral("مسلك علوم التدبير المحاسباتي"),
        QStringLiteral("مسلك الآداب"),
        QStringLiteral("مسلك العلوم الإنسانية"),
        QStringLiteral("مسلك علوم شرعية"),
    };
    return list;
}

} // namespace signup

// The prompt takes index 0, so the first label of wilayat is at index 1 and the 58th at index 58.
// wilayat is read at the first call, not during this file's static initialisation, and a later
// change to it would not appear here.
const QStringList& wilaya()
{
    static const QStringList list = QStringList{signup::kWilayaPrompt} + wilayat;
    return list;
}
