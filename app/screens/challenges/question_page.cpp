/*
 * Draws the state of a QuestionRound and passes button clicks back to it, keeping no game rules of
 * its own. Each change signal runs refresh, which picks the spinner, a message line or the
 * question, then recolours the buttons and rewrites the clock. A question's widgets are rebuilt
 * only when the round's index moves, so a clock change reuses them. When the round finishes, the
 * page builds the result screen for the given challenge and hands over to it.
 */
#include "screens/challenges/question_page.h"

#include "cloud/app.h"
#include "screens/challenges/challenge_result_screen.h"
#include "screens/challengesfr/challenge_result_screenfr.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/network_image.h"
#include "toolkit/progress_indicator.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace duel {
namespace {

QString buttonStyle(const char* colour)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                          " padding: 12px; font-size: 16px; }")
        .arg(QString::fromLatin1(colour));
}

// This player's own failure to store the round (never the opponent's leaving).
QString roundFailedText(const DuelVariant& variant)
{
    return variant.french ? QStringLiteral("Impossible d'enregistrer le défi, vérifiez la connexion et réessayez.")
                          : QStringLiteral("تعذر حفظ التحدي، تحقق من الاتصال وحاول مرة اخرى");
}

} // namespace

// The uid and opponent are moved into the round, so the parameters are spent afterwards; later
// code asks m_round for the uid, as openResult does.
QuestionPage::QuestionPage(const DuelVariant& variant, QString uid, QString opponent, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_variant(variant)
    , m_round(new QuestionRound(std::move(uid), std::move(opponent), variant.bank, this))
{
    setRightToLeft(variant.rightToLeft);
    auto* body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_loading = toolkit::makeCentredProgressIndicator();
    m_stack->addWidget(m_loading);
    // Both message lines are built in advance, so refresh only has to switch the stack to them.
    auto* gone = new QLabel(variant.partnerGoneQuestions);
    gone->setObjectName(QStringLiteral("partnerGoneLine"));
    gone->setAlignment(Qt::AlignCenter);
    gone->setWordWrap(true);
    gone->setStyleSheet(QStringLiteral("color: #e53935; font-size: 18px;"));
    m_gone = gone;
    m_stack->addWidget(m_gone);
    auto* failed = new QLabel(roundFailedText(variant));
    failed->setObjectName(QStringLiteral("roundFailedLine"));
    failed->setAlignment(Qt::AlignCenter);
    failed->setWordWrap(true);
    failed->setStyleSheet(QStringLiteral("color: #e53935; font-size: 18px;"));
    m_failed = failed;
    m_stack->addWidget(m_failed);
    setBody(body);
    // Connected before start(), so that a signal sent from within start() is not missed.
    connect(m_round, &QuestionRound::changed, this, &QuestionPage::refresh);
    connect(m_round, &QuestionRound::finished, this, &QuestionPage::openResult);
    // Sets the title and the visible widget from the round's initial phase, without waiting for
    // its first signal.
    refresh();
    m_round->start();
}

void QuestionPage::refresh()
{
    switch (m_round->phase()) {
    case QuestionRound::Phase::Loading:
        setTitle(m_variant.loadingQuestions);
        m_stack->setCurrentWidget(m_loading);
        return;
    case QuestionRound::Phase::PartnerGone:
        setTitle(m_variant.loadingQuestions);
        m_stack->setCurrentWidget(m_gone);
        return;
    case QuestionRound::Phase::Failed:
        // The title is left as it was, unlike in the two phases above.
        m_stack->setCurrentWidget(m_failed);
        return;
    // The closing phases draw like Playing, so the last question and its colours stay visible
    // until the result screen opens.
    case QuestionRound::Phase::Playing:
    case QuestionRound::Phase::Ending:
    case QuestionRound::Phase::Finished:
        break;
    }
    // Without questions the at() below would be out of range, so the spinner stays.
    if (m_round->questions().isEmpty()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // m_shownIndex starts at -1, so index 0 already differs and the first question gets built. The
    // lines below rely on that, since buildQuestion creates the buttons and the clock label.
    if (m_round->currentIndex() != m_shownIndex)
        buildQuestion();
    const cloud::ValueMap& q = m_round->questions().at(m_shownIndex);
    const QString correct = q.value(QStringLiteral("correctAnswer")).toString();
    const bool answered = m_round->isAnswered();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QString& text = m_buttonTexts.at(i);
        // Blue until answered. Then the correct choice turns green whether chosen or not, and a
        // wrong chosen one red: with choices A, B, C, where B is correct and C was chosen, A stays
        // blue, B is green and C is red.
        const char* colour = "#1e88e5";
        if (answered && text == correct)
            colour = "#43a047";
        else if (answered && m_round->chosenAnswer() == text)
            colour = "#e53935";
        m_buttons[i]->setStyleSheet(buttonStyle(colour));
        // Locks the buttons once an answer is in, so a second click cannot submit another.
        m_buttons[i]->setEnabled(!answered);
    }
    m_clock->setText(m_variant.timeLeftPrefix + QString::number(m_round->remainingSeconds()) +
                     m_variant.secondsSuffix);
}

// Replaces the whole question page for the round's current index and makes it visible; colours and
// clock text are left to refresh, which goes on to set them.
void QuestionPage::buildQuestion()
{
    m_shownIndex = m_round->currentIndex();
    const cloud::ValueMap& q = m_round->questions().at(m_shownIndex);
    // The index counts from 0 and the title from 1, so index 0 gives "1 Question" in French.
    setTitle(QString::number(m_shownIndex + 1) + m_variant.questionSuffix);
    // Deletion waits for the event loop, so an old button is not destroyed while its own click may
    // still be being handled.
    if (m_page) {
        m_stack->removeWidget(m_page);
        m_page->deleteLater();
    }
    auto* scroll = toolkit::makePlainScrollArea();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignTop);
    m_question = new QLabel(q.value(QStringLiteral("question")).toString());
    m_question->setObjectName(QStringLiteral("questionText"));
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    // Qt mirrors left and right alignment in a right-to-left layout; AlignAbsolute keeps the
    // Arabic text at the right edge.
    m_question->setAlignment((m_variant.rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft) | Qt::AlignVCenter);
    m_question->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(m_question);
    if (const cloud::Value* photo = q.find(QStringLiteral("photoUrl"))) {
        auto* image = new toolkit::NetworkImage(photo->toString());
        image->setObjectName(QStringLiteral("questionPhoto"));
        image->setFit(toolkit::NetworkImage::Fit::Cover);
        image->setFixedHeight(350);
        column->addWidget(image);
    }
    // The old buttons go away with the page removed above. Both lists are then filled in step, a
    // skipped choice entering neither, so index i means the same choice in each; refresh depends
    // on this.
    m_buttons.clear();
    m_buttonTexts.clear();
    for (const cloud::Value& choice : q.value(QStringLiteral("choices")).toList()) {
        const QString text = choice.toString();
        if (m_variant.french && text.isEmpty())
            continue; // the French screen leaves empty choices out
        auto* button = new QPushButton(text);
        button->setObjectName(QStringLiteral("choice"));
        button->setMinimumHeight(48);
        column->addWidget(button);
        m_buttons.append(button);
        m_buttonTexts.append(text);
        QuestionRound* round = m_round;
        // The round is the receiver and the page is not captured, so the connection ends with the
        // button or the round. The text is copied because it lives for one loop pass only.
        connect(button, &QPushButton::clicked, round, [round, text] { round->submitAnswer(text); });
    }
    m_clock = new QLabel;
    m_clock->setObjectName(QStringLiteral("questionClock"));
    m_clock->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_clock->setAlignment(Qt::AlignCenter);
    column->addWidget(m_clock);
    scroll->setWidget(content);
    m_page = scroll;
    m_stack->addWidget(m_page);
    m_stack->setCurrentWidget(m_page);
}

// The cast holds because the constructor creates both message widgets as QLabel. In other states
// the result is empty.
QString QuestionPage::stateLine() const
{
    if (m_stack->currentWidget() == m_gone || m_stack->currentWidget() == m_failed)
        return static_cast<QLabel*>(m_stack->currentWidget())->text();
    return QString();
}

void QuestionPage::openResult(const QString& challengeId)
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    // The casts give the two unrelated screen classes one common type for the conditional.
    ResultPage* result = m_variant.french ? static_cast<ResultPage*>(new ChallengeResultScreenfr(challengeId))
                                          : static_cast<ResultPage*>(new ChallengeResultScreen(challengeId));
    // Overrides the session's uid that ResultPage starts with, so the result is judged for the
    // player of this round.
    result->setViewer(m_round->uid());
    // Replaces only while this page is the top route. With another route above it, the result is
    // pushed over both and this page stays in the stack.
    if (nav->top() == this)
        nav->pushReplacement(result);
    else
        nav->push(result);
}

} // namespace duel
