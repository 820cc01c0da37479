#pragma once
// Cutting a picture to a frame of fixed aspect ratio. The view shows the
// picture fitted into itself, darkens what lies outside the frame and draws
// the frame in grey; the user moves the frame by dragging inside it and
// resizes it by dragging its corners or edges, the ratio kept and the frame
// always inside the picture.
//
//   auto* view = new toolkit::CropView(7.0 / 3.0);
//   view->setPicture(bytes);                 // false: not a picture
//   ...
//   const QByteArray cut = view->croppedPng(); // the framed pixels as PNG
//
// The geometry lives in free functions (picture coordinates throughout) so that
// it can be checked without a widget.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QWidget>

namespace toolkit {

namespace crop {

// What a drag grabbed.
enum class Grip { None, Move, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The largest frame of this ratio (width / height) inside the picture, centred.
QRectF initialFrame(const QSizeF& picture, double ratio);

// `frame` moved by `delta`, then pushed back inside the picture.
QRectF moved(const QRectF& frame, const QPointF& delta, const QSizeF& picture);

// `frame` resized by dragging `grip` to `to` (picture coordinates), the ratio
// kept. A corner drag keeps the opposite corner in place and puts the dragged
// one at the point of its diagonal nearest `to`; an edge drag keeps
// the opposite edge and the frame's centre line. The frame never leaves the
// picture, never grows past it and never shrinks under `minWidth` (or the
// largest width the picture allows, when that is smaller).
QRectF resized(const QRectF& frame, Grip grip, const QPointF& to, const QSizeF& picture, double ratio,
               double minWidth);

// The point of the frame a grip holds: a corner, the middle of an edge, or
// the centre.
QPointF gripPoint(const QRectF& frame, Grip grip);

// `frame` made valid for the picture: the ratio of `frame`'s width kept at
// `ratio` (height follows the width), no larger than the picture, inside it.
QRectF fitted(const QRectF& frame, const QSizeF& picture, double ratio);

// The whole pixels a frame covers: its edges rounded to the nearest pixel
// line, inside the picture, at least one pixel each way for a non-empty picture.
QRect pixelRect(const QRectF& frame, const QSize& picture);

// The picture's pixels under the frame, as PNG bytes (empty for a null picture).
QByteArray cutAsPng(const QImage& picture, const QRectF& frame);

} // namespace crop

class CropView : public QWidget {
    Q_OBJECT
public:
    explicit CropView(double aspectRatio, QWidget* parent = nullptr);

    // Shows the picture encoded in `bytes` (any format Qt reads, turned upright
    // as its orientation tag says) with the largest centred frame. False, and an
    // empty view, when the bytes are no picture.
    bool setPicture(const QByteArray& bytes);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    double aspectRatio() const { return m_ratio; }
    // The frame in picture coordinates.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    // The framed pixels as PNG bytes (empty without a picture).
    QByteArray croppedPng() const;

    // Where the picture and the frame are drawn, in the view's coordinates.
    QRectF pictureArea() const;
    QRectF frameArea() const;
    // What a press at `point` (view coordinates) would grab.
    crop::Grip gripAt(const QPointF& point) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void frameChanged(QRectF frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double scale() const;
    QPointF toPicture(const QPointF& viewPoint) const;
    void updateCursor(crop::Grip grip);

    double m_ratio;
    QImage m_picture;
    QPixmap m_shown; // the picture at the drawn size, made again on resize
    QRectF m_frame;
    crop::Grip m_grip = crop::Grip::None;
    QPointF m_pressPicture; // the press point, picture coordinates
    QRectF m_pressFrame;
};

} // namespace toolkit
