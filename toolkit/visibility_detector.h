#pragma once
// How much of a widget the user can see: the part of its area inside every
// ancestor's area (so a row scrolled half out of a list's viewport counts
// half), as a fraction of its whole area; 0 when it or an ancestor is hidden,
// or when it has no area.
//
// VisibilityDetector watches a widget and its ancestors (moves, resizes, shows,
// hides, new parents) and reports the fraction when it changes, once per turn
// of the event loop.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace toolkit {

double visibleFraction(const QWidget* widget);

class VisibilityDetector : public QObject {
    Q_OBJECT
public:
    // Watches `target`; the detector is a child of the target and goes with it.
    explicit VisibilityDetector(QWidget* target);

    QWidget* target() const { return m_target; }
    // The fraction last reported (0 before the first check).
    double fraction() const { return m_fraction; }
    // Measures now and reports a change at once.
    void check();

Q_SIGNALS:
    void visibilityChanged(double fraction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void schedule();

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    double m_fraction = 0;
    bool m_pending = false;
};

} // namespace toolkit
