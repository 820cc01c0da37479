#pragma once
// The plain-text, word-wrapped label of the course pages.
#include <QString>

class QLabel;

namespace course_pages {

// text as plain text, wrapped; with style as its style sheet when given.
QLabel* plain(const QString& text, const QString& style = {});

} // namespace course_pages
