#pragma once
// A course price in dinars: with a discount above 0, the price struck through
// in red and, under it, the discounted price in larger green type; otherwise
// the price alone. Prices show to the nearest whole number, halves up.
#include <QWidget>

class QLabel;

class PriceDisplay : public QWidget {
    Q_OBJECT
public:
    PriceDisplay(double price, double discount, QWidget* parent = nullptr);

    // "DZD " and the amount to the nearest whole number, halves up.
    static QString priceText(double amount);
    // The lines shown: one without a discount, the old and the new price with one.
    static QStringList lines(double price, double discount);

    QStringList shownLines() const;

private:
    QList<QLabel*> m_labels;
};
