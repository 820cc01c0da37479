#pragma once
// The question screen of both variants, over a QuestionRound: the question,
// its picture, one button per choice coloured once answered, and the clock.
// At the end of the round it replaces itself with the result screen.
#include "screens/challenges/duel_variant.h"
#include "services/question_round.h"
#include "toolkit/scaffold.h"

#include <QList>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace duel {

class QuestionPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    QuestionPage(const DuelVariant& variant, QString uid, QString opponent, QWidget* parent = nullptr);

    QuestionRound* round() const { return m_round; }
    QList<QPushButton*> choiceButtons() const { return m_buttons; }
    QLabel* clockLabel() const { return m_clock; }
    QLabel* questionLabel() const { return m_question; }
    // The line shown in place of the question: the opponent left, or this player's own failure.
    QString stateLine() const;

private:
    void refresh();
    void buildQuestion();
    void openResult(const QString& challengeId);

    const DuelVariant& m_variant;
    QuestionRound* m_round;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_gone = nullptr;
    QWidget* m_failed = nullptr;
    QWidget* m_page = nullptr;
    int m_shownIndex = -1;
    QLabel* m_question = nullptr;
    QLabel* m_clock = nullptr;
    QList<QPushButton*> m_buttons;
    QStringList m_buttonTexts;
};

} // namespace duel
