/*
 * Shows text fields and dropdowns in real windows and checks them through their properties and
 * their drawn pixels. A field goes into a window, the window is grabbed as an image, and the
 * helpers search that image for ink or for a theme colour. The expected colours come from the
 * process-wide theme, so the theme in force has to match the one the field was drawn with. Text
 * controllers and result lists are declared before the window that owns the field, so they outlive
 * it.
 */
#include "toolkit/fonts.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "widgets/text_field_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using toolkit::TextEditingController;
using toolkit::TextInputType;

namespace {

// Expected masks are built by repeating this, one bullet for each character: "secret" needs six.
const QString kBullet = QString(QChar(0x2022));

// Sets the process-wide theme for one scope. The destructor puts back the dark theme, not the
// theme that was in force before, so a guard nested in another would leave dark behind.
struct ThemeGuard {
    explicit ThemeGuard(const toolkit::Theme& theme) { toolkit::ThemeManager::instance().setTheme(theme); }
    ~ThemeGuard() { toolkit::ThemeManager::instance().setTheme(AppThemes::darkTheme()); }
};

// A field shown in a window of its own, with a given layout direction.
struct Shown {
    // The field becomes a child of this window and is deleted with it, so callers pass a
    // heap-allocated field and do not delete it themselves.
    QWidget window;
    explicit Shown(QWidget* field, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window.setLayoutDirection(direction);
        field->setParent(&window);
        field->setGeometry(0, 0, 300, field->sizeHint().height());
        window.resize(300, 80);
        window.show();
        // Lets the pending show and layout events run before a test grabs pixels.
        QApplication::processEvents();
    }
};

// The field as it appears over its window.
QImage render(QWidget* w)
{
    // Grabs the window rather than the field alone, so translucent edges and cut corners are
    // blended with what lies behind them.
    return w->window()->grab(QRect(w->mapTo(w->window(), QPoint()), w->size())).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Compares channel by channel: with the default tolerance, red 100 matches 106 but not 107,
// however close the other channels are.
bool near(QColor a, QColor b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Bounds of the pixels inside the field (away from its outline) that differ from the fill.
QRect ink(const QImage& image, QColor fill)
{
    // Starts as an empty rectangle and stays invalid when no pixel differs, so callers must check
    // isValid() before they use the edges.
    QRect bounds;
    for (int y = 8; y < image.height() - 8; ++y)
        for (int x = 8; x < image.width() - 8; ++x)
            if (!near(image.pixelColor(x, y), fill, 24))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Whether the colour appears inside the field, away from its outline.
bool contains(const QImage& image, QColor colour)
{
    // The tolerance of 3 is tight, so a match needs a pixel in nearly the full colour; antialiased
    // glyph edges mixed with the fill seldom count.
    for (int y = 8; y < image.height() - 8; ++y)
        for (int x = 8; x < image.width() - 8; ++x)
            if (near(image.pixelColor(x, y), colour, 3))
                return true;
    return false;
}

} // namespace

TEST(TextFieldInput, TextSitsAtTheEndOrTheStartAndObscuredTextShowsBullets)
{
    toolkit::loadFonts();
    enum Side { Left, Right };
    // The english flag selects the class under test, and page sets the direction of the
    // surrounding window. The right-to-left case shows that "end" stays on the right there too,
    // rather than flipping with the page.
    const struct {
        const char* name;
        bool english;
        bool isPass;
        Qt::LayoutDirection page;
        QString text;
        QString shown;
        Side side;
    } cases[] = {
        {"obscured, end-aligned", false, true, Qt::LeftToRight, "secret", kBullet.repeated(6), Right},
        {"Arabic text, end-aligned", false, false, Qt::LeftToRight, QString::fromUtf8("محمد"),
         QString::fromUtf8("محمد"), Right},
        {"end-aligned on a right-to-left page", false, true, Qt::RightToLeft, "abc", kBullet.repeated(3), Right},
        {"start-aligned", true, false, Qt::LeftToRight, "hello", "hello", Left},
        {"obscured, start-aligned", true, true, Qt::LeftToRight, "pw", kBullet.repeated(2), Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextEditingController controller(c.text);
        TextFieldInput* field = c.english ? new TextFieldInputEN(&controller, c.isPass, "hint", TextInputType::Text)
                                          : new TextFieldInput(&controller, c.isPass, "hint", TextInputType::Text);
        Shown shown(field, c.page);
        EXPECT_EQ(field->displayText(), c.shown);
        const QRect text = ink(render(field), toolkit::theme().surface);
        // Without this stop an empty rectangle, whose right edge is -1, would pass the
        // start-aligned check below with nothing drawn.
        ASSERT_TRUE(text.isValid());
        // The whole text has to lie in one half: in a field 300 pixels wide, ink starts beyond 150
        // or ends before it.
        if (c.side == Right)
            EXPECT_GT(text.left(), field->width() / 2) << "ink from " << text.left() << " to " << text.right();
        else
            EXPECT_LT(text.right(), field->width() / 2) << "ink from " << text.left() << " to " << text.right();
    }
}

TEST(TextFieldInput, FieldAndControllerShareTheText)
{
    TextEditingController controller("start");
    TextFieldInputEN field(&controller, false, "Email", TextInputType::EmailAddress);
    EXPECT_EQ(field.text(), "start");
    // Empties the field so that the typed keys are not added to "start". The spaces around the
    // address then show that nothing is trimmed on the way to the controller.
    field.clear();
    QTest::keyClicks(&field, " a@b.c ");
    EXPECT_EQ(controller.text(), " a@b.c ") << "typed text reaches the controller as typed";
    controller.setText("from the page");
    EXPECT_EQ(field.text(), "from the page");
    EXPECT_TRUE(field.inputMethodHints() & Qt::ImhEmailCharactersOnly);

    // A second field on the same controller, this time obscured; only its input hints matter here.
    TextFieldInput secret(&controller, true, "Password", TextInputType::Text);
    EXPECT_TRUE(secret.inputMethodHints() & Qt::ImhNoPredictiveText) << "no suggestions in an obscured field";
    EXPECT_TRUE(secret.inputMethodHints() & Qt::ImhSensitiveData);
}

TEST(TextFieldInput, ColoursFollowTheThemeInForce)
{
    toolkit::loadFonts();
    for (const toolkit::Theme* theme : {&AppThemes::darkTheme(), &AppThemes::lightTheme()}) {
        SCOPED_TRACE(theme->dark ? "dark" : "light");
        // Built under the other theme: the field must follow the switch.
        ThemeGuard start(theme->dark ? AppThemes::lightTheme() : AppThemes::darkTheme());
        TextEditingController empty;
        // The same letters serve as a hint in one field and as text in the other, so the two
        // images differ in colour role and not in wording.
        TextEditingController typed(QStringLiteral("WWWW"));
        auto* hint = new TextFieldInput(&empty, false, QStringLiteral("WWWW"), TextInputType::Text);
        auto* text = new TextFieldInputEN(&typed, false, QStringLiteral("hint"), TextInputType::Text);
        Shown a(hint), b(text);
        // Switched only after both fields exist and are shown, so colours read once at
        // construction would fail the checks below.
        toolkit::ThemeManager::instance().setTheme(*theme);
        QApplication::processEvents();

        const QImage hintImage = render(hint);
        const QImage textImage = render(text);
        EXPECT_EQ(hintImage.pixelColor(150, 28), theme->surface) << "fill";
        EXPECT_TRUE(contains(hintImage, theme->bodyMedium)) << "hint colour";
        EXPECT_FALSE(contains(hintImage, theme->bodyLarge));
        EXPECT_TRUE(contains(textImage, theme->bodyLarge)) << "text colour";
        // The outline is black at 46% over whatever lies below: darker than the fill.
        const QColor edge = hintImage.pixelColor(0, 28);
        // The comparison is strict, so it needs a theme whose surface is not already black.
        EXPECT_LT(edge.lightness(), theme->surface.lightness());
        EXPECT_NE(hintImage.pixelColor(1, 1), theme->surface) << "rounded corner";
    }
}

TEST(DropdownButtonInput, ShowsChoicesInOrderAndReportsTheChosenText)
{
    toolkit::loadFonts();
    const QStringList wilayat = {QString::fromUtf8("01- أدرار"), QString::fromUtf8("02- الشلف"),
                                 QString::fromUtf8("03- الأغواط")};
    const struct {
        const char* name;
        bool arabic;
        std::optional<QString> selected;
        std::optional<QString> shown;
    } cases[] = {
        {"AR, nothing selected", true, std::nullopt, std::nullopt},
        {"AR, a choice selected", true, wilayat[1], wilayat[1]},
        {"EN, a value outside the list", false, QStringLiteral("Paris"), std::nullopt},
        {"EN, a choice selected", false, wilayat[2], wilayat[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler keeps a reference to this list, so it is declared ahead of the window that
        // owns the field.
        QStringList chosen;
        auto handler = [&chosen](const QString& text) { chosen << text; };
        // The cast gives both branches a common type; two sibling class pointers would not compile
        // in one conditional expression.
        DropdownButtonInput* field = c.arabic
            ? static_cast<DropdownButtonInput*>(new DropdownButtonInputAR(c.selected, wilayat, handler, "hint"))
            : new DropdownButtonInputEN(c.selected, wilayat, handler, "hint");
        Shown shown(field);
        EXPECT_EQ(field->items(), wilayat);
        // A value that is not among the entries, such as "Paris", must read back as no selection,
        // and the hint is then expected in its place.
        EXPECT_EQ(field->selectedValue(), c.shown);
        for (int i = 0; i < field->count(); ++i) {
            EXPECT_EQ(field->itemData(i, Qt::FontRole).value<QFont>().pixelSize(), 16);
            EXPECT_EQ(field->itemData(i, Qt::ForegroundRole).value<QColor>(), toolkit::theme().bodyLarge);
        }

        const toolkit::Theme& t = toolkit::theme();
        const QImage image = render(field);
        EXPECT_EQ(image.pixelColor(150, 10), c.arabic ? t.surface : t.background) << "fill";
        EXPECT_EQ(contains(image, t.bodyLarge), c.shown.has_value()) << "the selected text";
        if (!c.shown) {
            EXPECT_TRUE(contains(image, t.hint)) << "the hint";
        }

        // Choosing an entry from the open list calls the handler with its text.
        field->showPopup();
        QAbstractItemView* list = field->view();
        // Row rectangles and clicks mean nothing unless the list is really open.
        ASSERT_TRUE(list->isVisible());
        // Entries sit on the side the field's direction gives them (one not highlighted).
        const int plain = field->currentIndex() == 1 ? 0 : 1;
        const QRect row = list->visualRect(list->model()->index(plain, 0));
        const QRect text = ink(list->viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32), t.surface);
        ASSERT_TRUE(text.isValid());
        if (c.arabic)
            EXPECT_GT(text.left(), row.width() / 2);
        else
            EXPECT_LT(text.right(), row.width() / 2);
        // No case starts with the first entry selected, so this click is a real change each time.
        const QRect entry = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
        QApplication::processEvents();
        EXPECT_EQ(chosen, QStringList{wilayat[0]});
        EXPECT_EQ(field->selectedValue(), wilayat[0]);

        // The third entry differs from the one just clicked, so the value does change and the
        // handler still has to stay silent.
        field->setSelectedValue(wilayat[2]);
        EXPECT_EQ(chosen.size(), 1) << "setting the value from the page is not a choice";
    }
}
