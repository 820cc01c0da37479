#pragma once
// What the window shows when the program cannot start (the cloud project could
// not be initialised): the failure's own text, centred.
#include "toolkit/scaffold.h"

class QLabel;

class StartupFailurePage : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit StartupFailurePage(const QString& failure, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_text;
};

// A centred, word-wrapped text in the body colour of the theme in force (the
// root view's error state uses it too).
QLabel* makeCentredText(const QString& text, QWidget* parent = nullptr);
