#pragma once
// Pieces shared by the two duel welcome screens: the dark gradient page, the
// card and the large buttons.
#include <QFrame>
#include <QPushButton>

class QLabel;

namespace duel {

// A page filled with the welcome's dark vertical gradient.
class GradientPage : public QWidget {
    Q_OBJECT
public:
    explicit GradientPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

QLabel* welcomeTitle(const QString& text);
// A card holding an optional icon text, a bold line and a plain line, centred.
QFrame* welcomeCard(const QString& icon, const QString& bold, const QString& plain);
QPushButton* welcomeButton(const QString& icon, const QString& text, const QString& objectName);

} // namespace duel
