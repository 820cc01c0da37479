/*
 * Labels are forced to plain text, so markup inside a course's text shows as typed instead of
 * being rendered.
 */
#include "screens/tutorials/plain_label.h"

#include <QLabel>

namespace course_pages {

QLabel* plain(const QString& text, const QString& style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

} // namespace course_pages
