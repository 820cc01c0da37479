/*
 * Shows a live ranked list and, beneath it, a row for the viewer. The constructor puts up a
 * spinner and an empty box, subscribes to the leaders query and starts one read of the viewer's
 * user document. Each snapshot rebuilds the ranked list as a whole, in the order the query
 * delivers it. The two sources may answer in either order, because they fill separate layouts.
 * Both can answer after the page is gone, so they reach it through a QPointer.
 */
#include "screens/challenges/leaderboard_page.h"

#include "cloud/app.h"
#include "common/log.h"
#include "services/user_service.h"
#include "common/spawn.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/progress_indicator.h"
#include "utils/session.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace duel {
namespace {

// Used for ranked rows and the own row alike, so the same total reads the same in both; the caller
// adds the variant's suffix.
QString pointsText(const cloud::Value& total)
{
    // A stored total prints as stored (an integer, or a real as the store gives it); null counts 0.
    return total.isNull() ? QStringLiteral("0") : total.toString();
}

// Returns a card without a parent; the layout it is added to takes it over. An empty mark leaves
// the mark label out, as for the viewer's own row.
QWidget* rowWidget(const QString& mark, const QString& name, const QString& points, bool own)
{
    auto* card = new QFrame;
    // The highlight below selects by this name. A bare QFrame selector would also colour the
    // labels inside, since QLabel derives from QFrame.
    card->setObjectName(own ? QStringLiteral("ownRow") : QStringLiteral("rankedRow"));
    if (own)
        card->setStyleSheet(QStringLiteral("QFrame#ownRow { background: rgba(255, 193, 7, 128); border-radius: 8px; }"));
    auto* h = new QHBoxLayout(card);
    if (!mark.isEmpty()) {
        auto* m = new QLabel(mark);
        m->setStyleSheet(QStringLiteral("font-size: 24px;"));
        h->addWidget(m);
    }
    auto* n = new QLabel;
    // Names come from user documents; plain text keeps QLabel from rendering markup found in them.
    n->setTextFormat(Qt::PlainText);
    n->setText(name);
    n->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The stretch gives the name all spare width and so pushes the points to the far edge.
    h->addWidget(n, 1);
    auto* p = new QLabel;
    p->setTextFormat(Qt::PlainText);
    p->setText(points);
    p->setStyleSheet(QStringLiteral("font-weight: bold;"));
    h->addWidget(p);
    return card;
}

} // namespace

LeaderboardPage::LeaderboardPage(const DuelVariant& variant, QWidget* parent)
    : toolkit::Scaffold(parent), m_variant(variant)
{
    setRightToLeft(variant.rightToLeft);
    setTitle(variant.leaderboardTitle);
    appBar()->setCenterTitle(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* listArea = new QWidget;
    m_stack = new QStackedLayout(listArea);
    // As the first widget in the stack it is the current one, so the spinner shows until the first
    // snapshot arrives.
    m_stack->addWidget(toolkit::makeCentredProgressIndicator());
    column->addWidget(listArea, 1);
    auto* own = new QWidget;
    m_ownBox = new QVBoxLayout(own);
    m_ownBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(own);
    setBody(body);

    const cloud::Query q = user_service::leaders(variant.french);
    QPointer<LeaderboardPage> guard(this);
    m_subscription = q.snapshots(
        this,
        [guard](const cloud::QuerySnapshot& snap) {
            if (guard)
                guard->showRanked(snap);
        },
        [](const cloud::Error& e) { velnor::logLine(QStringLiteral("Leaderboard listener: ") + e.what()); });

    // Without a signed-in user the uid stays empty: the own row is left out while the ranked list
    // still loads.
    QString uid;
    try {
        uid = session().uid();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Leaderboard without a signed-in user: ") + velnor::currentExceptionText());
    }
    if (!uid.isEmpty())
        velnor::spawn(readOwn(QPointer<LeaderboardPage>(this), uid), QStringLiteral("Leaderboard"));
}

void LeaderboardPage::showRanked(const cloud::QuerySnapshot& snap)
{
    static const QStringList medals = {QStringLiteral("🥇"), QStringLiteral("🥈"), QStringLiteral("🥉")};
    auto* scroll = toolkit::makePlainScrollArea();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignTop);
    m_rankedTexts.clear();
    int position = 0;
    for (const cloud::DocumentSnapshot& doc : snap.docs()) {
        // Positions 0, 1 and 2 take a medal; the fourth row, at position 3, and those after it get
        // the star. The test also keeps at() within the three medals.
        const QString mark = position < 3 ? medals.at(position) : QStringLiteral("⭐");
        ++position;
        const cloud::Value name = doc.data().value(QStringLiteral("username"));
        const QString shownName = name.isNull() ? QStringLiteral("Unknown") : name.toString();
        const QString points = pointsText(doc.data().value(QStringLiteral("totalscore"))) + m_variant.pointSuffix;
        column->addWidget(rowWidget(mark, shownName, points, false));
        m_rankedTexts.append(mark + QLatin1Char('|') + shownName + QLatin1Char('|') + points);
    }
    scroll->setWidget(content);
    // Null on the first snapshot, when only the spinner is in the stack. Later the previous list
    // is taken out before the new one goes in, so old lists do not pile up.
    if (m_list) {
        m_stack->removeWidget(m_list);
        m_list->deleteLater();
    }
    m_list = scroll;
    m_stack->addWidget(m_list);
    m_stack->setCurrentWidget(m_list);
    // Also set by a snapshot without documents, so a loaded page can have no rows.
    m_loaded = true;
}

// Static, with a guarded pointer and the uid by value, because the coroutine may still be
// suspended when the page is destroyed.
QCoro::Task<> LeaderboardPage::readOwn(QPointer<LeaderboardPage> self, QString uid)
{
    try {
        const cloud::DocumentReference ref = user_service::userInUsers(uid);
        const cloud::DocumentSnapshot snap = co_await ref.get();
        // The page may have closed during the await, so `self` is tested before any use. A missing
        // user document leaves the own row out.
        if (!self || !snap.exists())
            co_return;
        const cloud::Value name = snap.data().value(QStringLiteral("username"));
        const QString shownName = name.isNull() ? self->m_variant.ownNameFallback : name.toString();
        const QString points =
            pointsText(snap.data().value(QStringLiteral("totalscore"))) + self->m_variant.pointSuffix;
        // The read is started only from the constructor, so there is no earlier own row to remove.
        self->m_ownBox->addWidget(rowWidget(QString(), shownName, points, true));
        self->m_ownText = shownName + QLatin1Char('|') + points;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Reading the own total failed: ") + velnor::currentExceptionText());
    }
}

} // namespace duel
