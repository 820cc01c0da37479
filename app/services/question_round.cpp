/*
 * Plays one round of questions as a chain of phases: Loading until the questions are there,
 * Playing, Ending while the end is stored, then Finished; PartnerGone and Failed are the other
 * ways out. The challenge document is watched, and one of the two clients chooses the questions
 * while the other waits for them; both come together in take(). From there m_clock counts down a
 * question, submitAnswer() closes it, and m_pause leads to next(). The coroutines hold a QPointer
 * and work on copies, as the round may be destroyed while they wait.
 */
#include "services/question_round.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "toolkit/timer.h"

namespace duel {

QuestionRound::QuestionRound(QString uid, QString opponent, QString bank, QObject* parent)
    : QuestionRound(cloud::firestore(), std::move(uid), std::move(opponent), std::move(bank), parent)
{
}

QuestionRound::QuestionRound(std::shared_ptr<cloud::Firestore> store, QString uid, QString opponent, QString bank,
                             QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_uid(std::move(uid))
    , m_opponent(std::move(opponent))
    , m_bank(std::move(bank))
    , m_clock(new toolkit::Timer(this))
    , m_pause(new toolkit::Timer(this))
    , m_giveUp(new toolkit::Timer(this))
{
    m_robot = m_opponent == QLatin1String(kRobot);
    m_challengeId = m_robot ? robotChallengeId(m_uid) : challengeId(m_uid, m_opponent);
    // Both clients compare the same two uids from opposite sides, so one of them chooses: of "a1"
    // and "b2" it is "b2". The robot has no client, so its opponent must choose.
    m_selecting = m_robot || m_uid > m_opponent;
    m_pause->setSingleShot(true);
    m_giveUp->setSingleShot(true);
    connect(m_clock, &toolkit::Timer::timeout, this, &QuestionRound::tick);
    connect(m_pause, &toolkit::Timer::timeout, this, &QuestionRound::next);
    connect(m_giveUp, &toolkit::Timer::timeout, this, [this] {
        // The questions may have arrived just before the timeout; the round then goes on.
        if (m_taken || m_phase != Phase::Loading)
            return;
        m_subscription.remove();
        m_phase = Phase::PartnerGone;
        Q_EMIT changed();
        Q_EMIT partnerGone();
    });
}

void QuestionRound::start()
{
    // Started before begin(), so that the wait also covers reading the player and attaching the
    // listener.
    m_giveUp->start(kQuestionsWaitMs);
    velnor::spawn(begin(QPointer<QuestionRound>(this)), QStringLiteral("Question round"));
}

QCoro::Task<> QuestionRound::begin(QPointer<QuestionRound> self)
{
    const DuelStore store = self->m_store;
    const QString uid = self->m_uid;
    try {
        auto read = [store, uid] { return store.readUser(uid); };
        const cloud::DocumentSnapshot own = co_await retriedOnce(QStringLiteral("Reading the player failed"), read);
        if (!self)
            co_return;
        const cloud::Value* start = own.field(QStringLiteral("searchStartTime"));
        if (start && start->isTimestamp())
            self->m_searchStart = start->asTimestamp();
    } catch (const std::exception&) {
        // Not fatal: m_searchStart stays unset, and onChallenge() then accepts a challenge without
        // comparing times.
        velnor::logLine(QStringLiteral("Reading the player failed: ") + velnor::currentExceptionText());
        if (!self)
            co_return;
    }
    QPointer<QuestionRound> guard = self;
    self->m_subscription = store.challenge(self->m_challengeId)
                               .snapshots(
                                   self,
                                   [guard](const cloud::DocumentSnapshot& snap) {
                                       if (guard)
                                           guard->onChallenge(snap);
                                   },
                                   [](const cloud::Error& e) {
                                       velnor::logLine(QStringLiteral("Challenge listener: ") + e.what());
                                   });
}

void QuestionRound::onChallenge(const cloud::DocumentSnapshot& snap)
{
    // Snapshots keep coming as the challenge changes; they matter just until the questions are
    // taken.
    if (m_taken || m_phase != Phase::Loading || !snap.exists())
        return;
    // A challenge paired before this player's search began is an earlier duel
    // under the same identifier; one without `pairedAt` is taken as it is.
    const cloud::Value* pairedAt = snap.field(QStringLiteral("pairedAt"));
    // With a search begun at 12:00:10, a pairing of 12:00:05 is passed over; one of exactly
    // 12:00:10 is accepted.
    if (m_searchStart && pairedAt && pairedAt->isTimestamp() && pairedAt->asTimestamp() < *m_searchStart)
        return;
    const bool started = snap.data().value(QStringLiteral("start")).toBool(false);
    // The questions are stored already, so even the choosing client takes these instead of
    // choosing again.
    if (started) {
        QList<cloud::ValueMap> list;
        for (const cloud::Value& q : snap.data().value(QStringLiteral("questions")).toList())
            list.append(q.toMap());
        take(std::move(list));
        return;
    }
    // The flag is set before the task is spawned, so a further snapshot during the choice does not
    // begin a second one.
    if (m_selecting && !m_selectionRunning) {
        m_selectionRunning = true;
        velnor::spawn(select(QPointer<QuestionRound>(this), snap.data()), QStringLiteral("Choosing the questions"));
    }
}

QCoro::Task<> QuestionRound::select(QPointer<QuestionRound> self, cloud::ValueMap challenge)
{
    const DuelStore store = self->m_store;
    const QString id = self->m_challengeId;
    const QString bank = self->m_bank;
    // Copied out because a retry may run when the round is gone; the generator itself must live
    // that long.
    QRandomGenerator* random = self->m_random;
    try {
        auto choose = [store, id, bank, challenge, random] {
            return store.chooseQuestions(id, bank, challenge, random);
        };
        const ChosenQuestions chosen =
            co_await retriedOnce(QStringLiteral("Choosing the questions failed"), choose);
        if (!self)
            co_return;
        self->m_wroteQuestions = chosen.wrote;
        // If the listener delivered the stored questions first, take() ignores these.
        self->take(chosen.questions);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Choosing the questions failed: ") + velnor::currentExceptionText());
        // This client's own write failed: nobody else stores the questions.
        if (self && !self->m_taken)
            self->fail();
    }
}

// Stops the timers and the listener before it signals, so that no late timeout or snapshot moves
// the round on.
void QuestionRound::fail()
{
    m_giveUp->stop();
    m_clock->stop();
    m_pause->stop();
    m_subscription.remove();
    m_phase = Phase::Failed;
    Q_EMIT changed();
    Q_EMIT failed();
}

void QuestionRound::take(QList<cloud::ValueMap> questions)
{
    // The listener and select() can both bring the questions; the first wins, and a second call
    // must not reset a round in play.
    if (m_taken)
        return;
    m_taken = true;
    m_giveUp->stop();
    m_subscription.remove();
    m_questions = std::move(questions);
    m_index = 0;
    // There is nothing to play, so the round goes straight to its end and skips Playing.
    if (m_questions.isEmpty()) {
        m_phase = Phase::Ending;
        Q_EMIT changed();
        velnor::spawn(end(QPointer<QuestionRound>(this)), QStringLiteral("End of the round"));
        return;
    }
    m_phase = Phase::Playing;
    startQuestionTimer();
    Q_EMIT changed();
}

void QuestionRound::startQuestionTimer()
{
    // Stopped and started anew, so that the new question gets a full first second and not the rest
    // of the last one's.
    m_clock->stop();
    m_remaining = kQuestionSeconds;
    m_clock->start(1000);
}

void QuestionRound::tick()
{
    if (m_phase != Phase::Playing)
        return;
    // Zero stays on show for one second: from 3 the ticks give 2, 1 and 0, and the fourth submits
    // "no answer". If the player has answered already, submitAnswer() ignores that.
    if (m_remaining < 1) {
        submitAnswer(std::nullopt);
        return;
    }
    --m_remaining;
    Q_EMIT changed();
}

void QuestionRound::submitAnswer(std::optional<QString> choice)
{
    // A choice and the timeout can both arrive for one question; the first counts.
    if (m_phase != Phase::Playing || m_answered)
        return;
    m_answered = true;
    m_chosen = choice;
    Q_EMIT changed();
    // No choice is wrong, and so is any choice when `correctAnswer` is not text, since the
    // comparison alone could match the string form of another kind of value.
    const bool right =
        choice && *choice == m_questions.at(m_index).value(QStringLiteral("correctAnswer")).toString() &&
        m_questions.at(m_index).value(QStringLiteral("correctAnswer")).isText();
    // The index is handed over by value, so the points go to the question that was answered.
    velnor::spawn(answer(QPointer<QuestionRound>(this), right, m_index), QStringLiteral("Answer"));
}

QCoro::Task<> QuestionRound::answer(QPointer<QuestionRound> self, bool right, int question)
{
    if (right) {
        const DuelStore store = self->m_store;
        const QString id = self->m_challengeId;
        const QString uid = self->m_uid;
        try {
            // Counted once per question: trying again after a write whose
            // answer was lost cannot add the points twice.
            auto add = [store, id, uid, question] { return store.addPoints(id, uid, question); };
            co_await retriedOnce(QStringLiteral("Saving the points failed"), add);
        } catch (const std::exception&) {
            // Lost points do not hold up the round: it goes on to the next question.
            velnor::logLine(QStringLiteral("Saving the points failed: ") + velnor::currentExceptionText());
        }
        if (!self)
            co_return;
    }
    // Started after the points were saved or given up, so next() cannot move on while that write
    // is under way.
    self->m_pause->start(kPauseMs); // the clock runs on during the pause
}

void QuestionRound::next()
{
    if (m_phase != Phase::Playing)
        return;
    // Of 5 questions, index 3 leads on to 4, and index 4 ends the round.
    if (m_index + 1 < m_questions.size()) {
        ++m_index;
        m_chosen.reset();
        // Cleared before the clock restarts; otherwise the new question would accept neither a
        // choice nor its timeout.
        m_answered = false;
        startQuestionTimer();
        Q_EMIT changed();
        return;
    }
    m_clock->stop();
    m_phase = Phase::Ending;
    Q_EMIT changed();
    velnor::spawn(end(QPointer<QuestionRound>(this)), QStringLiteral("End of the round"));
}

QCoro::Task<> QuestionRound::end(QPointer<QuestionRound> self)
{
    self->m_clock->stop();
    // All that the writes need is read before the first co_await, so the end is stored even if the
    // player closes the round meanwhile.
    const DuelStore store = self->m_store;
    const QString id = self->m_challengeId;
    const QString uid = self->m_uid;
    const bool robot = self->m_robot;
    const bool noQuestions = self->m_questions.isEmpty();
    QRandomGenerator* random = self->m_random ? self->m_random : QRandomGenerator::global();
    // bounded(21) gives 0 to 20. Drawn once, outside the retried step, so that a second attempt
    // writes the same score.
    const qint64 robotScore = noQuestions ? 0 : qint64(random->bounded(21));
    bool ended = false;
    try {
        auto finish = [store, id, uid] { return store.endRound(id, uid); };
        const RoundEnd stored = co_await retriedOnce(QStringLiteral("Ending the round failed"), finish);
        ended = true;
        if (self)
            self->m_points = stored.points;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Ending the round failed: ") + velnor::currentExceptionText());
    }
    // Tried even when storing the end failed; a failure here is logged and does not keep the
    // result back.
    if (robot) {
        try {
            auto write = [store, id, robotScore] { return store.writeRobotScore(id, robotScore); };
            co_await retriedOnce(QStringLiteral("Saving the robot's points failed"), write);
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Saving the robot's points failed: ") + velnor::currentExceptionText());
        }
    }
    if (!self)
        co_return;
    if (!ended) {
        // The end is not stored: a result would wait for it in vain.
        self->fail();
        co_return;
    }
    // Set before the signals, so that a slot asking for the phase finds the round finished.
    self->m_phase = Phase::Finished;
    Q_EMIT self->changed();
    Q_EMIT self->finished(id);
}

} // namespace duel
