#pragma once
// The bordered button of the profile page: a 250 x 27 box with a one-pixel
// border and corners of radius 5, its text centred in bold, 2 px of space
// above it; a press runs the action.
#include <QColor>
#include <QWidget>

#include <functional>

class QPushButton;

class FollowButton : public QWidget {
    Q_OBJECT
public:
    FollowButton(std::function<void()> action, QColor background, QColor border, QString text, QColor textColour,
                 QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    QString text() const;

private:
    QPushButton* m_button;
};
