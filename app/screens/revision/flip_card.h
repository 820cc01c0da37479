#pragma once
// The frame of a flash card: one side of its row in centred text, turned by a
// tap anywhere but on its button, with a button row below the text that each
// kind of card fills. When it is made, a card checks whether its key is in the
// revision list and marks itself as put aside if so.
#include <QFrame>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace revision {

// How one side of a card is written.
struct SideStyle {
    int pixelSize;
    bool bold;
};
inline constexpr SideStyle largeSide{26, true};   // a name or a term asked
inline constexpr SideStyle smallSide{17, false};  // a description or a definition
inline constexpr SideStyle dateSide{22, true};    // both sides of a dates card

class FlipCard : public QFrame {
    Q_OBJECT
public:
    bool answerShown() const { return m_answerShown; }
    bool putAside() const { return m_putAside; }
    const QString& revisionKey() const { return m_key; }
    // The text on show.
    QString shownText() const;

    void _toggleAnswer();
    void _checkIfInRevisionList();

protected:
    FlipCard(QString question, QString answer, QString key, SideStyle questionStyle, SideStyle answerStyle,
             QWidget* parent);

    void setPutAside(bool putAside);
    // Called after every change of side or mark; shows or hides the buttons.
    virtual void refresh();
    QVBoxLayout* buttonArea() const { return m_buttons; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_question;
    QString m_answer;
    QString m_key;
    SideStyle m_questionStyle;
    SideStyle m_answerStyle;
    bool m_answerShown = false;
    bool m_putAside = false;
    QLabel* m_text;
    QVBoxLayout* m_buttons;
};

} // namespace revision
