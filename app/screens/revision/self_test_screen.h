#pragma once
// The frame of a self-test: titled "اختبر نفسك", it first shows one drop-down per
// choice (each with its hint until something is chosen) and the start button,
// enabled once every choice is made. Starting replaces them, for as long as the
// screen stays open, with the cards in a horizontal pager (each page 0.8 of the
// width so the neighbours show at both edges), or with a message when no row
// matches the choices.
#include "toolkit/scaffold.h"

#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

class QComboBox;
class QLabel;
class QPushButton;

namespace toolkit {
class PageView;
}

namespace revision {

struct TestChoice {
    QString hint;
    QStringList labels;   // what the drop-down lists
    QStringList values;   // what choosing each label records
};

// The hints, options and texts of the self-tests.
TestChoice unitChoice();
TestChoice subjectChoice();
TestChoice sideChoice(const QString& first, const QString& second);
QString nothingToTestText();

// The rows in a uniformly random order.
template <typename T>
QList<T> shuffled(QList<T> rows, QRandomGenerator& random)
{
    std::shuffle(rows.begin(), rows.end(), random);
    return rows;
}

class SelfTestScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    bool started() const { return m_started; }
    // The value recorded for choice `index`; empty until chosen.
    QString choice(int index) const;
    QComboBox* choiceBox(int index) const { return m_boxes.value(index); }
    QPushButton* startButton() const { return m_start; }
    // After the start: the pager of cards, or null when no row matched.
    toolkit::PageView* pager() const { return m_pager; }
    QLabel* emptyMessage() const { return m_empty; }
    int cardCount() const;
    QWidget* card(int index) const;

    void _startTest();

protected:
    SelfTestScreen(QList<TestChoice> choices, QWidget* parent);
    // The pager takes the keyboard focus when it shows, and the paging keys
    // pressed on a card's button turn the page rather than move the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The cards for the current choices, in random order.
    virtual QList<QWidget*> drawCards() = 0;

private:
    void updateStartButton();

    QList<TestChoice> m_choices;
    QList<QComboBox*> m_boxes;
    QPushButton* m_start = nullptr;
    bool m_started = false;
    toolkit::PageView* m_pager = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace revision
