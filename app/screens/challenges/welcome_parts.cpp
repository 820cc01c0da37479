/*
 * Supplies the look of the welcome screens: a page with a painted gradient, and functions that
 * build a styled title, card and button. The functions return widgets without a parent, so the
 * caller has to place them in a layout or otherwise own them.
 */
#include "screens/challenges/welcome_parts.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace duel {

GradientPage::GradientPage(QWidget* parent) : QWidget(parent) {}

void GradientPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The gradient spans the current height, so it is made anew at each paint and both end colours
    // stay at the edges after a resize.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1a, 0x23, 0x7e));
    g.setColorAt(1, QColor(0x0d, 0x0d, 0x1a));
    p.fillRect(rect(), g);
}

QLabel* welcomeTitle(const QString& text)
{
    auto* title = new QLabel(text);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 34px; font-weight: bold;"));
    return title;
}

QFrame* welcomeCard(const QString& icon, const QString& bold, const QString& plain)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("welcomeCard"));
    // The white text colour set here reaches the labels inside the card; their own style sheets
    // set only the font and so leave it in force.
    card->setStyleSheet(QStringLiteral("QFrame#welcomeCard { background: rgba(255, 255, 255, 30); border-radius: 16px; }"
                                       " QLabel { color: white; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    // An empty icon adds no label, so no gap is left above the bold text.
    if (!icon.isEmpty()) {
        auto* i = new QLabel(icon);
        i->setAlignment(Qt::AlignCenter);
        i->setStyleSheet(QStringLiteral("font-size: 36px;"));
        column->addWidget(i);
    }
    auto* b = new QLabel(bold);
    b->setAlignment(Qt::AlignCenter);
    b->setWordWrap(true);
    b->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(b);
    auto* t = new QLabel(plain);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setStyleSheet(QStringLiteral("font-size: 16px;"));
    column->addWidget(t);
    return card;
}

QPushButton* welcomeButton(const QString& icon, const QString& text, const QString& objectName)
{
    auto* b = new QPushButton(icon + QStringLiteral("  ") + text);
    b->setObjectName(objectName);
    b->setMinimumHeight(52);
    b->setCursor(Qt::PointingHandCursor);
    // The radius of 26 is half the minimum height of 52, which makes the ends fully round at that
    // height.
    b->setStyleSheet(QStringLiteral("QPushButton { background: #ffb300; color: #1a1a1a; border: none; border-radius: 26px;"
                                    " font-size: 18px; font-weight: bold; padding: 0 32px; }"
                                    " QPushButton:disabled { background: #7f6a33; }"));
    return b;
}

} // namespace duel
