/*
 * Turns a challenge document into what the result screen shows, and keeps following that document
 * until both players have finished. ResultWatch subscribes to the challenge, stores each
 * snapshot's data and emits changed(); a listener can then pass data() and gaveUp() to resultOf to
 * get the rows and the line. A single-shot timer runs beside the subscription and sets the give-up
 * flag if the second end marker has not arrived in time. The robot's display names are also kept
 * here.
 */
#include "services/duel_result.h"

#include "cloud/app.h"
#include "common/log.h"
#include "models/duel_records.h"
#include "toolkit/timer.h"

#include <QPointer>

namespace duel {
namespace {

// The keys are built from the uid: for "ab" the score is read from "abScore" and the end marker
// from "endab". A missing key reads as 0 points and not finished, so a challenge nobody has played
// yet still gives valid rows.
ResultRow rowOf(const cloud::ValueMap& c, const QString& uid)
{
    ResultRow r;
    r.uid = uid;
    r.score = c.value(uid + QStringLiteral("Score")).toInt(0);
    r.finished = c.value(QStringLiteral("end") + uid).toBool(false);
    return r;
}

} // namespace

DuelResult resultOf(const cloud::ValueMap& challenge, const QString& viewer, bool gaveUp)
{
    DuelResult out;
    out.first = rowOf(challenge, challenge.value(QStringLiteral("user1")).toString());
    out.second = rowOf(challenge, challenge.value(QStringLiteral("user2")).toString());
    // Scores are compared only once both end markers are set, since a player still in the round
    // can gain points. This test comes before any use of gaveUp, so a partner who finishes late
    // still gets a real result.
    if (!out.first.finished || !out.second.finished) {
        out.line = gaveUp ? ResultLine::PartnerGone : ResultLine::Waiting;
        return out;
    }
    if (out.first.score == out.second.score) {
        out.line = ResultLine::Tie;
        return out;
    }
    // A reference, not a copy, so that the winner flag lands in the row being returned. With
    // scores 12 and 8 the first row is marked; equal scores have already left as a tie with
    // neither row marked.
    ResultRow& winner = out.first.score > out.second.score ? out.first : out.second;
    winner.winner = true;
    out.celebrate = winner.uid == viewer;
    out.line = out.celebrate ? ResultLine::ViewerWon : ResultLine::OpponentWon;
    return out;
}

// Any language other than "fr" gets the Arabic list. Both lists are built once and live until the
// program ends, so the returned reference stays valid. Keep their lengths and the place of "BAC
// 2025" (index 14 counted from 0) the same in both.
const QStringList& robotNames(const QString& language)
{
    static const QStringList arabic = {
        QStringLiteral("أمين بلقاسم"), QStringLiteral("سارة بن علي"),   QStringLiteral("يوسف"),
        QStringLiteral("مريم حداد"),   QStringLiteral("رياض"),          QStringLiteral("ليلى منصوري"),
        QStringLiteral("كريم"),         QStringLiteral("إيمان بوزيد"),  QStringLiteral("نسرين"),
        QStringLiteral("عبد الرحمن"),  QStringLiteral("هاجر سعيدي"),   QStringLiteral("إسلام"),
        QStringLiteral("وليد زروقي"),  QStringLiteral("شيماء"),         QStringLiteral("BAC 2025"),
        QStringLiteral("أسماء بن يحيى"), QStringLiteral("محمد الأمين"), QStringLiteral("رانية"),
        QStringLiteral("أنيس قاسمي"),  QStringLiteral("خديجة"),         QStringLiteral("سفيان عمراني"),
        QStringLiteral("ياسمين"),       QStringLiteral("بلال شريف"),    QStringLiteral("آية"),
        QStringLiteral("حمزة بوعلام"), QStringLiteral("فاطمة الزهراء"), QStringLiteral("زكرياء"),
        QStringLiteral("دعاء مسعودي"), QStringLiteral("أيوب"),          QStringLiteral("نور الهدى"),
        QStringLiteral("إلياس رحماني"), QStringLiteral("سلمى"),         QStringLiteral("مهدي بن عمر"),
        QStringLiteral("وئام"),         QStringLiteral("عماد الدين"),
    };
    static const QStringList french = {
        QStringLiteral("Lucas Martin"),  QStringLiteral("Emma"),          QStringLiteral("Hugo Bernard"),
        QStringLiteral("Chloé"),         QStringLiteral("Louis Petit"),   QStringLiteral("Léa Robert"),
        QStringLiteral("Nathan"),        QStringLiteral("Manon Richard"), QStringLiteral("Jules"),
        QStringLiteral("Camille Durand"), QStringLiteral("Adam"),         QStringLiteral("Inès Moreau"),
        QStringLiteral("Gabriel"),       QStringLiteral("Sarah Simon"),   QStringLiteral("BAC 2025"),
        QStringLiteral("Raphaël Laurent"), QStringLiteral("Jade"),        QStringLiteral("Arthur Michel"),
        QStringLiteral("Louise"),        QStringLiteral("Enzo Garcia"),   QStringLiteral("Zoé"),
        QStringLiteral("Tom David"),     QStringLiteral("Lina Bertrand"), QStringLiteral("Théo"),
        QStringLiteral("Clara Roux"),    QStringLiteral("Noah"),          QStringLiteral("Alice Vincent"),
        QStringLiteral("Maël"),          QStringLiteral("Anna Fournier"), QStringLiteral("Yanis"),
        QStringLiteral("Julia Morel"),   QStringLiteral("Sacha"),         QStringLiteral("Lola Girard"),
        QStringLiteral("Ethan"),         QStringLiteral("Rose Bonnet"),
    };
    return language == QLatin1String("fr") ? french : arabic;
}

ResultWatch::ResultWatch(QString challengeId, QObject* parent)
    : ResultWatch(cloud::firestore(), std::move(challengeId), parent)
{
}

ResultWatch::ResultWatch(std::shared_ptr<cloud::Firestore> store, QString challengeId, QObject* parent)
    : QObject(parent), m_timer(new toolkit::Timer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &toolkit::Timer::timeout, this, [this] {
        // Nothing to report when both players have finished by now. Otherwise the flag is set for
        // good, but the subscription goes on and later snapshots still emit changed().
        if (isComplete())
            return;
        m_gaveUp = true;
        Q_EMIT changed();
    });
    // Started before the subscription, so the wait of 380,000 ms also covers a first snapshot that
    // is slow or never comes.
    m_timer->start(kResultWaitMs);
    QPointer<ResultWatch> guard(this);
    m_subscription = store->collection(QStringLiteral("challenges"))
                         .doc(challengeId)
                         .snapshots(
                             this,
                             [guard](const cloud::DocumentSnapshot& snap) {
                                 // The QPointer turns null once the watch is destroyed, so a late
                                 // snapshot touches nothing. A snapshot of a missing document is
                                 // ignored too: the last data is kept and the timer runs on.
                                 if (!guard || !snap.exists())
                                     return;
                                 guard->m_data = snap.data();
                                 guard->m_hasData = true;
                                 if (guard->isComplete())
                                     guard->m_timer->stop();
                                 Q_EMIT guard->changed();
                             },
                             [](const cloud::Error& e) {
                                 velnor::logLine(QStringLiteral("Challenge listener: ") + e.what());
                             });
}

// The viewer is left empty because only waiting or not waiting matters here. gaveUp keeps its
// default of false, so giving up never counts as complete; two end markers do, even after the
// timeout.
bool ResultWatch::isComplete() const
{
    return m_hasData && resultOf(m_data, {}).line != ResultLine::Waiting;
}

} // namespace duel
