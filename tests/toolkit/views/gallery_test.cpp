/*
 * Checks how a zoomable picture limits its scale and position, and how a gallery of such pictures
 * divides drags between panning and turning pages. Mouse and wheel events are built by hand and
 * delivered directly with sendEvent(), so results are read straight after each call. A picture at
 * its fitted scale leaves a drag to the gallery, while a zoomed one moves under it.
 */
#include "toolkit/zoomable_gallery.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

using toolkit::ZoomableGallery;
using toolkit::ZoomableImage;

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// Sends a press, two moves and a release, with from and to in the target's own coordinates. The
// moves name no changed button but keep the left one held, and the release leaves none held, as Qt
// reports a real drag.
void drag(QWidget* target, QPoint from, QPoint to)
{
    const QPoint mid = (from + to) / 2;
    QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    for (const QPoint p : {mid, to}) {
        QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace

TEST(ZoomableImage, ZoomStaysBetweenFittedWholeAndTwiceCovering)
{
    ZoomableImage view;
    view.resize(200, 100);
    // On the 200 by 100 page, the 800 by 200 picture fits at min(200/800, 100/200) = 0.25 and
    // covers at 0.5, so its limit is 1.0. The 50 by 50 picture fits at 2 and covers at 4, which
    // gives 8.
    const struct {
        const char* name;
        QSize picture;
        double fitted;      // whole picture inside the page
        double maxScale;    // twice the covering scale
    } cases[] = {
        {"square picture on a wide page", {400, 400}, 0.25, 1.0},
        {"wide picture", {800, 200}, 0.25, 1.0},
        {"small picture", {50, 50}, 2.0, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setImage(picture(c.picture.width(), c.picture.height()));
        EXPECT_DOUBLE_EQ(view.scale(), c.fitted);
        EXPECT_FALSE(view.isZoomed());
        const QRectF fitted = view.pictureRect();
        EXPECT_TRUE(QRectF(view.rect()).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(fitted));

        // 100 lies above every limit in the table and 0.0001 below every fitted scale, so both
        // calls show the scale being held to its range.
        view.setScale(100);
        EXPECT_DOUBLE_EQ(view.scale(), c.maxScale);
        EXPECT_TRUE(view.isZoomed());
        // Moved far away, the picture still covers the page.
        view.pan(QPointF(10000, 10000));
        EXPECT_LE(view.pictureRect().left(), 0);
        EXPECT_LE(view.pictureRect().top(), 0);
        view.pan(QPointF(-20000, -20000));
        EXPECT_GE(view.pictureRect().right(), 200);
        EXPECT_GE(view.pictureRect().bottom(), 100);

        view.setScale(0.0001);
        EXPECT_DOUBLE_EQ(view.scale(), c.fitted);
        EXPECT_EQ(view.pictureRect(), fitted) << "back at the fitted size the picture is centred again";
    }
}

TEST(ZoomableImage, WheelZoomsAboutThePointer)
{
    ZoomableImage view;
    view.resize(200, 200);
    view.setImage(picture(200, 200));
    const QPointF pointer(50, 50);
    QWheelEvent e(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &e);
    EXPECT_DOUBLE_EQ(view.scale(), 1.25);
    // The picture point that was under the pointer (50, 50) is still there.
    const QRectF r = view.pictureRect();
    // At scale 1 the pointer was over picture point 50, which now lies 62.5 from the picture's
    // edge, so left and top must both be -12.5.
    EXPECT_NEAR(r.left() + 50 * 1.25, 50, 1e-9);
    EXPECT_NEAR(r.top() + 50 * 1.25, 50, 1e-9);
}

TEST(ZoomableGallery, DragsPanAZoomedPictureAndTurnPagesOtherwise)
{
    ZoomableGallery gallery;
    // Without an animation, the page index can be checked right after each drag.
    gallery.setAnimationDuration(0);
    gallery.resize(200, 200);
    for (int i = 0; i < 3; ++i)
        gallery.addImage(picture(400, 400));
    gallery.show();

    drag(gallery.page(0), {150, 100}, {20, 100});
    EXPECT_EQ(gallery.currentIndex(), 1) << "at the fitted size a drag turns the page";

    ZoomableImage* shown = gallery.imageAt(1);
    // The 400 px picture is now wider than the 200 px gallery, so it has hidden parts to pan to.
    // The drag is the same one that turned the page before.
    shown->setScale(shown->maxScale());
    const QRectF before = shown->pictureRect();
    drag(shown, {150, 100}, {20, 100});
    EXPECT_EQ(gallery.currentIndex(), 1) << "a zoomed picture takes the drag";
    EXPECT_LT(shown->pictureRect().left(), before.left());

    gallery.setCurrentIndex(2);
    EXPECT_FALSE(shown->isZoomed()) << "a picture left behind returns to its fitted size";
    drag(gallery.page(2), {20, 100}, {150, 100});
    EXPECT_EQ(gallery.currentIndex(), 1);
}
