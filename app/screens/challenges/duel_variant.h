#pragma once
// What differs between the Arabic and the French duel screens: texts, tables,
// question bank, pictures and advertising. The screens are written once and
// take one of the two variants.
#include "screens/challenges/duel_tables.h"

#include <QString>

namespace duel {

struct DuelVariant {
    bool french = false;
    QString language;    // "ar" or "fr"
    QString bank;        // question collection
    const DuelTables* tables = nullptr;
    bool rightToLeft = true;
    bool hasAds = false; // the waiting screen's banner and side bar

    // subject choice
    QString choiceTitle, explainFirst, explainSecond, selectAllSubjects, selectAllChapters, ok, pickAtLeastOne,
        readFailed, saveFailed;
    // waiting screen
    QString waitingTitle, searching, usuallyUnderAMinute;
    // question screen
    QString loadingQuestions, questionSuffix, timeLeftPrefix, secondsSuffix, partnerGoneQuestions;
    // result screen
    QString pointsHeading, tie, winnerPrefix, you, opponent, waitingForOther, pointsPrefix, notFinished,
        congratulations, partnerGoneResult;
    // leaderboard
    QString leaderboardTitle, pointSuffix, ownNameFallback;
};

const DuelVariant& arabicDuel();
const DuelVariant& frenchDuel();

} // namespace duel
