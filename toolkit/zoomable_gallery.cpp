/*
 * Shows pictures that can be zoomed and panned, one to a page. The view of a picture is held in
 * two values: the scale, and the picture point at the widget's centre. Wheel, double click and
 * drag change them through setScale() and pan(), which clamp the centre and repaint. Each scale
 * change emits zoomChanged(), on which the gallery turns swiping off while the current picture is
 * zoomed in. Addresses load in a coroutine whose result is dropped if the image has been given
 * something else meanwhile.
 */
#include "toolkit/zoomable_gallery.h"

#include "common/spawn.h"
#include "toolkit/image_loader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

// The parameters are taken by value so that they live in the coroutine's frame across the
// co_await. A cancelled load ends without calling `done`; any other failure calls it with a null
// image, which setImage() records as failed.
QCoro::Task<> loadPicture(QPointer<ZoomableImage> self, ImageLoader* loader, QString address,
                          std::function<void(QImage)> done)
{
    QImage image;
    try {
        // Named: GCC 12 leaves a task made inside the co_await expression
        // undestroyed, and with it the loading coroutine's frame.
        QCoro::Task<QImage> loading = loader->load(address);
        image = co_await std::move(loading);
    } catch (const ImageLoadCancelled&) {
        co_return; // the loader or the network went away: nothing to show
    } catch (...) {
        image = QImage();
    }
    // The widget may have been destroyed while the load was suspended.
    if (self)
        done(image);
}

} // namespace

ZoomableImage::ZoomableImage(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomableImage::setImage(const QImage& image)
{
    // Makes a load still under way stale, so that it cannot replace this picture later.
    ++m_generation;
    m_image = image;
    m_loading = false;
    m_failed = image.isNull();
    resetZoom();
}

void ZoomableImage::setAddress(const QString& address, ImageLoader* loader)
{
    ImageLoader* l = loader ? loader : &ImageLoader::instance();
    // A cached picture is shown at once, without passing through the loading state.
    if (std::optional<QImage> hit = l->cached(address)) {
        setImage(*hit);
        return;
    }
    const quint64 generation = ++m_generation;
    m_image = QImage();
    m_loading = true;
    m_failed = false;
    update();
    QPointer<ZoomableImage> self(this);
    velnor::spawn(loadPicture(self, l, address, [self, generation](QImage image) {
        // Only the latest request may set the picture: if address B is set while A loads, A's
        // number no longer matches.
        if (self && self->m_generation == generation)
            self->setImage(image);
    }));
}

double ZoomableImage::minScale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    return std::min(double(width()) / m_image.width(), double(height()) / m_image.height());
}

double ZoomableImage::maxScale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // The larger ratio makes the picture cover the page. For a 400x200 picture in a 200x200 page
    // the ratios are 0.5 and 1, so minScale() is 0.5, the covering scale 1 and maxScale() 2.
    return 2 * std::max(double(width()) / m_image.width(), double(height()) / m_image.height());
}

void ZoomableImage::resetZoom()
{
    // 0 rather than the present minScale(), so that the fitted size follows later resizes.
    m_scale = 0;
    m_centre = QPointF(m_image.width() / 2.0, m_image.height() / 2.0);
    update();
    Q_EMIT zoomChanged(scale());
}

QRectF ZoomableImage::pictureRect() const
{
    const double s = m_scale > 0 ? m_scale : minScale();
    const QSizeF size(m_image.width() * s, m_image.height() * s);
    const QPointF topLeft = QPointF(width() / 2.0, height() / 2.0) - m_centre * s;
    return QRectF(topLeft, size);
}

void ZoomableImage::clampCentre()
{
    const double s = m_scale > 0 ? m_scale : minScale();
    // Along each axis: centred when the picture is smaller than the page,
    // otherwise no empty band at either edge.
    auto clampAxis = [s](double centre, double view, double picture) {
        // Half the page's length in picture pixels. A 200 wide page at scale 1 gives 100, so in a
        // 400 wide picture the centre may lie from 100 to 300.
        const double half = view / 2.0 / s;
        if (picture * s <= view)
            return picture / 2.0;
        return std::clamp(centre, half, picture - half);
    };
    m_centre.setX(clampAxis(m_centre.x(), width(), m_image.width()));
    m_centre.setY(clampAxis(m_centre.y(), height(), m_image.height()));
}

