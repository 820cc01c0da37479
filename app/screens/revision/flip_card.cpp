/*
 * Shows one of two texts in a label and swaps them on a left click released inside the card. The
 * side on show and the put-aside mark are two independent flags; whatever changes either one ends
 * in refresh(), which rebuilds the label's text and font from the current side. Since refresh() is
 * virtual, a derived card can update its buttons at the same moment.
 */
#include "screens/revision/flip_card.h"

#include "screens/revision/revision_list.h"
#include "toolkit/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace revision {

// Leaves the label empty. A virtual call from here would reach only FlipCard's own refresh(), so
// the first refresh() has to come once the derived card is built.
FlipCard::FlipCard(QString question, QString answer, QString key, SideStyle questionStyle, SideStyle answerStyle,
                   QWidget* parent)
    : QFrame(parent)
    , m_question(std::move(question))
    , m_answer(std::move(answer))
    , m_key(std::move(key))
    , m_questionStyle(questionStyle)
    , m_answerStyle(answerStyle)
    , m_text(new QLabel(this))
    , m_buttons(new QVBoxLayout)
{
    setObjectName(QStringLiteral("flashCard"));
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    const toolkit::Theme& t = toolkit::theme();
    // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would also
    // style the text label.
    setStyleSheet(QStringLiteral("QFrame#flashCard { background: %1; border-radius: 16px; }")
                      .arg((t.dark ? t.surface : QColor(Qt::white)).name()));
    m_text->setObjectName(QStringLiteral("cardText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, t.bodyLarge);
    m_text->setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(m_text);
    layout->addLayout(m_buttons);
    layout->addStretch(1);
    m_buttons->setAlignment(Qt::AlignHCenter);
}

QString FlipCard::shownText() const
{
    return m_text->text();
}

void FlipCard::_toggleAnswer()
{
    m_answerShown = !m_answerShown;
    refresh();
}

// Refreshes only when the key is found, so it cannot stand in for the first refresh() of a card
// that is not in the list.
void FlipCard::_checkIfInRevisionList()
{
    if (revisionListHolds(readRevisionList(), m_key))
        setPutAside(true);
}

void FlipCard::setPutAside(bool putAside)
{
    m_putAside = putAside;
    refresh();
}

void FlipCard::refresh()
{
    m_text->setText(m_answerShown ? m_answer : m_question);
    const SideStyle style = m_answerShown ? m_answerStyle : m_questionStyle;
    QFont f = m_text->font();
    f.setPixelSize(style.pixelSize);
    f.setBold(style.bold);
    m_text->setFont(f);
}

// Accepting the press makes Qt deliver the matching release to this card; the base handler would
// ignore it and pass it on to the parent.
void FlipCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QFrame::mousePressEvent(event);
}

void FlipCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card (a drag that the pager took over) is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _toggleAnswer();
    else
        QFrame::mouseReleaseEvent(event);
}

} // namespace revision
