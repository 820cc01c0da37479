/*
 * Shows a challenge's outcome as two player rows and a verdict line, rebuilt from scratch on each
 * redraw. A ResultWatch supplies the challenge data, and resultOf turns it, seen from the viewer's
 * side, into scores, winner and verdict. Names and pictures are read separately and cached per
 * uid; a row shows a spinner until its details arrive and cause another redraw. What must survive
 * a redraw, such as those details and the winner's animation, therefore belongs to the page and
 * not to its content.
 */
#include "screens/challenges/result_page.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/challenges/challenge_welcome_screen.h"
#include "models/duel_records.h"
#include "services/duel_store.h"
#include "screens/challengesfr/challenge_welcome_screenfr.h"
#include "toolkit/navigator.h"
#include "toolkit/network_image.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/text_label.h"
#include "utils/session.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace duel {

ResultPage::ResultPage(const DuelVariant& variant, QString challengeId, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_variant(variant)
    , m_watch(new ResultWatch(std::move(challengeId), this))
    , m_animation(new QVariantAnimation(this))
{
    setRightToLeft(variant.rightToLeft);
    // Only a starting value, which setViewer can replace. Without a signed-in user it stays empty
    // and the page still opens.
    try {
        m_viewer = session().uid();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Result screen without a signed-in user: ") + velnor::currentExceptionText());
    }
    // Runs from 0 to 1 over two seconds as a scale factor; redraw turns it into font sizes.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(2000);

    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("resultBack"));
    // The arrow is plain text, which layout mirroring does not flip, so the direction is chosen
    // here.
    back->setText(variant.rightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    back->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 22px; padding: 4px 8px; }"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &ResultPage::goBack);
    toolkit::Navigator::markBackButton(back);
    appBar()->setLeading(back);

    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    outer->addWidget(toolkit::makeCentredProgressIndicator(), 1);
    setBody(body);
    connect(m_watch, &ResultWatch::changed, this, &ResultPage::redraw);
}

// Verdict and celebration depend on the viewer, hence the redraw. Calling this right after
// construction is fine: without data redraw returns at once.
void ResultPage::setViewer(const QString& uid)
{
    m_viewer = uid;
    redraw();
}

void ResultPage::goBack()
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    // Back where the duel was started: the welcome screen it was started from
    // when that was pushed as a page, else the shell below the duel's pages
    // (whose welcome page it was). Never a welcome screen in place of the shell.
    if (nav->routeIndexOf(this) > 0) {
        // With routes shell, ChallengeWelcomeScreen, result the popping stops at index 1; with
        // shell, result it stops at index 0. The test for 0 guarantees a stop at the bottom route.
        nav->popUntil([nav](QWidget* route) {
            return nav->routeIndexOf(route) == 0 || qobject_cast<ChallengeWelcomeScreen*>(route)
                || qobject_cast<ChallengeWelcomeScreenfr*>(route);
        });
        return;
    }
    // At index 0 there is nothing below to return to, so a new welcome screen of the same variant
    // takes this page's place.
    QWidget* welcome = m_variant.french ? static_cast<QWidget*>(new ChallengeWelcomeScreenfr)
                                        : static_cast<QWidget*>(new ChallengeWelcomeScreen);
    nav->pushReplacement(welcome);
}

// Reads one player's name and picture into m_details. It is static and holds a guarded pointer
// because the page may close while the read is pending.
QCoro::Task<> ResultPage::fetchDetails(QPointer<ResultPage> self, QString uid)
{
    PlayerDetails details;
    try {
        const cloud::DocumentSnapshot snap = co_await DuelStore().readUser(uid);
        details.username = snap.data().value(QStringLiteral("username")).toString();
        details.photoUrl = snap.data().value(QStringLiteral("photoUrl")).toString();
    } catch (const std::exception&) {
        // The uid stays in m_fetching after a failure, so later redraws do not try again.
        velnor::logLine(QStringLiteral("Reading a player failed: ") + velnor::currentExceptionText());
        co_return; // that row keeps its spinner
    }
    if (!self)
        co_return;
    // Stored before the redraw, because buildRow looks the details up by uid.
    self->m_details.insert(uid, details);
    self->redraw();
}

