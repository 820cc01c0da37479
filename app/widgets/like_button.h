#pragma once
// The heart and the bookmark of a post card, and the pulse they give on a tap.
//
// A tap is taken only when no earlier tap is waiting: the button turns busy and
// pulses, and after its delay (150 ms for the heart, 200 ms for the bookmark)
// reports the opposite state to its callback and shows it.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;
class QVariantAnimation;

// Shows a button scaled by a short pulse (1.0 up to 1.2 and back, 75 ms each way).
class LikeAnimation : public QWidget {
    Q_OBJECT
public:
    LikeAnimation(QToolButton* child, bool pulse, int durationMs, bool releasePulse, QWidget* parent = nullptr);

    // The pulse flag of the latest rebuild: a change starts a pulse when the new
    // flag is set, or always when release pulses are on.
    void setPulse(bool pulse);
    void startAnimation();

    double scale() const { return m_scale; }
    int pulseCount() const { return m_pulses; }

private:
    QToolButton* m_child;
    bool m_pulse;
    bool m_releasePulse;
    int m_baseIcon;
    double m_scale = 1.0;
    int m_pulses = 0;
    QVariantAnimation* m_controller;
};

// The shared behaviour of the heart and the bookmark.
class PulseToggleButton : public QWidget {
    Q_OBJECT
public:
    bool isOn() const { return m_on; }
    bool isBusy() const { return m_busy; }
    // The colour the icon is drawn in now.
    QColor iconColour() const;
    bool isFilled() const { return m_on; }
    LikeAnimation* animation() const { return m_animation; }
    QToolButton* button() const { return m_button; }
    // What a click does.
    void tap();
    // Shows `on` without reporting it (a change the store refused, taken back).
    void setState(bool on);

protected:
    struct Look {
        char16_t filled;
        char16_t outlined;
        QColor onColour;
        int delayMs;
        bool releasePulse;
        const char* name;
    };
    PulseToggleButton(bool start, std::function<void(bool)> onChanged, Look look, QWidget* parent);

private:
    void refresh();

    Look m_look;
    bool m_on;
    bool m_busy = false;
    std::function<void(bool)> m_onChanged;
    QToolButton* m_button;
    LikeAnimation* m_animation;
};

class LikeButton : public PulseToggleButton {
    Q_OBJECT
public:
    LikeButton(bool isLiked, std::function<void(bool)> onLikeChanged, QWidget* parent = nullptr);
    bool isLiked() const { return isOn(); }
};

class SaveButton : public PulseToggleButton {
    Q_OBJECT
public:
    SaveButton(bool isSaved, std::function<void(bool)> onSaveChanged, QWidget* parent = nullptr);
    bool isSaved() const { return isOn(); }
};
