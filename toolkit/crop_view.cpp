/*
 * Lets the user drag a fixed-ratio frame over a picture and cuts out that part as a PNG. The
 * functions in crop do the geometry without any widget; CropView adds input and drawing. The frame
 * is stored in picture pixels, so resizing the view never alters it, and scale() and pictureArea()
 * convert to view positions and back. A press records the frame and pointer position, and each
 * move computes a new frame from that record. Changes to the frame are announced through
 * frameChanged.
 */
#include "toolkit/crop_view.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace crop {
namespace {

// The widest frame of this ratio the picture holds.
double widestFor(const QSizeF& picture, double ratio)
{
    // A 400x300 picture with ratio 1 gives min(400, 300) = 300. A ratio of zero or less gives 0.
    return std::max(0.0, std::min(picture.width(), picture.height() * ratio));
}

// Stays defined when high is below low, where std::clamp would not be; low wins then.
double clampTo(double v, double low, double high) { return std::max(low, std::min(v, high)); }

bool onLeft(Grip g) { return g == Grip::Left || g == Grip::TopLeft || g == Grip::BottomLeft; }
bool onRight(Grip g) { return g == Grip::Right || g == Grip::TopRight || g == Grip::BottomRight; }
bool onTop(Grip g) { return g == Grip::Top || g == Grip::TopLeft || g == Grip::TopRight; }
bool onBottom(Grip g) { return g == Grip::Bottom || g == Grip::BottomLeft || g == Grip::BottomRight; }

} // namespace

// The largest centred frame. For a 400x300 picture and ratio 2 the width is min(400, 600) = 400
// and the height 200, placed at (0, 50).
QRectF initialFrame(const QSizeF& picture, double ratio)
{
    const double w = widestFor(picture, ratio);
    const double h = ratio > 0 ? w / ratio : 0;
    return {(picture.width() - w) / 2, (picture.height() - h) / 2, w, h};
}

// Keeps the size and stops at the picture's edges. A frame larger than the picture is placed at 0.
QRectF moved(const QRectF& frame, const QPointF& delta, const QSizeF& picture)
{
    const double x = clampTo(frame.x() + delta.x(), 0, std::max(0.0, picture.width() - frame.width()));
    const double y = clampTo(frame.y() + delta.y(), 0, std::max(0.0, picture.height() - frame.height()));
    return {x, y, frame.width(), frame.height()};
}

// Only the width and centre of the given frame count; the height is recomputed from the ratio. The
// move by a zero offset then pushes the result back inside the picture.
QRectF fitted(const QRectF& frame, const QSizeF& picture, double ratio)
{
    const double w = std::min(std::max(frame.width(), 0.0), widestFor(picture, ratio));
    const double h = ratio > 0 ? w / ratio : 0;
    const QPointF centre = frame.center();
    return moved({centre.x() - w / 2, centre.y() - h / 2, w, h}, {}, picture);
}

