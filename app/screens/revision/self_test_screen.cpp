/*
 * Runs a self-test in two phases on one screen: choosing, then paging through cards. While
 * choosing, a change in a drop-down goes to updateStartButton, which asks choice() for each
 * recorded value. _startTest then lets the subclass draw its cards from those values, drops the
 * drop-downs and puts a pager or a message in their place. From then on eventFilter steers focus
 * and the paging keys to the pager.
 */
#include "screens/revision/self_test_screen.h"

#include "screens/revision/choice_box.h"
#include "screens/revision/revision_style.h"
#include "toolkit/page_view.h"
#include "toolkit/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace revision {

// Labels and values are matched by position, so both lists must keep the same length and order.
TestChoice unitChoice()
{
    return {QStringLiteral("اختر وحدة"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}};
}

TestChoice subjectChoice()
{
    return {QStringLiteral("اختر المادة"), {QStringLiteral("تاريخ"), QStringLiteral("جغرافيا")},
            {QStringLiteral("H"), QStringLiteral("G")}};
}

// The text shown is also the value recorded, so choice() returns `first` or `second` exactly as
// passed in.
TestChoice sideChoice(const QString& first, const QString& second)
{
    return {QStringLiteral("اختر الجانب"), {first, second}, {first, second}};
}

QString nothingToTestText()
{
    return QStringLiteral("لا توجد بطاقات لهذا الاختيار، ارجع وغيّر اختيارك");
}

SelfTestScreen::SelfTestScreen(QList<TestChoice> choices, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_choices(std::move(choices))
{
    setRightToLeft(true);
    setTitle(QStringLiteral("اختبر نفسك"));
    const toolkit::Theme& t = toolkit::theme();
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    for (const TestChoice& c : m_choices) {
        auto* box = new ChoiceBox(body);
        box->setPlaceholderText(c.hint);
        box->addItems(c.labels);
        // Adding items to an empty combo box selects the first one; -1 undoes that, so the hint
        // shows and choice() stays empty. The signal is connected afterwards because
        // updateStartButton uses m_start, which does not exist yet.
        box->setCurrentIndex(-1);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updateStartButton(); });
        layout->addWidget(box);
        m_boxes.append(box);
    }
    m_start = new QPushButton(QStringLiteral("بدء الاختبار"), body);
    m_start->setMinimumHeight(48);
    m_start->setCursor(Qt::PointingHandCursor);
    m_start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                          " font-size: 16px; font-weight: bold; }"
                                          "QPushButton:disabled { background: %2; color: %3; }")
                               .arg(t.primary.name(), t.surface.name(), t.hint.name()));
    connect(m_start, &QPushButton::clicked, this, [this] { _startTest(); });
    layout->addWidget(m_start);
    layout->addStretch(1);
    setBody(body);
    updateStartButton();
}

QString SelfTestScreen::choice(int index) const
{
    // value() gives null for an index out of range and after the start, when the list is cleared;
    // both read as "nothing chosen".
    const QComboBox* box = m_boxes.value(index);
    if (!box || box->currentIndex() < 0)
        return {};
    return m_choices[index].values.value(box->currentIndex());
}

void SelfTestScreen::updateStartButton()
{
    // With no choices at all the loop does not run and the button is enabled.
    bool all = true;
    for (int i = 0; i < m_boxes.size(); ++i)
        all = all && !choice(i).isEmpty();
    m_start->setEnabled(all);
}

int SelfTestScreen::cardCount() const
{
    return m_pager ? m_pager->count() : 0;
}

QWidget* SelfTestScreen::card(int index) const
{
    return m_pager ? m_pager->page(index) : nullptr;
}

void SelfTestScreen::_startTest()
{
    if (m_started)
        return;
    m_started = true;
    // Has to come before m_boxes is cleared: drawCards works from the current choices, and
    // choice() reads them from the boxes.
    const QList<QWidget*> cards = drawCards();
    m_boxes.clear();
    // The boxes and the button belong to the body that is replaced below, so the pointers to them
    // are dropped.
    m_start = nullptr;
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    if (cards.isEmpty()) {
        // Nothing matched: say so rather than leave the page blank.
        m_empty = textLine(nothingToTestText(), 18, true, body);
        m_empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_empty);
    } else {
        layout->setContentsMargins(0, 16, 0, 24);
        m_pager = new toolkit::PageView(body);
        m_pager->setViewportFraction(0.8);
        m_pager->setPageMargin(8);
        for (QWidget* c : cards)
            m_pager->addPage(c);
        layout->addWidget(m_pager);
    }
    setBody(body);
    if (m_pager) {
        m_pager->installEventFilter(this);
        // This reaches the widgets present at this moment, at any depth. A button added to a card
        // later would not pass its paging keys on.
        for (QWidget* inside : m_pager->findChildren<QWidget*>())
            inside->installEventFilter(this);
        m_pager->setFocus();
    }
}

bool SelfTestScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_pager)
        return toolkit::Scaffold::eventFilter(watched, event);
    if (watched == m_pager && event->type() == QEvent::Show) {
        m_pager->setFocus(Qt::OtherFocusReason);
    } else if (watched != m_pager && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                // Sends a copy to the pager and swallows the original, so the focused button does
                // not act on it too. The copy does not loop, since this branch skips events
                // watched on the pager itself. Keypad arrows count as plain ones, but Shift+Left
                // goes on to the button.
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                QApplication::sendEvent(m_pager, &copy);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return toolkit::Scaffold::eventFilter(watched, event);
}

} // namespace revision
