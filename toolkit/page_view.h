#pragma once
// A horizontal pager: one page at a time in the middle of the view, each page
// taking a fraction of the view's width (viewportFraction, 1.0 by default) so
// that the neighbouring pages show at both edges. Pages fill the view's height.
//
// The user changes page by dragging with the mouse (a drag that starts on a
// page's child takes over once it has moved farther than the platform's drag
// distance, mostly sideways; a press without such a move stays a click for the
// child), with the wheel (one page per notch), and with the keys Left/Right,
// PageUp/PageDown, Home and End while the view has focus. Code changes page with
// setCurrentIndex(). Inside a scroll area (a feed's list) the vertical wheel
// scrolls the area and only the horizontal wheel turns pages. Follows the layout direction: right to left puts the first
// page on the right and brings the next page in from the left.
//
// currentChanged(index) is emitted once the target page of a change is known
// (when a drag is released, a key pressed, or setCurrentIndex called), before the
// slide animation ends.
#include "toolkit/horizontal_drag.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace toolkit {

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Width of a page as a fraction of the view's width, in (0, 1].
    void setViewportFraction(qreal fraction);
    qreal viewportFraction() const { return m_fraction; }
    // Empty space on the left and on the right of each page inside its slot.
    void setPageMargin(int pixels);
    int pageMargin() const { return m_margin; }
    // Length of the slide to a page in milliseconds; 0 jumps at once.
    void setAnimationDuration(int ms) { m_duration = ms; }

    // Appends a page (the view takes ownership) and returns its index.
    int addPage(QWidget* page);
    int count() const { return int(m_pages.size()); }
    QWidget* page(int index) const;
    // The index of the page shown, or being slid to; -1 without pages.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index, bool animated = true);
    // Whether a mouse drag turns pages (on by default); off while a page uses
    // drags itself, such as a zoomed picture.
    void setSwipeEnabled(bool on) { m_swipeEnabled = on; }
    bool swipeEnabled() const { return m_swipeEnabled; }
    // Whether the vertical wheel turns pages (on by default). Off for pages
    // that are screens of their own, such as the shell's tabs: the wheel then
    // scrolls what is under the pointer, or does nothing, and only the
    // horizontal wheel turns pages.
    void setVerticalWheelTurnsPages(bool on) { m_verticalWheel = on; }

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleMouse(QMouseEvent* event, QWidget* target);
    void relayout();
    qreal slotWidth() const;
    void slideTo(int index, bool animated);
    bool rightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    QList<QPointer<QWidget>> m_pages;
    qreal m_fraction = 1.0;
    int m_margin = 0;
    int m_duration = 250;
    int m_current = -1;
    qreal m_offset = 0;           // position in pages: 1.5 is half way between pages 1 and 2
    QVariantAnimation* m_animation = nullptr;
    int m_wheelRemainder = 0;
    bool m_swipeEnabled = true;
    bool m_verticalWheel = true;

    // Drag state.
    HorizontalDrag m_drag{this};
    qreal m_pressOffset = 0;
};

} // namespace toolkit