QRectF resized(const QRectF& frame, Grip grip, const QPointF& to, const QSizeF& picture, double ratio,
               double minWidth)
{
    // A ratio of zero or less must stop here, since the code below divides by it.
    if (grip == Grip::None || grip == Grip::Move || ratio <= 0)
        return frame;
    const double widest = widestFor(picture, ratio);
    // In a small picture the minimum drops to the widest possible frame, so the two limits never
    // contradict each other.
    const double narrowest = std::min(std::max(minWidth, 0.0), widest);
    const bool horizontal = onLeft(grip) || onRight(grip);
    const bool vertical = onTop(grip) || onBottom(grip);

    // The fixed side (or corner) and how far the frame may reach from it.
    const double anchorX = onLeft(grip) ? frame.right() : frame.left();
    const double anchorY = onTop(grip) ? frame.bottom() : frame.top();
    const double roomX = onLeft(grip) ? anchorX : picture.width() - anchorX;
    const double roomY = onTop(grip) ? anchorY : picture.height() - anchorY;
    // The reach turns negative when the pointer crosses the fixed side. The minimum width then
    // applies, so the frame stops shrinking instead of flipping over.
    const double reachX = onLeft(grip) ? anchorX - to.x() : to.x() - anchorX;
    const double reachY = onTop(grip) ? anchorY - to.y() : to.y() - anchorY;

    double wanted = 0;
    double limit = widest;
    if (horizontal && vertical) { // a corner: the point of its diagonal nearest the pointer
        // Projects the pointer onto the diagonal (1, 1/ratio). With ratio 2 and a reach of (100,
        // 80) the width is (100 + 40) / 1.25 = 112, and the height 56.
        wanted = (reachX + reachY / ratio) / (1 + 1 / (ratio * ratio));
        limit = std::min({limit, roomX, roomY * ratio});
    } else if (horizontal) {
        wanted = reachX;
        limit = std::min(limit, roomX);
    } else {
        wanted = reachY * ratio;
        limit = std::min(limit, roomY * ratio);
    }
    // The limit is applied after the minimum, so close to the picture's edge the frame may become
    // narrower than the minimum rather than stick out.
    const double w = std::max(std::min(std::max(wanted, narrowest), limit), 0.0);
    const double h = w / ratio;

    double x = onLeft(grip) ? anchorX - w : anchorX;
    double y = onTop(grip) ? anchorY - h : anchorY;
    // The clamp may shift the frame off its centre line when it grows beside a picture edge. It
    // always finds room, because w is at most the widest frame that fits.
    if (!horizontal) // top or bottom edge: keep the vertical centre line
        x = clampTo(frame.center().x() - w / 2, 0, std::max(0.0, picture.width() - w));
    if (!vertical) // left or right edge: keep the horizontal centre line
        y = clampTo(frame.center().y() - h / 2, 0, std::max(0.0, picture.height() - h));
    return {x, y, w, h};
}

// An axis the grip does not touch uses the frame's centre, so Left gives the middle of the left
// side.
QPointF gripPoint(const QRectF& frame, Grip grip)
{
    return {onLeft(grip) ? frame.left() : onRight(grip) ? frame.right() : frame.center().x(),
            onTop(grip) ? frame.top() : onBottom(grip) ? frame.bottom() : frame.center().y()};
}

// Rounds the edges, not the size: edges at 10.4 and 20.6 become 10 and 21, a width of 11. Left and
// top stay at least one pixel short of the far edge, so the result is never empty and the clamps
// below always have valid bounds.
QRect pixelRect(const QRectF& frame, const QSize& picture)
{
    if (picture.isEmpty())
        return {};
    const int left = std::clamp(int(std::lround(frame.left())), 0, picture.width() - 1);
    const int top = std::clamp(int(std::lround(frame.top())), 0, picture.height() - 1);
    const int right = std::clamp(int(std::lround(frame.right())), left + 1, picture.width());
    const int bottom = std::clamp(int(std::lround(frame.bottom())), top + 1, picture.height());
    return {left, top, right - left, bottom - top};
}

