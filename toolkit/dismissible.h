#pragma once
// A wrapper that lets the user swipe its content sideways off the view, in either
// direction, to dismiss it (as with the rows of a list).
//
// While the content moves, a background shows behind it: a colour with an
// optional icon placed by an alignment (right end by default). A drag that
// starts on the content's children takes over once it has moved farther than the
// platform's drag distance, mostly sideways; a press without such a move stays a
// click for the child. Released past the threshold (a fraction of the width,
// 0.4 by default) the content slides off; otherwise it slides back.
//
// Once off, the confirmation hook (when set) decides: false slides the content
// back and nothing else happens; true (or no hook) emits dismissed(). The
// wrapper does not delete or hide itself: the owner removes it on dismissed().
#include "toolkit/horizontal_drag.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace toolkit {

class Dismissible : public QWidget {
    Q_OBJECT
public:
    enum class Direction { leftward, rightward };
    using ConfirmHook = std::function<QCoro::Task<bool>(Direction)>;

    // Takes ownership of `content`.
    explicit Dismissible(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    void setBackground(const QColor& color, const QIcon& icon = {},
                       Qt::Alignment iconAlignment = Qt::AlignRight | Qt::AlignVCenter);
    void setConfirmDismiss(ConfirmHook hook) { m_confirm = std::move(hook); }
    void setDismissThreshold(qreal fraction) { m_threshold = std::clamp(fraction, 0.05, 1.0); }
    // Length of the slides in milliseconds; 0 jumps at once.
    void setAnimationDuration(int ms) { m_duration = ms; }

    // Horizontal displacement of the content in pixels (0 at rest).
    qreal offset() const { return m_offset; }
    // True between the end of a swipe and the hook's answer.
    bool isConfirming() const { return m_confirming; }
    bool isDismissed() const { return m_dismissed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void dismissed(toolkit::Dismissible::Direction direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<> confirm(QPointer<Dismissible> self, Direction direction);
    bool handleMouse(QMouseEvent* event, QWidget* target);
    void setOffset(qreal offset);
    void slideTo(qreal offset, std::function<void()> done = {});

    QWidget* m_content;
    QColor m_color = QColor(0xD3, 0x2F, 0x2F);
    QIcon m_icon;
    Qt::Alignment m_iconAlignment = Qt::AlignRight | Qt::AlignVCenter;
    ConfirmHook m_confirm;
    qreal m_threshold = 0.4;
    int m_duration = 200;
    qreal m_offset = 0;
    QVariantAnimation* m_animation;
    bool m_confirming = false;
    bool m_dismissed = false;

    HorizontalDrag m_drag{this};
};

} // namespace toolkit
