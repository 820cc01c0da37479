/*
 * Converts stored selection lists to typed entries and back, intersects the choices of two
 * players, and derives the text keys of a duel. Reading is lenient: selectionsFrom drops whatever
 * does not fit instead of reporting it, so the entries it returns hold at least one chapter. The
 * functions keep no state and depend only on their arguments.
 */
#include "models/duel_records.h"

namespace duel {

Selections selectionsFrom(const cloud::Value& value)
{
    Selections out;
    if (!value.isList())
        return out;
    for (const cloud::Value& entry : value.asList()) {
        if (!entry.isMap())
            continue;
        const cloud::ValueMap& m = entry.asMap();
        const cloud::Value material = m.value(QStringLiteral("material"));
        const cloud::Value chapters = m.value(QStringLiteral("chapters"));
        if (!material.isText() || !chapters.isList())
            continue;
        Selection s{material.asText(), {}};
        for (const cloud::Value& c : chapters.asList())
            if (c.isText())
                s.chapters.append(c.asText());
        // An entry whose chapters were all dropped goes too: chapters [1, 2], numbers and not
        // texts, leave nothing to compare.
        if (!s.chapters.isEmpty())
            out.append(s);
    }
    return out;
}

cloud::Value toValue(const Selections& selections)
{
    cloud::ValueList list;
    for (const Selection& s : selections) {
        cloud::ValueMap m;
        m.insert(QStringLiteral("material"), s.material);
        m.insert(QStringLiteral("chapters"), cloud::Value(s.chapters));
        list.append(cloud::Value(std::move(m)));
    }
    return cloud::Value(std::move(list));
}

// True exactly when commonSelections would return something, but stops at the first shared chapter
// and builds no list.
bool hasCommonSelection(const Selections& mine, const Selections& theirs)
{
    for (const Selection& a : mine)
        for (const Selection& b : theirs)
            if (a.material == b.material)
                for (const QString& c : a.chapters)
                    if (b.chapters.contains(c))
                        return true;
    return false;
}

Selections commonSelections(const Selections& a, const Selections& b)
{
    Selections out;
    // Pairs are not merged: [{M, [1, 2]}] against [{M, [1]}, {M, [2]}] gives two entries for M,
    // one per match.
    for (const Selection& x : a)
        for (const Selection& y : b) {
            if (x.material != y.material)
                continue;
            QStringList shared;
            for (const QString& c : x.chapters)
                if (y.chapters.contains(c))
                    shared.append(c);
            if (!shared.isEmpty())
                out.append({x.material, shared});
        }
    return out;
}

// The order of the arguments does not matter: ("a", "b") and ("b", "a") both give "b_a", so both
// players reach the same duel.
QString challengeId(const QString& uidA, const QString& uidB)
{
    // QString's operators compare UTF-16 code units, no locale.
    return uidA > uidB ? uidA + QLatin1Char('_') + uidB : uidB + QLatin1Char('_') + uidA;
}

QString robotChallengeId(const QString& uid)
{
    return uid + QStringLiteral("_ROBOT");
}

QString opponentFrom(const cloud::Value* matchedWith, const QString& ownUid)
{
    if (!matchedWith || !matchedWith->isText())
        return {};
    const QString& v = matchedWith->asText();
    if (v == QLatin1String(kRobot))
        return v;
    if (v.isEmpty() || v.contains(QLatin1Char('/')) || v == ownUid)
        return {};
    return v;
}

} // namespace duel
