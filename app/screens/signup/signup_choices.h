#pragma once
// The choice lists of the sign-up steps, each in the order the pages show it.
// Every list but the Algerian streams starts with its prompt, the value a
// choice holds until the user picks an entry. Entries are kept exactly as the
// accounts store them (including the leading space of " العلوم الرياضية").
#include <QString>
#include <QStringList>

namespace signup {

// The edition step's country names, by device language.
inline const QString kArabicCountryPrompt = QStringLiteral("اختر البلد");
inline const QString kFrenchCountryPrompt = QStringLiteral("Choisissez le pays");
inline const QString kEnglishCountryPrompt = QStringLiteral("Select country");
const QStringList& arabicCountries();
const QStringList& frenchCountries();
const QStringList& englishCountries();

inline const QString kWilayaPrompt = QStringLiteral("اختر ولايتك");

// Categories.
inline const QString kArabicCategoryPrompt = QStringLiteral("اختر فئة المستخدم");
inline const QString kFrenchCategoryPrompt = QStringLiteral("Sélectionner la catégorie d'utilisateur");
inline const QString kBacStudent = QStringLiteral("طالب بكالوريا");
inline const QString kTeacher = QStringLiteral("استاذ");
inline const QString kBacHelper = QStringLiteral("مساعد لطلاب البكالوريا");
inline const QString kFirstYearMA = QStringLiteral("طالب اولى باك");
inline const QString kSecondYearMA = QStringLiteral("طالب ثانية باك");
inline const QString kFirstYearFR = QStringLiteral("étudiant première");
inline const QString kFinalYearFR = QStringLiteral("étudiant terminale");
const QStringList& algerianCategories();
const QStringList& moroccanCategories();
const QStringList& frenchCategories();

// Streams, tracks and teaching subjects.
inline const QString kSubjectPrompt = QStringLiteral("اختيار غير ممكن");
inline const QString kTrackPrompt = QStringLiteral("Sélectionner la voie");
inline const QString kFirstYearStreamPrompt = QStringLiteral("اختر الشعبة");
inline const QString kSecondYearStreamPrompt = QStringLiteral("اختر المسلك");
const QStringList& algerianStreams();
const QStringList& algerianSubjects();
const QStringList& frenchTracks();
const QStringList& moroccanFirstYearStreams();
const QStringList& moroccanSecondYearStreams();

} // namespace signup

// The province choice of the sign-up: the prompt "اختر ولايتك", then the 58
// province labels of `wilayat` in the same order. Built at its first use.
const QStringList& wilaya();
