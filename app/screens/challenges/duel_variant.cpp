/*
 * Builds the two fixed sets of texts, flags and table pointers that turn the shared duel screens
 * Arabic or French. Each set is filled by its own builder on the first request, kept in a
 * function-local static and handed out by const reference. Because that object lives until the
 * program ends, a page can hold the reference as a member instead of copying the texts. The texts
 * are joined by the screens without adding spaces, so prefixes and suffixes bring their own.
 */
#include "screens/challenges/duel_variant.h"

namespace duel {
namespace {

// Assigns each field of DuelVariant by hand. A field added to the struct has to be set here and in
// the French builder, because a forgotten QString stays empty without any error.
DuelVariant makeArabic()
{
    DuelVariant v;
    v.french = false;
    v.language = QStringLiteral("ar");
    // Goes to QuestionRound through QuestionPage as the bank to play from, so it must match the
    // stored collection name exactly.
    v.bank = QStringLiteral("questions");
    // Only the address is kept, so the referenced tables must outlive the variant.
    v.tables = &algerianTables();
    v.rightToLeft = true;
    v.hasAds = true;
    v.choiceTitle = QStringLiteral("اختر المواد و الوحدات");
    v.explainFirst = QStringLiteral("كلما اخترت مواد ووحدات اكثر، كلما زادت فرصة ايجاد منافس لك");
    v.explainSecond = QStringLiteral("نحن نضيف تدريجيا بقية المواد و الوحدات تدريجيا طيلة السنة");
    v.selectAllSubjects = QStringLiteral("اختر جميع المواد");
    v.selectAllChapters = QStringLiteral("اختر جميع الوحدات");
    v.ok = QStringLiteral("تم");
    v.pickAtLeastOne = QStringLiteral("يرجى اختيار مادة واحدة وفصل واحد على الأقل.");
    v.readFailed = QStringLiteral("تعذر تحميل معلوماتك، حاول مرة اخرى");
    v.saveFailed = QStringLiteral("تعذر حفظ اختيارك، حاول مرة اخرى");
    v.waitingTitle = QStringLiteral("البحث عن منافس");
    v.searching = QStringLiteral("جاري البحث");
    v.usuallyUnderAMinute = QStringLiteral("نجد لك منافس في اقل من دقيقة عادة");
    v.loadingQuestions = QStringLiteral("Loading Questions");
    // Appended directly to the one-based number, so the leading space is what separates the two in
    // the title.
    v.questionSuffix = QStringLiteral(" السؤال");
    v.timeLeftPrefix = QStringLiteral("الوقت المتبقى للاجابة: ");
    v.secondsSuffix = QStringLiteral(" ثانية");
    v.partnerGoneQuestions = QStringLiteral("غادر المنافس التحدي قبل بدايته");
    v.pointsHeading = QStringLiteral("النقاط");
    v.tie = QStringLiteral("انه تعادل");
    // Followed by either `you` or `opponent` on the result screen, hence the trailing space after
    // the colon.
    v.winnerPrefix = QStringLiteral("الفائز: ");
    v.you = QStringLiteral("انت");
    v.opponent = QStringLiteral("المنافس");
    v.waitingForOther = QStringLiteral("الانتظار للمنافس الاخر الانتهاء لاعلان نتيجة التحدي");
    v.pointsPrefix = QStringLiteral("النقاط: ");
    v.notFinished = QStringLiteral("لم ينهي بعد");
    v.congratulations = QStringLiteral("الف مبروك");
    v.partnerGoneResult = QStringLiteral("غادر المنافس التحدي دون ان ينهيه، نقاطك محفوظة");
    v.leaderboardTitle = QStringLiteral("قائمة الاوائل في التحديات");
    v.pointSuffix = QStringLiteral(" نقطة");
    v.ownNameFallback = QStringLiteral("انت");
    return v;
}

// Mirrors makeArabic field by field, with its own question bank and tables, left-to-right layout
// and no advertising.
DuelVariant makeFrenchVariant()
{
    DuelVariant v;
    v.french = true;
    v.language = QStringLiteral("fr");
    v.bank = QStringLiteral("questionsfr");
    v.tables = &frenchTables();
    v.rightToLeft = false;
    v.hasAds = false;
    v.choiceTitle = QStringLiteral("Choisir les matériaux et les chapitres");
    v.explainFirst = QStringLiteral("Plus vous choisissez de Matière et des chapitres, plus grandes sont vos chances "
                                    "de trouver un concurrent pour vous.");
    v.explainSecond =
        QStringLiteral(" Nous ajoutons progressivement le reste des matériaux et les chapitres tout au long de l'année.");
    v.selectAllSubjects = QStringLiteral("Sélectionner tous les Matières");
    v.selectAllChapters = QStringLiteral("Sélectionner toutes les chapitres");
    v.ok = QStringLiteral("OK");
    v.pickAtLeastOne = QStringLiteral("Veuillez sélectionner au moins un Matière et un chapitre.");
    v.readFailed = QStringLiteral("Impossible de charger vos informations, réessayez.");
    v.saveFailed = QStringLiteral("Impossible d'enregistrer votre choix, réessayez.");
    v.waitingTitle = QStringLiteral("Trouver un concurrent");
    v.searching = QStringLiteral("Recherche...");
    v.usuallyUnderAMinute = QStringLiteral(" Nous trouvons généralement un concurrent pour vous en moins d'une minute.");
    v.loadingQuestions = QStringLiteral("Loading Questions");
    v.questionSuffix = QStringLiteral(" Question");
    v.timeLeftPrefix = QStringLiteral("Temps restant pour la réponse\u00A0: ");
    v.secondsSuffix = QStringLiteral(" secondes");
    v.partnerGoneQuestions = QStringLiteral("Le concurrent a quitté le défi avant son début");
    v.pointsHeading = QString();
    v.tie = QStringLiteral("Il est nul dans ce défi");
    v.winnerPrefix = QStringLiteral("gagnant: ");
    v.you = QStringLiteral("Vous");
    v.opponent = QStringLiteral("Concurrent");
    v.waitingForOther = QStringLiteral("Attendez que l'autre concurrent ait fini pour annoncer le résultat du défi");
    v.pointsPrefix = QStringLiteral("Les points: ");
    v.notFinished = QStringLiteral("Il n'a pas encore fini");
    v.congratulations = QStringLiteral("Félicitations");
    v.partnerGoneResult = QStringLiteral("Le concurrent a quitté le défi sans le finir, vos points sont gardés");
    v.leaderboardTitle = QStringLiteral("Liste des meilleurs du challenge");
    // Follows the stored total as it is, so a total of 12 is shown as "12 point".
    v.pointSuffix = QStringLiteral(" point");
    v.ownNameFallback = QStringLiteral("Vous");
    return v;
}

} // namespace

// C++ initialises a function-local static once, even with concurrent first callers, so later calls
// return the same object.
const DuelVariant& arabicDuel()
{
    static const DuelVariant v = makeArabic();
    return v;
}

// Independent of the Arabic set: the French texts are built only when this is first called.
const DuelVariant& frenchDuel()
{
    static const DuelVariant v = makeFrenchVariant();
    return v;
}

} // namespace duel
