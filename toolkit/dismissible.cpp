/*
 * Moves a content widget sideways with the mouse and turns a long enough swipe into a dismissal.
 * Mouse events reach handleMouse either directly or through the event filter on the content; it
 * moves the content with setOffset and on release starts slideTo. A slide off the view ends in
 * confirm, which asks the hook and then either emits dismissed or slides back. Between that
 * release and the answer, and after a dismissal, mouse input is ignored.
 */
#include "toolkit/dismissible.h"

#include "common/log.h"
#include "common/spawn.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace toolkit {

Dismissible::Dismissible(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_animation(new QVariantAnimation(this))
{
    content->setParent(this);
    content->show();
    // No layout holds the content, so its size policy, including whether height depends on width,
    // is copied to the wrapper for the layout outside to see.
    QSizePolicy policy = content->sizePolicy();
    policy.setHeightForWidth(content->hasHeightForWidth());
    setSizePolicy(policy);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toReal()); });
    m_drag.watch(content);
}

void Dismissible::setBackground(const QColor& color, const QIcon& icon, Qt::Alignment iconAlignment)
{
    m_color = color;
    m_icon = icon;
    m_iconAlignment = iconAlignment;
    update();
}

QSize Dismissible::sizeHint() const
{
    return m_content->sizeHint();
}

QSize Dismissible::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

bool Dismissible::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int Dismissible::heightForWidth(int width) const
{
    const int h = m_content->heightForWidth(width);
    // A negative height means the content has no height for that width, so its size hint stands
    // in.
    return h >= 0 ? h : m_content->sizeHint().height();
}

void Dismissible::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content's geometry is set by hand, so a new size has to be passed on here, keeping the
    // present displacement.
    setOffset(m_offset);
}

void Dismissible::setOffset(qreal offset)
{
    m_offset = offset;
    m_content->setGeometry(int(std::lround(offset)), 0, width(), height());
    update();
}

void Dismissible::paintEvent(QPaintEvent*)
{
    // Below half a pixel the content's position rounds to 0 and uncovers nothing: 0.4 stays at 0,
    // while 0.5 moves it to 1.
    if (std::abs(m_offset) < 0.5)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_color);
    if (m_icon.isNull())
        return;
    const int side = std::min(24, height());
    const QRect area = rect().adjusted(16, 0, -16, 0);
    // The fixed left-to-right direction keeps the icon on the side asked for, even in a mirrored
    // layout. In a 300 by 40 view a right, vertically centred icon of 24 pixels starts at x = 16 +
    // 268 - 24 = 260 and y = 8.
    const QRect box = QStyle::alignedRect(Qt::LeftToRight, m_iconAlignment, QSize(side, side), area);
    m_icon.paint(&p, box);
}

// Starts from the present offset, so a slide that replaces another goes on from where the content
// is. The old finished connection is dropped first, or the callback of the replaced slide would
// run at the end of this one. With no duration, or less than half a pixel to go, `done` runs
// before this returns.
void Dismissible::slideTo(qreal offset, std::function<void()> done)
{
    m_animation->stop();
    disconnect(m_animation, &QVariantAnimation::finished, this, nullptr);
    if (m_duration <= 0 || std::abs(offset - m_offset) < 0.5) {
        setOffset(offset);
        if (done)
            done();
        return;
    }
    if (done)
        connect(m_animation, &QVariantAnimation::finished, this, std::move(done), Qt::SingleShotConnection);
    m_animation->setDuration(m_duration);
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(offset);
    m_animation->start();
}

// `self` must be alive on entry. The wrapper can be destroyed while the hook is awaited, so this
// is static, works on a copy of the hook and tests the pointer again afterwards.
QCoro::Task<> Dismissible::confirm(QPointer<Dismissible> self, Direction direction)
{
    bool yes = true;
    if (self->m_confirm) {
        ConfirmHook hook = self->m_confirm;
        try {
            yes = co_await hook(direction);
        } catch (...) {
            // A failed confirmation counts as a no: the content comes back.
            velnor::logLine(QStringLiteral("Error confirming a dismissal: ") + velnor::currentExceptionText());
            yes = false;
        }
    }
    if (!self)
        co_return;
    self->m_confirming = false;
    if (yes) {
        // The flag is set before the signal so that slots already see the dismissal. Nothing
        // touches `self` after the signal, since a slot may delete the wrapper.
        self->m_dismissed = true;
        Q_EMIT self->dismissed(direction);
    } else {
        self->slideTo(0);
    }
}

bool Dismissible::eventFilter(QObject* watched, QEvent* event)
{
    // The content's layout has changed, and with no layout around it the wrapper must announce the
    // new size hints itself.
    if (event->type() == QEvent::LayoutRequest) {
        if (watched == m_content)
            updateGeometry();
    } else if (const std::optional<bool> handled = m_drag.filter(
                   watched, event, [this](QMouseEvent* e, QWidget* target) { return handleMouse(e, target); })) {
        return *handled;
    }
    return QWidget::eventFilter(watched, event);
}

void Dismissible::mousePressEvent(QMouseEvent* event)
{
    handleMouse(event, this);
    // Accepting the press keeps the moves and the release that follow coming to this widget.
    event->accept();
}

void Dismissible::mouseMoveEvent(QMouseEvent* event)
{
    handleMouse(event, this);
}

void Dismissible::mouseReleaseEvent(QMouseEvent* event)
{
    handleMouse(event, this);
}

// True means the event is used up and, when it came through the filter, is kept from the child. A
// press gives false, so a plain click still works. Global positions are used because the content
// moves under the pointer, which would shift local ones.
bool Dismissible::handleMouse(QMouseEvent* event, QWidget* target)
{
    if (m_confirming || m_dismissed)
        return false;
    // The cancelling release sent to the pressed child may come back to us
    // through its parents: it is no release of the user's.
    if (m_drag.isCancelling())
        return true;
    const QPointF pos = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton)
            return false;
        m_drag.press(pos, target);
        return false;
    case QEvent::MouseMove: {
        if (!m_drag.isPressed() || !(event->buttons() & Qt::LeftButton))
            return false;
        const QPointF d = pos - m_drag.pressPos();
        if (!m_drag.isDragging()) {
            if (!HorizontalDrag::startsDrag(d))
                return false;
            // A slide still running would keep setting its own offsets against the drag.
            m_animation->stop();
            m_drag.start(event->modifiers());
        }
        setOffset(d.x());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (event->button() != Qt::LeftButton || !m_drag.release())
            return false;
        // With a width of 300 and a threshold of 0.4 the limit is 120 pixels: a release at -130
        // slides on to -300 and asks, one at 100 slides back to 0.
        if (std::abs(m_offset) >= m_threshold * width()) {
            const Direction direction = m_offset < 0 ? Direction::leftward : Direction::rightward;
            m_confirming = true;
            const qreal off = m_offset < 0 ? -width() : width();
            slideTo(off, [self = QPointer<Dismissible>(this), direction] {
                if (self)
                    velnor::spawn(confirm(self, direction), QStringLiteral("Error dismissing"));
            });
        } else {
            slideTo(0);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace toolkit
