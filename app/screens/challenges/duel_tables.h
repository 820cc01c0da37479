#pragma once
// The duel's built-in tables: stream codes, the subjects each stream studies
// and the chapters offered per subject, for the Arabic and the French duels.
// Subject and chapter names are also the `material` and `chapter` values of
// the question banks, so they are kept character for character.
#include <QList>
#include <QString>
#include <QStringList>

namespace duel {

struct SubjectRow {
    QString name;
    QStringList streams; // stream codes that study the subject
};

struct ChapterRow {
    QString name;
    QStringList streams; // stream codes the chapter is offered to
};

struct ChapterEntry {
    QString subject;
    QList<ChapterRow> chapters; // may be empty
};

struct DuelTables {
    QList<SubjectRow> subjects;    // in screen order
    QList<ChapterEntry> chapters;  // one entry per subject
};

const DuelTables& algerianTables();
const DuelTables& frenchTables();

// The code of an Algerian stream name as stored in `studentspeciality`
// ("M", "TMGM", ... "LE"), or "ALL" for any other text.
QString streamCode(const QString& streamName);

// The subjects of the table whose streams contain `code`, in table order.
QStringList offeredSubjects(const DuelTables& tables, const QString& code);
// The chapters of `subject` offered to `code`, in table order (none for a
// subject without chapters or without an entry).
QStringList offeredChapters(const DuelTables& tables, const QString& subject, const QString& code);

} // namespace duel
