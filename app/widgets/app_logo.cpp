/*
 * Paints one of two SVG pictures, centred and scaled without distortion, and swaps them when the
 * theme's changed signal asks for it. The constructor registers the resources before followTheme
 * loads the first picture, because the ":/logo" paths resolve only after that. The layout's size
 * hint and the painting both take their proportions from the loaded renderer.
 */
#include "widgets/app_logo.h"

#include "toolkit/theme.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library must be registered by name, outside any namespace.
static void registerLogoResources()
{
    Q_INIT_RESOURCE(logo);
}

AppLogo::AppLogo(int height, QWidget* parent, Variant variant)
    : QWidget(parent)
    , m_height(height)
    , m_variant(variant)
    , m_renderer(new QSvgRenderer(this))
{
    registerLogoResources();
    setObjectName(QStringLiteral("appLogo"));
    followTheme();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, [this] { followTheme(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString AppLogo::lightPicture()
{
    return QStringLiteral(":/logo/logo_light.svg");
}

QString AppLogo::darkPicture()
{
    return QStringLiteral(":/logo/logo_dark.svg");
}

void AppLogo::followTheme()
{
    // OnLight fails both comparisons, so it gives the light picture whatever the theme is.
    const bool onDark = m_variant == Variant::FollowTheme ? toolkit::theme().dark : m_variant == Variant::OnDark;
    const QString picture = onDark ? darkPicture() : lightPicture();
    if (picture == m_picture)
        return;
    m_picture = picture;
    m_renderer->load(picture);
    updateGeometry();
    update();
}

QSize AppLogo::sizeHint() const
{
    const QSize natural = m_renderer->defaultSize();
    // Without a usable natural size a 3:1 shape stands in, which also avoids a division by zero
    // below. A 200 by 50 picture at height 64 gives a width of 256.
    if (natural.isEmpty())
        return {m_height * 3, m_height};
    return {qRound(qreal(natural.width()) * m_height / natural.height()), m_height};
}

void AppLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSize drawn = sizeHint();
    drawn.scale(size(), Qt::KeepAspectRatio);
    const QRect area(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    m_renderer->render(&p, area);
}
