#pragma once
// The state of a horizontal drag over a widget and the widgets below it, for
// widgets that follow the finger sideways (page view, dismissible). The owner
// watches its content with watch(), sends its event filter's events through
// filter() and its mouse events through its own handler, which uses press(),
// startsDrag(), start() and release(). Once a drag starts, the pressed child is
// sent a release far outside itself so that it keeps no pressed state.
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QEvent;
class QMouseEvent;

namespace toolkit {

class HorizontalDrag {
public:
    explicit HorizontalDrag(QWidget* owner) : m_owner(owner) {}

    // Makes the owner filter the events of `object` and of every widget below it.
    void watch(QObject* object);
    // The owner's event filter's part: a widget added below a watched one is
    // watched too; a mouse press, move or release of a watched widget goes to
    // `handle`, whose answer is the filter's. nullopt for every other event.
    std::optional<bool> filter(QObject* watched, QEvent* event,
                               const std::function<bool(QMouseEvent*, QWidget*)>& handle);

    bool isPressed() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    // True while the pressed child is sent its cancelling release: that
    // release is no release of the user's.
    bool isCancelling() const { return m_cancelling; }
    QPointF pressPos() const { return m_pressPos; }

    // A left press at `globalPos` on `target`.
    void press(QPointF globalPos, QWidget* target);
    // Whether a move by `moved` from the press is a horizontal drag: past the
    // start distance sideways, and more sideways than up or down.
    static bool startsDrag(QPointF moved);
    // The drag starts: the pressed child, when it is not the owner, gets its
    // cancelling release.
    void start(Qt::KeyboardModifiers modifiers);
    // A left release: true when it ends a drag (the press is over either way).
    bool release();

private:
    QWidget* m_owner;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_cancelling = false;
    QPointF m_pressPos; // global
    QPointer<QWidget> m_pressTarget;
};

} // namespace toolkit
