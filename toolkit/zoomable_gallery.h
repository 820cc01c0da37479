#pragma once
// A horizontal gallery of pictures that can be zoomed and moved.
//
// Each page shows its picture fitted whole inside the page; the wheel (or a
// double click) zooms from that size, the smallest, up to twice the size at
// which the picture would cover the page. While a picture is zoomed in, a drag
// moves it (kept from leaving its page empty where it is larger than the page)
// instead of turning the page; at the fitted size a drag turns pages.
#include "toolkit/page_view.h"

#include <QImage>
#include <QPointF>
#include <QStringList>

namespace toolkit {

class ImageLoader;

class ZoomableImage : public QWidget {
    Q_OBJECT
public:
    explicit ZoomableImage(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    // Loads the picture at `address` through the loader (ImageLoader::instance() when null).
    void setAddress(const QString& address, ImageLoader* loader = nullptr);
    QImage image() const { return m_image; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }

    // Scale factors of the picture's pixels.
    double scale() const { return m_scale > 0 ? m_scale : minScale(); }
    double minScale() const;   // the whole picture fits the page
    double maxScale() const;   // twice the scale that covers the page
    bool isZoomed() const { return m_scale > minScale() * 1.0001; }
    // Zooms to `scale` (clamped to the limits) keeping the picture point under
    // `anchor` (widget coordinates) in place; the centre when not given.
    void setScale(double scale, QPointF anchor = QPointF(-1, -1));
    void resetZoom();
    // Moves the picture by `delta` pixels, within the limits.
    void pan(QPointF delta);
    // The picture's rectangle in widget coordinates.
    QRectF pictureRect() const;

Q_SIGNALS:
    void zoomChanged(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void clampCentre();

    QImage m_image;
    bool m_loading = false;
    bool m_failed = false;
    quint64 m_generation = 0;
    double m_scale = 0;      // 0: follow the fitted size
    QPointF m_centre;        // picture point (in picture pixels) at the widget's centre
    bool m_panning = false;
    QPointF m_lastPos;
};

class ZoomableGallery : public PageView {
    Q_OBJECT
public:
    explicit ZoomableGallery(QWidget* parent = nullptr);

    // One page per address; loads through `loader` (ImageLoader::instance() when null).
    void setAddresses(const QStringList& addresses, ImageLoader* loader = nullptr);
    // Appends a page showing `image`.
    ZoomableImage* addImage(const QImage& image);
    ZoomableImage* imageAt(int index) const;

private:
    ZoomableImage* addZoomablePage();
    void updateSwipe();
};

} // namespace toolkit
