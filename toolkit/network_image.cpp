/*
 * Shows a picture loaded from an address and paints a plain surface while there is none.
 * setAddress gives each request a new generation number, then either takes a cached picture at
 * once or spawns a coroutine that awaits the loader. Both ways end in finish, which stores the
 * outcome, asks for a repaint and emits loaded or failed. paintEvent works from that stored state
 * and keeps the scaled pixmap as a cache, which it rebuilds when it is null or has the wrong size.
 */
#include "toolkit/network_image.h"

#include "common/spawn.h"
#include "toolkit/image_loader.h"
#include "toolkit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace toolkit {
namespace {

// The parameters are taken by value because the coroutine's frame outlives the call that made it.
// The widget may be deleted during the await, so it is held by a QPointer and done runs only if it
// still exists.
QCoro::Task<> loadInto(QPointer<NetworkImage> self, ImageLoader* loader, QString address,
                       std::function<bool()> wanted, std::function<void(const QImage&, const QString&)> done)
{
    QImage image;
    QString error;
    try {
        // Named: GCC 12 leaves a task made inside the co_await expression
        // undestroyed, and with it the loading coroutine's frame.
        QCoro::Task<QImage> loading = loader->load(address, std::move(wanted));
        image = co_await std::move(loading);
    } catch (const ImageLoadCancelled&) {
        // done is not called, so this load changes no state and emits no signal.
        co_return; // the loader or the network went away: nothing to show
    } catch (...) {
        error = velnor::currentExceptionText();
    }
    if (self)
        done(image, error);
}

} // namespace

NetworkImage::NetworkImage(QWidget* parent)
    : QWidget(parent)
{
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, qOverload<>(&QWidget::update));
}

NetworkImage::NetworkImage(const QString& address, QWidget* parent)
    : NetworkImage(parent)
{
    setAddress(address);
}

ImageLoader& NetworkImage::loader() const
{
    return m_loader ? *m_loader : ImageLoader::instance();
}

// The loader is chosen here, so setLoader has to be called first; the constructor taking an
// address uses the shared instance. A cache hit is finished, signal included, before this returns.
void NetworkImage::setAddress(const QString& address)
{
    m_address = address;
    // A number tells two loads of the same address apart: after A, B, A the first load of A
    // carries an old generation and finish drops it.
    const quint64 generation = ++m_generation;
    m_image = QImage();
    m_scaled = QPixmap();
    m_error.clear();
    if (address.isEmpty()) {
        m_state = State::Empty;
        update();
        return;
    }
    if (std::optional<QImage> hit = loader().cached(address)) {
        finish(generation, *hit, {});
        return;
    }
    m_state = State::Loading;
    update();
    QPointer<NetworkImage> self(this);
    // A picture whose widget is gone or shows another address is not wanted.
    const auto wanted = [self, generation] { return self && self->m_generation == generation; };
    velnor::spawn(loadInto(self, &loader(), address, wanted,
                           [self, generation](const QImage& image, const QString& error) {
                               self->finish(generation, image, error);
                           }),
                  QStringLiteral("Error loading image"));
}

void NetworkImage::finish(quint64 generation, const QImage& image, const QString& error)
{
    if (generation != m_generation)
        return;   // the address changed while this one loaded
    m_image = image;
    m_error = error;
    // A null image counts as a failure even when the error text is empty.
    m_state = image.isNull() ? State::Failed : State::Loaded;
    m_scaled = QPixmap();
    // sizeHint follows the picture's size, so the layout has to ask for it again.
    updateGeometry();
    update();
    if (m_state == State::Loaded)
        Q_EMIT loaded();
    else
        Q_EMIT failed(error);
}

void NetworkImage::setFit(Fit fit)
{
    m_fit = fit;
    m_scaled = QPixmap();
    update();
}

void NetworkImage::setCircle(bool circle)
{
    m_circle = circle;
    update();
}

void NetworkImage::setCornerRadius(int radius)
{
    m_radius = radius;
    update();
}

QSize NetworkImage::sizeHint() const
{
    if (!m_image.isNull())
        return m_image.size();
    return QSize(48, 48);
}

void NetworkImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scaled = QPixmap();
}

QRect NetworkImage::pictureArea() const
{
    if (!m_circle)
        return rect();
    // A 100x60 widget gives a 60x60 square at x = 20, y = 0, which keeps the clip a circle rather
    // than an ellipse.
    const int side = qMin(width(), height());
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = pictureArea();
    QPainterPath clip;
    if (m_circle)
        clip.addEllipse(QRectF(area));
    else
        clip.addRoundedRect(QRectF(area), m_radius, m_radius);
    p.setClipPath(clip);

    const Theme& t = theme();
    if (m_state != State::Loaded) {
        p.fillRect(area, t.surface);
        if (m_state == State::Failed) {
            // A crossed-out frame in the middle: the picture could not be shown.
            const int s = qMax(8, qMin(area.width(), area.height()) / 4);
            const QRect mark(area.center() - QPoint(s / 2, s / 2), QSize(s, s));
            p.setPen(QPen(t.hint, 2));
            p.drawRect(mark);
            p.drawLine(mark.topLeft(), mark.bottomRight());
        }
        return;
    }

    const qreal dpr = devicePixelRatioF();
    const QSize box = area.size();
    // A 400x200 picture in a 100x100 box becomes 200x100 for Cover, drawn from x = -50 with the
    // clip cutting both sides, and 100x50 for Contain, drawn from y = 25.
    QSize target = m_image.size().scaled(box, m_fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding
                                                                  : Qt::KeepAspectRatio);
    // The cache is held in device pixels, so moving to a screen with another pixel ratio also
    // rebuilds it.
    if (m_scaled.isNull() || m_scaled.size() != target * dpr) {
        m_scaled = QPixmap::fromImage(
            m_image.scaled(target * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(dpr);
    }
    const QPoint topLeft(area.x() + (box.width() - target.width()) / 2,
                         area.y() + (box.height() - target.height()) / 2);
    p.drawPixmap(topLeft, m_scaled);
}

} // namespace toolkit
