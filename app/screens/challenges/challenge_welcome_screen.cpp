/*
 * Builds the welcome page and leads from its start button to the subject choice. The button opens
 * a dialog, the dialog's action opens the video ad page, and that page moves on by itself. When no
 * advertising manager can be had, the subject choice is opened directly, so a missing
 * advertisement does not block the duel.
 */
#include "screens/challenges/challenge_welcome_screen.h"

#include "cloud/core/error.h"
#include "common/spawn.h"
#include "screens/ads/video_ad_screen.h"

#include "screens/challenges/leaderboard_screen.h"
#include "screens/challenges/material_selection_screen.h"
#include "screens/challenges/welcome_parts.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "utils/session.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

    connect(m_start, &QAbstractButton::clicked, this, &ChallengeWelcomeScreen::_showPremiumDialog);
    connect(m_leaderboard, &QAbstractButton::clicked, this, [this] {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new LeaderboardScreen);
    });
}

void ChallengeWelcomeScreen::_showPremiumDialog()
{
    // Used both to create the action and to find its button again, so the two texts cannot drift
    // apart. Being static, it is usable in the action without a capture.
    static const QString watch = QStringLiteral("شاهد الإعلان");
    QPointer<ChallengeWelcomeScreen> self(this);
    toolkit::DialogOptions options;
    options.title = QStringLiteral("يجب مشاهدة اعلان");
    options.text = QStringLiteral("لاستخدام هذه الميزة يجب مشاهدة إعلان. بمشاهدتك للإعلان، ستدعم التطبيق في توفير "
                                  "ميزات أكثر وأيضًا في تغطية تكاليفه ليرافقك طيلة السنة. شكراً جزيلاً!");
    options.rightToLeft = true;
    options.objectName = QStringLiteral("premiumDialog");
    // The button turns into its loading state for the rest of the dialog's
    // life; the video ad opens over the dialog.
    options.actions = {{watch, QVariant(), false, [self] {
                            if (!self)
                                return;
                            // The button is looked up by its caption, so this has to come before
                            // the caption is changed. Disabling it prevents a second click from
                            // opening another ad page.
                            if (auto* button = toolkit::dialogButton(self, watch)) {
                                button->setText(QStringLiteral("جاري التحميل..."));
                                button->setEnabled(false);
                            }
                            self->_showFullScreenAdDialog();
                        }}};
    // The lambda captures nothing and takes its data as parameters, because a coroutine copies
    // parameters into its own frame, while captures would die with the temporary lambda at the
    // first suspension. The guarded pointer covers a page that is destroyed early.
    velnor::spawn([](QPointer<ChallengeWelcomeScreen> screen, toolkit::DialogOptions opts) -> QCoro::Task<> {
        if (screen)
            co_await toolkit::showDialog(screen, std::move(opts));
    }(self, std::move(options)), QStringLiteral("duel advertisement dialog"));
}

void ChallengeWelcomeScreen::_showFullScreenAdDialog()
{
    auto* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    std::shared_ptr<AdManager> manager;
    try {
        // A cloud error leaves the manager null, which selects the direct route below; other
        // exceptions pass through to the caller.
        manager = session().adManager();
    } catch (const cloud::Error&) {
    }
    if (manager)
        nav->push(new VideoAdScreen(std::move(manager)));
    else
        nav->push(new MaterialSelectionScreen);
}
