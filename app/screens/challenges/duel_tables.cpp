/*
 * Holds the subject and chapter catalogues of two duels and answers which entries a stream may
 * see. Each catalogue is built once, on first use, and then only read. A caller turns a stream
 * name into a code with streamCode() and passes that code with a catalogue to the two filters.
 * Matching is by exact text throughout, so names and codes must be spelled alike wherever they
 * appear.
 */
#include "screens/challenges/duel_tables.h"

namespace duel {
namespace {

// The same nine codes that streamCode() can return for a known name; a code added in one place is
// needed in the other.
QStringList allNine()
{
    return {QStringLiteral("M"),    QStringLiteral("TMGM"), QStringLiteral("TMGC"),
            QStringLiteral("TMGP"), QStringLiteral("TMGE"), QStringLiteral("S"),
            QStringLiteral("EG"),   QStringLiteral("LP"),   QStringLiteral("LE")};
}

// Subjects are listed in the order in which offeredSubjects() returns them. Chapters are written
// separately, for the subjects that have some, and joined to the subjects at the end.
DuelTables makeAlgerian()
{
    const QStringList all = allNine();
    DuelTables t;
    t.subjects = {
        {QStringLiteral("رياضيات"), all},
        {QStringLiteral("فيزياء"),
         {QStringLiteral("M"), QStringLiteral("TMGM"), QStringLiteral("TMGC"), QStringLiteral("TMGP"),
          QStringLiteral("TMGE"), QStringLiteral("S")}},
        {QStringLiteral("علوم"), {QStringLiteral("M"), QStringLiteral("S")}},
        {QStringLiteral("هندسة ميكانيكية"), {QStringLiteral("TMGM")}},
        {QStringLiteral("هندسة كهربائية"), {QStringLiteral("TMGE")}},
        {QStringLiteral("هندسة الطرائق"), {QStringLiteral("TMGP")}},
        {QStringLiteral("هندسة مدنية"), {QStringLiteral("TMGC")}},
        {QStringLiteral("الادب العربي"), all},
        {QStringLiteral("اللغة الفرنسية"), all},
        {QStringLiteral("اللغة الانجليزية"), all},
        {QStringLiteral("التاريخ"), all},
        {QStringLiteral("الجغرافيا"), all},
        {QStringLiteral("العلوم الاسلامية"), all},
        {QStringLiteral("محاسبة"), {QStringLiteral("EG")}},
        {QStringLiteral("قانون"), {QStringLiteral("EG")}},
        {QStringLiteral("اقتصاد"), {QStringLiteral("EG")}},
        {QStringLiteral("اللغة الاسبانية"), {QStringLiteral("LE")}},
        {QStringLiteral("اللغة الايطالية"), {QStringLiteral("LE")}},
        {QStringLiteral("اللغة الالمانية"), {QStringLiteral("LE")}},
        {QStringLiteral("الفلسفة"), all},
    };
    // Each subject name here must equal one in the list above; an entry with an unknown name would
    // be dropped silently by the join below.
    const QList<ChapterEntry> withChapters = {
        {QStringLiteral("رياضيات"),
         {{QStringLiteral("المكتسبات القبلية"),
           {QStringLiteral("TMGM"), QStringLiteral("TMGC"), QStringLiteral("TMGP"), QStringLiteral("TMGE"),
            QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("EG")}},
          {QStringLiteral("مكتسبات قبلية"), {QStringLiteral("LP"), QStringLiteral("LE")}}}},
        {QStringLiteral("علوم"), {{QStringLiteral("العلوم الطبيعية و الحياة"), {QStringLiteral("S")}}}},
        {QStringLiteral("اللغة الفرنسية"), {{QStringLiteral("مصطلحات النص التاريخي"), all}}},
        {QStringLiteral("التاريخ"),
         {{QStringLiteral("تواريخ الوحدة الاولى"), all}, {QStringLiteral("شخصيات الوحدة الاولى"), all}}},
        {QStringLiteral("الجغرافيا"),
         {{QStringLiteral("تواريخ الوحدة الاولى"), all}, {QStringLiteral("شخصيات الوحدة الاولى"), all}}},
        {QStringLiteral("اللغة الانجليزية"), {{QStringLiteral("مصطلحات الوحدة الاولى"), all}}},
    };
    // Gives every subject a chapter entry, in subject order, with an empty list when nothing
    // matches. Should a subject appear twice in withChapters, the later entry would win, since the
    // search does not stop at the first.
    for (const SubjectRow& s : t.subjects) {
        ChapterEntry entry{s.name, {}};
        for (const ChapterEntry& c : withChapters)
            if (c.subject == s.name)
                entry.chapters = c.chapters;
        t.chapters.append(entry);
    }
    return t;
}

DuelTables makeFrench()
{
    const QStringList names = {
        QStringLiteral("Espagnol"),
        QStringLiteral("Enseignement Moral et Civique"),
        QStringLiteral("Enseignements Scientifiques"),
        QStringLiteral("Mathématiques"),
        QStringLiteral("Numérique et Sciences Informatiques"),
        QStringLiteral("Histoire"),
        QStringLiteral("Anglais"),
        QStringLiteral("Science économiques et Socials"),
        QStringLiteral("Allemand"),
        QStringLiteral("Science de vie et de Terre"),
        QStringLiteral("Physique-Chimie"),
        QStringLiteral("Philosophie"),
        QStringLiteral("Géographie"),
    };
    // An ordinary code compared by equality, not a wildcard. It is also what streamCode() returns
    // for a name it does not know, so that result selects all of these subjects.
    const QStringList all = {QStringLiteral("ALL")};
    DuelTables t;
    for (const QString& name : names) {
        t.subjects.append({name, all});
        // Each subject gets exactly one chapter, and only the English one differs.
        const QString chapter =
            name == QStringLiteral("Anglais") ? QStringLiteral("Expression oral") : QStringLiteral("Grammaire");
        t.chapters.append({name, {{chapter, all}}});
    }
    return t;
}

} // namespace

const DuelTables& algerianTables()
{
    // Initialised on the first call, which the language makes thread-safe; the returned reference
    // stays valid until the program's static objects are destroyed.
    static const DuelTables t = makeAlgerian();
    return t;
}

const DuelTables& frenchTables()
{
    static const DuelTables t = makeFrench();
    return t;
}

// Needs the full stream name, with no trimming or partial match. An empty or unknown name falls
// through to "ALL", which no Algerian row lists, so the Algerian filters then return nothing.
QString streamCode(const QString& streamName)
{
    static const QList<std::pair<QString, QString>> codes = {
        {QStringLiteral("تقني رياضي هندسة ميكانيكية"), QStringLiteral("TMGM")},
        {QStringLiteral("تقني رياضي تخصص هندسة كهربائية"), QStringLiteral("TMGE")},
        {QStringLiteral("تقني رياضي تخصص هندسة طرائق"), QStringLiteral("TMGP")},
        {QStringLiteral("تقني رياضي هندسة مدنية"), QStringLiteral("TMGC")},
        {QStringLiteral("رياضيات"), QStringLiteral("M")},
        {QStringLiteral("علوم تجريبية"), QStringLiteral("S")},
        {QStringLiteral("تسيير و اقتصاد"), QStringLiteral("EG")},
        {QStringLiteral("اداب و فلسفة"), QStringLiteral("LP")},
        {QStringLiteral("لغات اجنبية"), QStringLiteral("LE")},
    };
    for (const auto& [name, code] : codes)
        if (name == streamName)
            return code;
    return QStringLiteral("ALL");
}

// Keeps the table's order. With the Algerian table, "LP" gives the eight subjects common to all
// streams, and "EG" gives those eight plus its own three, eleven in total.
QStringList offeredSubjects(const DuelTables& tables, const QString& code)
{
    QStringList out;
    for (const SubjectRow& s : tables.subjects)
        if (s.streams.contains(code))
            out.append(s.name);
    return out;
}

// Both the subject and the chapter's own streams must match: for mathematics, "M" and "LP" each
// get one chapter, but not the same one. The result can be empty for a subject that is offered, as
// with philosophy, so callers must allow for that.
QStringList offeredChapters(const DuelTables& tables, const QString& subject, const QString& code)
{
    QStringList out;
    for (const ChapterEntry& e : tables.chapters) {
        if (e.subject != subject)
            continue;
        for (const ChapterRow& c : e.chapters)
            if (c.streams.contains(code))
                out.append(c.name);
    }
    return out;
}

} // namespace duel
