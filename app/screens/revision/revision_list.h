#pragma once
// The one revision list shared by the three revision tools: the keys of the rows
// the user put aside (a date's formattedDate, a personality's name, a term's
// term), in the order they were added, kept in the preference store under
// "revisionList". Each tool shows only the rows of its own table; other keys stay
// in the list untouched. A key is held at most once: adding a held key changes
// nothing, and removing a key takes every copy (lists written by older versions
// may hold duplicates).
#include <QString>
#include <QStringList>

namespace revision {

inline const QString revisionListKey = QStringLiteral("revisionList");

// The stored list; an empty list when there is none.
QStringList readRevisionList();

// Whether `list` holds `key` exactly, character for character.
bool revisionListHolds(const QStringList& list, const QString& key);

// Appends `key` to the stored list unless it is already there.
void addToRevisionList(const QString& key);

// Removes every copy of `key` from the stored list.
void removeFromRevisionList(const QString& key);

} // namespace revision
