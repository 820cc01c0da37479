#include "widgets/price_display.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

QString PriceDisplay::priceText(double amount)
{
    double whole = std::isfinite(amount) ? std::floor(amount + 0.5) : 0;
    if (whole == 0)
        whole = 0; // no "-0"
    return QStringLiteral("DZD ") + QString::number(whole, 'f', 0);
}

QStringList PriceDisplay::lines(double price, double discount)
{
    if (discount > 0)
        return {priceText(price), priceText(price - price * discount)};
    return {priceText(price)};
}

PriceDisplay::PriceDisplay(double price, double discount, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PriceDisplay"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QStringList texts = lines(price, discount);
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts[i]);
        label->setTextFormat(Qt::PlainText);
        label->setLayoutDirection(Qt::LeftToRight);
        QFont font = label->font();
        if (texts.size() == 2 && i == 0) {
            font.setStrikeOut(true);
            label->setStyleSheet(QStringLiteral("color: #F44336;"));
        } else if (texts.size() == 2) {
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 1.25);
            label->setStyleSheet(QStringLiteral("color: #4CAF50;"));
        } else {
            font.setBold(true);
        }
        label->setFont(font);
        label->setObjectName(i == 0 ? QStringLiteral("price") : QStringLiteral("discounted"));
        column->addWidget(label, 0, Qt::AlignRight);
        m_labels << label;
    }
}

QStringList PriceDisplay::shownLines() const
{
    QStringList out;
    for (const QLabel* label : m_labels)
        out << label->text();
    return out;
}
