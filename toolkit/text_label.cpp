#include "toolkit/text_label.h"

#include <QLabel>
#include <QTextDocument>

namespace toolkit {

QLabel* textLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    // Written as markup whose only content is the escaped text, so that it
    // is always read as markup and shows exactly these characters.
    widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

} // namespace toolkit