void ZoomableImage::setScale(double scale, QPointF anchor)
{
    if (m_image.isNull())
        return;
    const double old = m_scale > 0 ? m_scale : minScale();
    const double s = std::clamp(scale, minScale(), maxScale());
    if (anchor.x() < 0)
        anchor = QPointF(width() / 2.0, height() / 2.0);
    // The picture point under the anchor stays under it.
    const QPointF viewCentre(width() / 2.0, height() / 2.0);
    // Example along x: page 200 wide, centre 200, anchor 150, scale 0.5 to 1. The point is 200 +
    // 50 / 0.5 = 300 and the new centre 300 - 50 / 1 = 250, which draws point 300 at 150 again.
    const QPointF point = m_centre + (anchor - viewCentre) / old;
    m_centre = point - (anchor - viewCentre) / s;
    // A scale within rounding distance of the smallest becomes 0, so zooming all the way out
    // returns to following the fitted size.
    m_scale = s <= minScale() * 1.0001 ? 0 : s;
    // Near an edge the clamp takes precedence over keeping the anchored point in place.
    clampCentre();
    update();
    Q_EMIT zoomChanged(this->scale());
}

void ZoomableImage::pan(QPointF delta)
{
    const double s = m_scale > 0 ? m_scale : minScale();
    m_centre -= delta / s;
    clampCentre();
    update();
}

void ZoomableImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), m_image);
}

void ZoomableImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limits depend on the widget's size, so a zoomed picture has its scale clamped again; a
    // fitted one only needs its centre checked.
    if (m_scale > 0)
        setScale(m_scale);
    else
        clampCentre();
}

void ZoomableImage::wheelEvent(QWheelEvent* event)
{
    if (m_image.isNull() || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    // Qt reports 120 units for a usual wheel notch. Two notches up multiply the scale by 1.25 *
    // 1.25 = 1.5625; finer devices give fractions.
    const double notches = event->angleDelta().y() / 120.0;
    setScale(scale() * std::pow(1.25, notches), event->position());
    event->accept();
}

void ZoomableImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isZoomed())
        setScale(minScale());
    else
        setScale(maxScale() / 2, event->position());   // the covering size
    event->accept();
}

void ZoomableImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isZoomed()) {
        m_panning = true;
        m_lastPos = event->position();
        event->accept();
        return;
    }
    // An ignored press goes on to the parent widget, so at the fitted size the drag is not taken
    // here.
    event->ignore();
}

void ZoomableImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_panning) {
        event->ignore();
        return;
    }
    pan(event->position() - m_lastPos);
    // Each move pans by the distance since the previous one, not since the press.
    m_lastPos = event->position();
    event->accept();
}

void ZoomableImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_panning) {
        event->ignore();
        return;
    }
    m_panning = false;
    event->accept();
}

ZoomableGallery::ZoomableGallery(QWidget* parent)
    : PageView(parent)
{
    setObjectName(QStringLiteral("zoomableGallery"));
    // Pictures left behind return to the fitted size, so coming back to a page finds it whole and
    // swipeable.
    connect(this, &PageView::currentChanged, this, [this](int index) {
        for (int i = 0; i < count(); ++i)
            if (i != index)
                if (ZoomableImage* image = imageAt(i); image && image->isZoomed())
                    image->resetZoom();
        updateSwipe();
    });
}

void ZoomableGallery::setAddresses(const QStringList& addresses, ImageLoader* loader)
{
    for (const QString& address : addresses)
        addZoomablePage()->setAddress(address, loader);
}

ZoomableImage* ZoomableGallery::addImage(const QImage& image)
{
    ZoomableImage* page = addZoomablePage();
    page->setImage(image);
    return page;
}

ZoomableImage* ZoomableGallery::addZoomablePage()
{
    auto* image = new ZoomableImage;
    image->setObjectName(QStringLiteral("galleryImage"));
    connect(image, &ZoomableImage::zoomChanged, this, [this] { updateSwipe(); });
    addPage(image);
    return image;
}

ZoomableImage* ZoomableGallery::imageAt(int index) const
{
    return qobject_cast<ZoomableImage*>(page(index));
}

void ZoomableGallery::updateSwipe()
{
    const ZoomableImage* image = imageAt(currentIndex());
    // Swiping stays on when the current page holds no ZoomableImage.
    setSwipeEnabled(!(image && image->isZoomed()));
}

} // namespace toolkit
