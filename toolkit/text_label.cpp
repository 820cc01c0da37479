#include "toolkit/text_label.h"

#include <QLabel>

namespace toolkit {

QLabel* textLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace toolkit
