// The 7:3 crop frame: where moves and resizes leave it, which pixels it cuts,
// and the view's drags.
#include "wait_for.h"

#include "toolkit/crop_view.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using toolkit::crop::Grip;
// Every expected rectangle below follows from this ratio: a frame 700 wide is 300 high.
constexpr double kRatio = 7.0 / 3.0;
constexpr double kEps = 1e-6;

::testing::AssertionResult validFrame(const QRectF& f, const QSizeF& picture, double minWidth)
{
    // A rounding error of up to kEps past an edge still counts as inside, because the frames come
    // out of floating-point divisions by 7 and 3.
    if (f.left() < -kEps || f.top() < -kEps || f.right() > picture.width() + kEps
        || f.bottom() > picture.height() + kEps)
        return ::testing::AssertionFailure() << "outside the picture";
    // The height is tested first, so the condition never divides by zero.
    if (f.height() <= 0 || std::abs(f.width() / f.height() - kRatio) > 1e-6)
        return ::testing::AssertionFailure() << "ratio " << f.width() / f.height();
    // The widest 7:3 frame the picture can hold. It caps the minimum asked for: a 50 x 20 picture
    // holds at most 46.67, so a minimum of 70 is lowered to that.
    const double widest = std::min(picture.width(), picture.height() * kRatio);
    if (f.width() < std::min(minWidth, widest) - kEps)
        return ::testing::AssertionFailure() << "narrower than " << std::min(minWidth, widest);
    return ::testing::AssertionSuccess();
}

