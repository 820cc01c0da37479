#pragma once
// One player's question round, behind the question screens. The selecting
// client (the greater uid of the two, or the player in a robot duel) chooses
// and stores the questions; the other takes them from the challenge document.
// Both take them once, from the challenge of this pairing only (one paired
// before the player's search began belongs to an earlier duel). Each question
// runs on a clock of 30 s, a right answer gives 2 points, and 4 s after an
// answer (or a time-out) the next question comes; after the last one the end
// is stored and finished() is emitted.
//
// An empty question list ends the round at once with 0 points (the robot's 0
// too). When no questions arrive within 60 s the round gives up: partnerGone().
// When this client's own storing of the questions or of its end fails (after
// one more try), the round stops with failed(): that is the player's own
// failure, not the opponent leaving, and no result waits for an end that was
// never stored.
#include "cloud/firestore/firestore.h"
#include "services/duel_store.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>

#include <optional>

namespace toolkit {
class Timer;
}

namespace duel {

inline constexpr int kQuestionSeconds = 30;
inline constexpr int kPauseMs = 4'000;
inline constexpr int kQuestionsWaitMs = 60'000;

class QuestionRound : public QObject {
    Q_OBJECT
public:
    enum class Phase { Loading, Playing, Ending, Finished, PartnerGone, Failed };

    QuestionRound(std::shared_ptr<cloud::Firestore> store, QString uid, QString opponent, QString bank,
                  QObject* parent = nullptr);
    // On the app's store.
    QuestionRound(QString uid, QString opponent, QString bank, QObject* parent = nullptr);

    // A generator for the shuffle and the robot's points (not owned); default: the global one.
    void setRandom(QRandomGenerator* random) { m_random = random; }

    void start();
    // The player's answer (a choice's text), or a time-out without one.
    void submitAnswer(std::optional<QString> choice);

    const QString& challengeDocId() const { return m_challengeId; }
    const QString& uid() const { return m_uid; }
    bool isSelecting() const { return m_selecting; }
    Phase phase() const { return m_phase; }
    const QList<cloud::ValueMap>& questions() const { return m_questions; }
    int currentIndex() const { return m_index; }
    int remainingSeconds() const { return m_remaining; }
    bool isAnswered() const { return m_answered; }
    const std::optional<QString>& chosenAnswer() const { return m_chosen; }
    // Whether this client stored the round's questions.
    bool wroteQuestions() const { return m_wroteQuestions; }
    qint64 points() const { return m_points; }

Q_SIGNALS:
    void changed();
    void finished(QString challengeDocId);
    void partnerGone();
    void failed();

private:
    static QCoro::Task<> begin(QPointer<QuestionRound> self);
    static QCoro::Task<> select(QPointer<QuestionRound> self, cloud::ValueMap challenge);
    static QCoro::Task<> answer(QPointer<QuestionRound> self, bool right, int question);
    static QCoro::Task<> end(QPointer<QuestionRound> self);
    void onChallenge(const cloud::DocumentSnapshot& snap);
    void fail();
    void take(QList<cloud::ValueMap> questions);
    void startQuestionTimer();
    void tick();
    void next();

    DuelStore m_store;
    QString m_uid;
    QString m_opponent;
    QString m_bank;
    QString m_challengeId;
    bool m_robot = false;
    bool m_selecting = false;
    bool m_selectionRunning = false;
    bool m_taken = false;
    bool m_wroteQuestions = false;
    std::optional<cloud::Timestamp> m_searchStart; // the player's, in server time
    Phase m_phase = Phase::Loading;
    QList<cloud::ValueMap> m_questions;
    int m_index = 0;
    int m_remaining = kQuestionSeconds;
    bool m_answered = false;
    std::optional<QString> m_chosen;
    qint64 m_points = 0;
    QRandomGenerator* m_random = nullptr;
    toolkit::Timer* m_clock;
    toolkit::Timer* m_pause;
    toolkit::Timer* m_giveUp;
    cloud::ListenerRegistration m_subscription;
};

} // namespace duel