// Cuts from the picture at its own resolution, not from the scaled pixmap on screen. A null
// picture or a failed encoding gives an empty array.
QByteArray cutAsPng(const QImage& picture, const QRectF& frame)
{
    if (picture.isNull())
        return {};
    const QImage cut = picture.copy(pixelRect(frame, picture.size()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!cut.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace crop

namespace {

constexpr int kMargin = 16;      // around the picture, so the corners can be grabbed
constexpr double kGrab = 12;     // how near an edge a press grabs it
constexpr double kMinFrame = 48; // the narrowest frame, in view pixels
const QColor kFrameGrey(0x9E, 0x9E, 0x9E);

} // namespace

CropView::CropView(double aspectRatio, QWidget* parent)
    : QWidget(parent)
    , m_ratio(aspectRatio > 0 ? aspectRatio : 1.0)
{
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hovering.
    setMouseTracking(true);
    setMinimumSize(120, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Unreadable bytes clear the view, replacing any earlier picture, and return false.
bool CropView::setPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the image, so the frame's coordinates refer to the upright
    // picture.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    setPicture(picture);
    return !picture.isNull();
}

void CropView::setPicture(const QImage& picture)
{
    m_picture = picture;
    m_frame = picture.isNull() ? QRectF() : crop::initialFrame(picture.size(), m_ratio);
    m_grip = crop::Grip::None;
    // resizeEvent() rebuilds the pixmap only when its size differs. Without this reset, a new
    // picture of equal size would still show the old one.
    m_shown = QPixmap();
    // The null event means that only the pixmap is refreshed and the base class is not called.
    resizeEvent(nullptr);
    update();
    Q_EMIT frameChanged(m_frame);
}

// Takes picture pixels and may adjust the frame to the ratio and the picture, so listeners receive
// the adjusted one. Without a picture the call is ignored.
void CropView::setFrame(const QRectF& frame)
{
    if (!hasPicture())
        return;
    m_frame = crop::fitted(frame, m_picture.size(), m_ratio);
    update();
    Q_EMIT frameChanged(m_frame);
}

QByteArray CropView::croppedPng() const { return crop::cutAsPng(m_picture, m_frame); }

// View pixels per picture pixel. An 800x600 picture in a 432x332 view has 400x300 left inside the
// margins, so the scale is 0.5. It is never zero or negative, even in a view smaller than its
// margins, because callers divide by it.
double CropView::scale() const
{
    if (!hasPicture())
        return 1;
    const QRectF room = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double s = std::min(room.width() / m_picture.width(), room.height() / m_picture.height());
    return s > 0 ? s : 1;
}

QRectF CropView::pictureArea() const
{
    if (!hasPicture())
        return {};
    const QSizeF shown = QSizeF(m_picture.size()) * scale();
    return {(width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height()};
}

QRectF CropView::frameArea() const
{
    const QRectF area = pictureArea();
    const double s = scale();
    return {area.x() + m_frame.x() * s, area.y() + m_frame.y() * s, m_frame.width() * s, m_frame.height() * s};
}

// The inverse of the mapping in frameArea(). Points outside the picture are not clamped, so a drag
// may run past its edge.
QPointF CropView::toPicture(const QPointF& viewPoint) const
{
    return (viewPoint - pictureArea().topLeft()) / scale();
}

crop::Grip CropView::gripAt(const QPointF& p) const
{
    using crop::Grip;
    if (!hasPicture())
        return Grip::None;
    const QRectF f = frameArea();
    const bool nearLeft = std::abs(p.x() - f.left()) <= kGrab;
    const bool nearRight = std::abs(p.x() - f.right()) <= kGrab;
    const bool nearTop = std::abs(p.y() - f.top()) <= kGrab;
    const bool nearBottom = std::abs(p.y() - f.bottom()) <= kGrab;
    const bool acrossX = p.x() >= f.left() - kGrab && p.x() <= f.right() + kGrab;
    const bool acrossY = p.y() >= f.top() - kGrab && p.y() <= f.bottom() + kGrab;
    // Corners come before sides, because a point near a corner also passes the tests for both
    // sides. In a very small frame several corners can match, and the first one tested wins.
    if (nearTop && nearLeft)
        return Grip::TopLeft;
    if (nearTop && nearRight)
        return Grip::TopRight;
    if (nearBottom && nearLeft)
        return Grip::BottomLeft;
    if (nearBottom && nearRight)
        return Grip::BottomRight;
    if (nearLeft && acrossY)
        return Grip::Left;
    if (nearRight && acrossY)
        return Grip::Right;
    if (nearTop && acrossX)
        return Grip::Top;
    if (nearBottom && acrossX)
        return Grip::Bottom;
    // Only a point inside the frame and away from its edges moves the whole frame.
    return f.contains(p) ? Grip::Move : Grip::None;
}

QSize CropView::sizeHint() const { return {480, 360}; }

void CropView::updateCursor(crop::Grip grip)
{
    using crop::Grip;
    switch (grip) {
    case Grip::Move:
        // The argument is the grip under the pointer, while m_grip is the drag in progress. The
        // hand closes only during an actual move.
        setCursor(m_grip == Grip::Move ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        break;
    case Grip::Left:
    case Grip::Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Grip::Top:
    case Grip::Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Grip::TopLeft:
    case Grip::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case Grip::TopRight:
    case Grip::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case Grip::None:
        unsetCursor();
        break;
    }
}

void CropView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hasPicture())
        return QWidget::mousePressEvent(event);
    // The grip is fixed for the whole drag, even if the pointer later passes over another part of
    // the frame.
    m_grip = gripAt(event->position());
    m_pressPicture = toPicture(event->position());
    m_pressFrame = m_frame;
    updateCursor(m_grip);
    event->accept();
}

void CropView::mouseMoveEvent(QMouseEvent* event)
{
    using crop::Grip;
    if (m_grip == Grip::None) {
        updateCursor(gripAt(event->position()));
        return;
    }
    // Measured from the press, not from the previous move, so clamping leaves no drift: a pointer
    // that overshoots the edge and returns brings the frame back with it.
    const QPointF delta = toPicture(event->position()) - m_pressPicture;
    if (m_grip == Grip::Move) {
        m_frame = crop::moved(m_pressFrame, delta, m_picture.size());
    } else {
        // The grabbed side or corner follows the pointer from where it was.
        const QPointF grabbed = crop::gripPoint(m_pressFrame, m_grip);
        // The minimum is set in view pixels, so it is converted here: at scale 0.5, 48 view pixels
        // are 96 picture pixels. Adding the offset to the grabbed point keeps the edge from
        // jumping to the pointer on the first move.
        m_frame = crop::resized(m_pressFrame, m_grip, grabbed + delta, m_picture.size(), m_ratio, kMinFrame / scale());
    }
    update();
    Q_EMIT frameChanged(m_frame);
}

void CropView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_grip == crop::Grip::None)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the cursor is updated, so that the closed hand opens again.
    m_grip = crop::Grip::None;
    updateCursor(gripAt(event->position()));
}

void CropView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    if (!hasPicture()) {
        m_shown = QPixmap();
        return;
    }
    // Drawn at the screen's own resolution, so a high-density display shows it sharp.
    const double dpr = devicePixelRatioF();
    // The size is in device pixels: an area of 400x300 at a ratio of 2 needs an 800x600 pixmap.
    // Setting that ratio on the pixmap below makes it draw at 400x300 again.
    const QSize size = (pictureArea().size() * dpr).toSize();
    // Smooth scaling is costly, so it runs only when the target size has changed.
    if (m_shown.size() != size && !size.isEmpty()) {
        m_shown = QPixmap::fromImage(m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_shown.setDevicePixelRatio(dpr);
    }
}

void CropView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x21, 0x21, 0x21));
    if (!hasPicture())
        return;
    const QRectF area = pictureArea();
    p.drawPixmap(area.topLeft(), m_shown);

    const QRectF f = frameArea();
    QPainterPath outside;
    outside.addRect(area);
    QPainterPath inside;
    inside.addRect(f);
    // Subtracting the frame from the picture area dims only what will be cut away, and leaves the
    // margin as it is.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFrameGrey, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
    // Corner marks show where the frame can be taken.
    const double mark = std::min({18.0, f.width() / 3, f.height() / 3});
    p.setPen(QPen(kFrameGrey, 4, Qt::SolidLine, Qt::SquareCap));
    const QPointF corners[] = {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()};
    // Each mark points inward from its corner. It is 18 pixels long at most and shrinks to a third
    // of the shorter side in a small frame. The exact comparisons hold because the corner values
    // come from the same rectangle.
    for (const QPointF& c : corners) {
        const double dx = c.x() == f.left() ? mark : -mark;
        const double dy = c.y() == f.top() ? mark : -mark;
        p.drawLine(c, c + QPointF(dx, 0));
        p.drawLine(c, c + QPointF(0, dy));
    }
}

} // namespace toolkit
