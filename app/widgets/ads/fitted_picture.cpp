#include "widgets/ads/fitted_picture.h"

#include <algorithm>

FittedPicture::FittedPicture(QWidget* parent)
    : toolkit::NetworkImage(parent)
{
    setFit(Fit::Contain);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &toolkit::NetworkImage::loaded, this, [this] {
        updateGeometry();
        fitHeight();
    });
}

void FittedPicture::resizeEvent(QResizeEvent* event)
{
    toolkit::NetworkImage::resizeEvent(event);
    fitHeight();
}

// Layouts do not all ask for the height at a given width, so the height is set
// to match the width the picture was given.
void FittedPicture::fitHeight()
{
    const int wanted = heightForWidth(width());
    if (height() != wanted || minimumHeight() != wanted)
        setFixedHeight(wanted);
}

int FittedPicture::heightForWidth(int width) const
{
    const QSize natural = image().size();
    if (natural.isEmpty())
        return 0;
    const int shown = std::min(width, natural.width());
    return natural.height() * shown / natural.width();
}

QSize FittedPicture::sizeHint() const
{
    const QSize natural = image().size();
    return natural.isEmpty() ? QSize(0, 0) : natural;
}