std::string show(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void expectNear(const QRectF& actual, const QRectF& expected, const char* what)
{
    // The largest of the four differences decides. The limit of 0.01 is wider than kEps because
    // the expected values are written with only six decimals.
    const double d = std::max({std::abs(actual.x() - expected.x()), std::abs(actual.y() - expected.y()),
                               std::abs(actual.width() - expected.width()),
                               std::abs(actual.height() - expected.height())});
    EXPECT_LT(d, 0.01) << what << ": " << show(actual) << " instead of " << show(expected);
}

// A picture whose pixel (x, y) has the colour (x, y, 77).
QImage coordinatePicture(int width, int height)
{
    // A colour channel holds 0 to 255, so width and height must stay within 256 for each pixel to
    // name its own position.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 77));
    return image;
}

QByteArray png(const QImage& image)
{
    // PNG is lossless, so the coordinates stored as colours survive encoding and decoding exactly.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(CropFrame, StartsAsTheLargestCentredFrame)
{
    // The frame is centred along the side with room to spare: in 700 x 500 it is 300 high and
    // starts at (500 - 300) / 2 = 100.
    const struct {
        QSizeF picture;
        QRectF frame;
    } cases[] = {
        {{700, 500}, {0, 100, 700, 300}},          // taller than 7:3: full width
        {{1400, 300}, {350, 0, 700, 300}},         // wider: full height
        {{700, 300}, {0, 0, 700, 300}},            // exactly 7:3
        {{300, 300}, {0, 85.714286, 300, 128.571429}},
    };
    for (const auto& c : cases)
        expectNear(toolkit::crop::initialFrame(c.picture, kRatio), c.frame, "initial");
}

TEST(CropFrame, MovesAndResizesStayInsideAndKeepTheRatio)
{
    const QSizeF picture(1000, 600);
    const QRectF frame(100, 100, 350, 150);
    const double minWidth = 70;

    // Each axis is limited by itself and the size never changes. Past the top, x still moves by 10
    // to 110 while y stops at 0; at the bottom right the limits are 1000 - 350 = 650 and 600 - 150
    // = 450.
    const struct {
        const char* name;
        QPointF delta;
        QRectF expected;
    } moves[] = {
        {"inside", {50, 20}, {150, 120, 350, 150}},
        {"past the left", {-500, 0}, {0, 100, 350, 150}},
        {"past the bottom right", {2000, 2000}, {650, 450, 350, 150}},
        {"past the top", {10, -400}, {110, 0, 350, 150}},
    };
    for (const auto& m : moves)
        expectNear(toolkit::crop::moved(frame, m.delta, picture), m.expected, m.name);

    // A corner grip keeps the opposite corner fixed and projects the pointer onto the 7:3
    // diagonal. Pulled to (800, 250) from the anchor (100, 100), the vector (700, 150) gives (700
    // * 7 + 150 * 3) / 58 = 92.24, times 7 a width of 645.69. An edge grip keeps the opposite edge
    // and grows the other side around its centre, then shifts it back inside: at 900 wide the top
    // would be 175 - 192.86, so it becomes 0.
    const struct {
        const char* name;
        Grip grip;
        QPointF to;
        QRectF expected;
    } resizes[] = {
        {"corner out along its diagonal", Grip::BottomRight, {800, 400}, {100, 100, 700, 300}},
        {"corner pulled sideways only", Grip::BottomRight, {800, 250}, {100, 100, 645.689655, 276.724138}},
        {"corner far out: the right edge stops it", Grip::BottomRight, {5000, 5000}, {100, 100, 900, 385.714286}},
        {"top-left far out: the left edge stops it", Grip::TopLeft, {-100, -100}, {0, 57.142857, 450, 192.857143}},
        {"corner past its anchor: the narrowest", Grip::TopLeft, {600, 400}, {380, 220, 70, 30}},
        {"right edge far out: height pushed down", Grip::Right, {2000, 0}, {100, 0, 900, 385.714286}},
        {"left edge", Grip::Left, {50, 0}, {50, 89.285714, 400, 171.428571}},
        {"top edge far out: the picture's top stops it", Grip::Top, {0, -1000}, {0, 0, 583.333333, 250}},
        {"bottom edge: width pushed right", Grip::Bottom, {0, 400}, {0, 100, 700, 300}},
        {"move grip leaves it", Grip::Move, {900, 500}, frame},
    };
    for (const auto& r : resizes) {
        const QRectF result = toolkit::crop::resized(frame, r.grip, r.to, picture, kRatio, minWidth);
        expectNear(result, r.expected, r.name);
        EXPECT_TRUE(validFrame(result, picture, minWidth)) << r.name;
    }

    // Every grip dragged anywhere, well past each edge, from frames touching
    // the edges: always inside, always 7:3.
    const Grip grips[] = {Grip::Left, Grip::Right, Grip::Top, Grip::Bottom,
                          Grip::TopLeft, Grip::TopRight, Grip::BottomLeft, Grip::BottomRight};
    // Starts in the middle, in the top-left and bottom-right corners, at the full picture width,
    // and at the narrowest size in the bottom-right corner.
    const QRectF starts[] = {frame, {0, 0, 700, 300}, {300, 300, 700, 300}, {0, 0, 1000, 428.571429},
                             {930, 570, 70, 30}};
    for (const QRectF& start : starts) {
        for (Grip grip : grips) {
            // The grid reaches 1500 left of and 1500 right of the picture, and 900 above and below
            // it, so it includes pointers that have crossed the fixed corner or edge.
            for (double x = -1500; x <= 2500; x += 250) {
                for (double y = -900; y <= 1500; y += 200) {
                    const QRectF r = toolkit::crop::resized(start, grip, {x, y}, picture, kRatio, minWidth);
                    // ASSERT stops at the first bad frame; the message holds all that is needed to
                    // repeat that one drag.
                    ASSERT_TRUE(validFrame(r, picture, minWidth)) << show(start) << " grip " << int(grip) << " to "
                                                                 << x << "," << y << " gave " << show(r);
                }
            }
            // A huge move up and to the right must end in the top-right corner region without
            // losing ratio or size to rounding.
            const QRectF m = toolkit::crop::moved(start, {1e6, -1e6}, picture);
            ASSERT_TRUE(validFrame(m, picture, minWidth)) << show(m);
        }
    }

    // A picture narrower than the narrowest frame: the frame is the picture's widest.
    const QSizeF tiny(50, 20);
    // The first frame here is 46.67 x 20, already below minWidth. Dragging its corner inwards must
    // not shrink it further, nor may the minimum of 70 push it out of the picture.
    const QRectF small = toolkit::crop::resized(toolkit::crop::initialFrame(tiny, kRatio), Grip::TopLeft,
                                                {49, 19}, tiny, kRatio, minWidth);
    EXPECT_TRUE(validFrame(small, tiny, minWidth)) << show(small);
    EXPECT_NEAR(small.width(), 46.666667, 1e-5);
}

TEST(CropFrame, CutsThePixelsUnderTheFrame)
{
    const QSize size(70, 30);
    // Edges are rounded, not sizes: 14.4 + 35 = 49.4 becomes 49, and 49 - 14 leaves 35 pixels. A
    // result without pixels is widened to one, and 69.8, which would round to 70, is held at the
    // last column 69.
    const struct {
        const char* name;
        QRectF frame;
        QRect pixels;
    } cases[] = {
        {"edges round to the nearest pixel line", {14.4, 6.2, 35, 15}, {14, 6, 35, 15}},
        {"the whole picture", {0, 0, 70, 30}, {0, 0, 70, 30}},
        {"past the edges: clamped", {-3, -2, 80, 40}, {0, 0, 70, 30}},
        {"thinner than a pixel: one pixel", {20.1, 10.1, 0.2, 0.1}, {20, 10, 1, 1}},
        {"at the far corner", {69.8, 29.9, 3, 3}, {69, 29, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolkit::crop::pixelRect(c.frame, size), c.pixels) << c.name;

    const QImage picture = coordinatePicture(size.width(), size.height());
    // Decoding the PNG again checks the real output, and each pixel's colour tells where in the
    // picture it came from.
    const QImage cut = QImage::fromData(toolkit::crop::cutAsPng(picture, {14.4, 6.2, 35, 15}), "PNG");
    ASSERT_EQ(cut.size(), QSize(35, 15));
    EXPECT_EQ(cut.pixel(0, 0), qRgb(14, 6, 77));
    // The last pixel of the cut is 14 + 34 = 48 across and 6 + 14 = 20 down.
    EXPECT_EQ(cut.pixel(34, 14), qRgb(48, 20, 77));
    EXPECT_EQ(cut.pixel(10, 5), qRgb(24, 11, 77));
    // A null image yields empty bytes instead of an encoded picture.
    EXPECT_TRUE(toolkit::crop::cutAsPng(QImage(), {0, 0, 7, 3}).isEmpty());
}

TEST(CropViewWidget, DragsMoveAndResizeTheFrameInPictureCoordinates)
{
    toolkit::CropView view(kRatio);
    // Bytes that do not decode are refused, and the view then stays without a picture and has
    // nothing to cut.
    ASSERT_FALSE(view.setPicture(QByteArray("not a picture")));
    EXPECT_FALSE(view.hasPicture());
    EXPECT_TRUE(view.croppedPng().isEmpty());

    ASSERT_TRUE(view.setPicture(png(coordinatePicture(200, 200))));
    view.resize(432, 432); // 400 x 400 for the picture inside the margins: 2 view pixels per picture pixel
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The frame is in picture coordinates: full width 200, height 200 * 3 / 7 = 85.71, top (200 -
    // 85.71) / 2 = 57.14.
    expectNear(view.frame(), {0, 57.142857, 200, 85.714286}, "start");
    EXPECT_EQ(view.gripAt(view.frameArea().center()), Grip::Move);
    EXPECT_EQ(view.gripAt(view.frameArea().bottomRight()), Grip::BottomRight);
    // 60 view pixels along the top edge is far enough from the corner to hit the edge grip.
    EXPECT_EQ(view.gripAt(view.frameArea().topLeft() + QPointF(60, 0)), Grip::Top);
    // The frame starts about 114 view pixels below the picture's top, so a point 10 down is on the
    // picture but outside the frame.
    EXPECT_EQ(view.gripAt(view.pictureArea().topLeft() + QPointF(40, 10)), Grip::None);

    // Drag the middle 100 view pixels down: 50 picture pixels.
    QPoint at = view.frameArea().center().toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    QTest::mouseMove(&view, at + QPoint(0, 100));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at + QPoint(0, 100));
    expectNear(view.frame(), {0, 107.142857, 200, 85.714286}, "moved down");

    // Pull the bottom-right corner inwards along its diagonal by 140 view pixels
    // across: 70 picture pixels narrower, the top-left corner fixed.
    at = view.frameArea().bottomRight().toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    // 140 by 60 is itself 7:3, so projecting onto the diagonal loses nothing: the width goes from
    // 200 to 130 and the height to 55.71.
    QTest::mouseMove(&view, at - QPoint(140, 60));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at - QPoint(140, 60));
    expectNear(view.frame(), {0, 107.142857, 130, 55.714286}, "narrowed");

    // Drag far past the bottom of the window: it stops at the picture's bottom.
    at = view.frameArea().center().toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    QTest::mouseMove(&view, at + QPoint(300, 900));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at + QPoint(300, 900));
    // The stops are 200 - 130 = 70 across and 200 - 55.71 = 144.29 down.
    expectNear(view.frame(), {70, 144.285714, 130, 55.714286}, "pushed into the corner");

    const QImage cut = QImage::fromData(view.croppedPng(), "PNG");
    // The height is 56, not 55.71, because the edges 144.29 and 200 round to 144 and 200.
    ASSERT_EQ(cut.size(), QSize(130, 56));
    EXPECT_EQ(cut.pixel(0, 0), qRgb(70, 144, 77));
    EXPECT_EQ(cut.pixel(129, 55), qRgb(199, 199, 77));

    // setFrame takes any rectangle and makes it a valid frame around the same centre.
    view.setFrame({-50, 0, 700, 10});
    // A minimum of 0 leaves only the ratio and the picture's bounds to check.
    EXPECT_TRUE(validFrame(view.frame(), {200, 200}, 0)) << show(view.frame());
    EXPECT_NEAR(view.frame().width(), 200, kEps);
}
