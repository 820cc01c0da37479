#pragma once
// The duel's document values: selection entries, challenge identifiers, the
// common choice of two players, and which `matchedWith` values name an opponent.
#include "cloud/core/value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace duel {

inline constexpr auto kRobot = "ROBOT";

struct Selection {
    QString material;
    QStringList chapters;
    friend bool operator==(const Selection&, const Selection&) = default;
};
using Selections = QList<Selection>;

// A stored list of selection entries; entries that are not {material: text,
// chapters: non-empty list of texts} are left out, anything else is empty.
Selections selectionsFrom(const cloud::Value& value);
cloud::Value toValue(const Selections& selections);

// Some entry of each shares its subject and at least one chapter.
bool hasCommonSelection(const Selections& mine, const Selections& theirs);
// For each entry A of `a` and B of `b` with one subject, A's chapters that B
// holds (in A's order), when there is one at least.
Selections commonSelections(const Selections& a, const Selections& b);

// The duel of two players: the greater uid, "_", the smaller (code-unit order).
QString challengeId(const QString& uidA, const QString& uidB);
// The duel of a player with the robot.
QString robotChallengeId(const QString& uid);

// The opponent a `matchedWith` value names for `ownUid`: "ROBOT", or a plain
// uid (text without "/", not the player's own); empty for anything else.
QString opponentFrom(const cloud::Value* matchedWith, const QString& ownUid);

} // namespace duel