void ResultPage::redraw()
{
    // Keeps the constructor's spinner in place until the watch has something to show.
    if (!m_watch->hasData())
        return;
    const DuelResult result = resultOf(m_watch->data(), m_viewer, m_watch->gaveUp());
    for (const ResultRow* row : {&result.first, &result.second}) {
        // Skips players already known or being read. Without m_fetching, each redraw during a read
        // would start another one for the same uid. A row with an empty uid is not looked up and
        // keeps its spinner.
        if (m_details.contains(row->uid) || m_fetching.contains(row->uid) || row->uid.isEmpty())
            continue;
        m_fetching.insert(row->uid);
        // The robot's details are filled in on the spot without a read, so its row is complete in
        // this same redraw.
        if (row->uid == QLatin1String(kRobot)) {
            // One made-up profile per screen.
            const QStringList& names = robotNames(m_variant.language);
            // bounded(n) gives 0 to n - 1, so with 5 names the index is 0 to 4; the list must not
            // be empty.
            m_details.insert(row->uid, {names.at(int(QRandomGenerator::global()->bounded(names.size()))),
                                        cloud::settings().defaultAvatarUrl});
        } else {
            velnor::spawn(fetchDetails(QPointer<ResultPage>(this), row->uid), QStringLiteral("Result screen"));
        }
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignTop);
    // A variant with no heading text gets no label, rather than an empty line taking up space.
    if (!m_variant.pointsHeading.isEmpty()) {
        auto* heading = new QLabel(m_variant.pointsHeading);
        heading->setAlignment(Qt::AlignCenter);
        heading->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
        column->addWidget(heading);
    }
    // buildRow appends one entry per call, so clearing first and building in this order keeps
    // entry 0 for the first row and entry 1 for the second.
    m_rowTexts.clear();
    column->addWidget(buildRow(result.first));
    column->addWidget(buildRow(result.second));

    QString text;
    // Red is the default for each verdict; only a win for the viewer changes it to green.
    const char* colour = "#e53935";
    switch (result.line) {
    case ResultLine::Tie: text = m_variant.tie; break;
    case ResultLine::ViewerWon:
        text = m_variant.winnerPrefix + m_variant.you;
        colour = "#43a047";
        break;
    case ResultLine::OpponentWon: text = m_variant.winnerPrefix + m_variant.opponent; break;
    case ResultLine::Waiting: text = m_variant.waitingForOther; break;
    case ResultLine::PartnerGone: text = m_variant.partnerGoneResult; break;
    }
    m_line = new QLabel(text);
    m_line->setObjectName(QStringLiteral("resultLine"));
    m_line->setWordWrap(true);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(QLatin1String(colour)));
    column->addWidget(m_line);

    // The previous celebration belongs to the old content, so the pointer is reset before this
    // redraw decides whether to make a new one.
    m_celebration = nullptr;
    if (result.celebrate) {
        // Stopped at time 0 means not yet started. After it has run, the time stays at 2000, so
        // later redraws do not replay it.
        if (m_animation->state() != QAbstractAnimation::Running && m_animation->currentTime() == 0)
            m_animation->start(); // plays once
        auto* celebration = new QWidget;
        celebration->setObjectName(QStringLiteral("winnerCelebration"));
        auto* cl = new QVBoxLayout(celebration);
        auto* congrats = new QLabel(m_variant.congratulations);
        auto* trophy = new QLabel(QStringLiteral("🏆"));
        for (QLabel* l : {congrats, trophy}) {
            l->setAlignment(Qt::AlignCenter);
            cl->addWidget(l);
        }
        // Scales both labels from one factor: 0.5 gives 14 and 32 pixels, 1.0 gives 28 and 64. At
        // 0 the product is 0, and max raises it to 1 pixel.
        auto scale = [congrats, trophy](const QVariant& v) {
            const double f = v.toDouble();
            congrats->setStyleSheet(QStringLiteral("color: orange; font-weight: bold; font-size: %1px;")
                                        .arg(std::max(1, int(28 * f))));
            trophy->setStyleSheet(QStringLiteral("font-size: %1px;").arg(std::max(1, int(64 * f))));
        };
        // Applies the current factor at once. A redraw halfway through continues at that size, and
        // one after the end shows full size although valueChanged no longer fires.
        scale(m_animation->currentValue().isValid() ? m_animation->currentValue() : QVariant(0.0));
        // The celebration widget is the context object, so the connection ends with it and the
        // lambda does not touch its deleted labels.
        connect(m_animation, &QVariantAnimation::valueChanged, celebration, scale);
        column->addWidget(celebration);
        m_celebration = celebration;
    }
    setBody(content);
    m_content = content;
}

// Builds one player's row and records its text. An unknown player yields a spinner and an empty
// text, so the number of recorded entries stays equal to the number of rows.
QWidget* ResultPage::buildRow(const ResultRow& row)
{
    if (!m_details.contains(row.uid)) {
        m_rowTexts.append(QString());
        auto* spinner = new toolkit::CircularProgressIndicator(nullptr, 24);
        return spinner;
    }
    const PlayerDetails& d = m_details.value(row.uid);
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("resultRow"));
    auto* h = new QHBoxLayout(w);
    auto* avatarBox = new QWidget;
    // The 60 pixel picture starts at y 12 and ends at 72, the full height. The 20 pixel crown
    // starts at 0 and so overlaps it by 8; at x 18 with width 24 it leaves 18 on either side.
    avatarBox->setFixedSize(60, 72);
    auto* avatar = new toolkit::NetworkImage(d.photoUrl, avatarBox);
    avatar->setCircle(true);
    avatar->setGeometry(0, 12, 60, 60);
    if (row.winner) {
        auto* crown = new QLabel(QStringLiteral("👑"), avatarBox);
        crown->setObjectName(QStringLiteral("crown"));
        crown->setGeometry(18, 0, 24, 20);
        crown->setAlignment(Qt::AlignCenter);
    }
    h->addWidget(avatarBox);
    auto* name = new QLabel;
    name->setTextFormat(Qt::PlainText);
    // Only the visible name is shortened, to 150 pixels; the tooltip and the recorded row text
    // keep it whole.
    name->setText(QFontMetrics(name->font()).elidedText(d.username, Qt::ElideRight, 150));
    toolkit::setPlainToolTip(name, d.username);
    h->addWidget(name);
    h->addStretch(1);
    auto* points = new QLabel;
    points->setObjectName(QStringLiteral("rowPoints"));
    // A score is shown only once the player has finished; until then the row says so in red.
    if (row.finished) {
        points->setText(m_variant.pointsPrefix + QString::number(row.score));
        points->setStyleSheet(QStringLiteral("color: %1;").arg(row.winner ? QStringLiteral("#43a047")
                                                                           : QStringLiteral("white")));
    } else {
        points->setText(m_variant.notFinished);
        points->setStyleSheet(QStringLiteral("color: #e53935;"));
    }
    h->addWidget(points);
    m_rowTexts.append(d.username + QLatin1Char('|') + points->text());
    return w;
}

QStringList ResultPage::rowTexts() const
{
    return m_rowTexts;
}

} // namespace duel
