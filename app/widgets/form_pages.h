#pragma once
// Parts of the pages that send a request (a course, a top-up): the row of the
// submit button with its spinner, and the body of the page that confirms the
// request was sent.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;
namespace toolkit {
class CircularProgressIndicator;
}

// A row (margins 8 above and below) with the submit button given, which
// takes the width ("submit", a pointing hand), and beside it a hidden
// 32-pixel spinner, given back in `spinner`.
QWidget* submitRow(QPushButton* submit, toolkit::CircularProgressIndicator*& spinner);

// A centred column (margins 24, spacing 16): a green check mark of iconSize
// pixels ("checkIcon"), the heading and the text given, and a blue button
// `buttonText` ("home", a pointing hand) given back in `home` for the page to
// connect; a third of the free height above, two thirds below.
QWidget* confirmationBody(int iconSize, QLabel* heading, QLabel* text, const QString& buttonText, QPushButton*& home);
