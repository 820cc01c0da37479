#include "screens/challenges/challenge_welcome_screen.h"

#include "screens/challenges/leaderboard_screen.h"
#include "screens/challenges/material_selection_screen.h"
#include "screens/challenges/welcome_parts.h"
#include "toolkit/navigator.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ChallengeWelcomeScreen::ChallengeWelcomeScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("ChallengeWelcomeScreen"));
    setRightToLeft(true);
    auto* page = new duel::GradientPage;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 48, 32, 32);
    column->setSpacing(24);
    column->addWidget(duel::welcomeTitle(QStringLiteral("التحديات")));
    column->addStretch(1);
    column->addWidget(duel::welcomeCard(QString(), QStringLiteral("هل انت مستعد لتحدي طالب بكالوريا اخر"),
                                        QStringLiteral("تنافس مع الآخرين عبر ميزة التحديات، أجب عن الأسئلة و اجمع النقاط")));
    column->addStretch(1);
    m_start = duel::welcomeButton(QStringLiteral("▶"), QStringLiteral("ابدء تحدي"), QStringLiteral("startDuel"));
    m_leaderboard =
        duel::welcomeButton(QStringLiteral("🏆"), QStringLiteral("قائمة الاوائل"), QStringLiteral("openLeaderboard"));
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addWidget(m_leaderboard, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setBody(page);

    connect(m_start, &QAbstractButton::clicked, this, &ChallengeWelcomeScreen::_showFullScreenAdDialog);
    connect(m_leaderboard, &QAbstractButton::clicked, this, [this] {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new LeaderboardScreen);
    });
}

void ChallengeWelcomeScreen::_showFullScreenAdDialog()
{
    if (auto* nav = toolkit::Navigator::of(this))
        nav->push(new MaterialSelectionScreen);
}
