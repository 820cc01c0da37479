// Pictures of the course editor and the crop page for a person to look at:
// written only when VELNOR_SHOTS_DIR names a folder; what each page holds is checked always.
#include "app_fixture.h"
#include "screenshot_fixture.h"
#include "wait_for.h"

#include "screens/tutorials/crop_screen.h"
#include "screens/tutorials/tutorial_detail_screen.h"
#include "toolkit/crop_view.h"
#include "toolkit/fonts.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testing_support::AppFixture;

namespace {

// Fixture that puts pages on the navigator and grabs the whole window under a given name.
class EditorScreenshots : public testing_support::ScreenshotFixture<AppFixture> {
protected:
    void SetUp() override
    {
        ScreenshotFixture::SetUp();
        // A blank page at the bottom, so each round can pop the editor as well.
        nav->push(new QWidget);
    }

    void save(const QString& name)
    {
        // Several event rounds let layout and painting finish before the grab.
        settle(6);
        grabInto(window.get(), name);
    }

    // A landscape with a sun, so the cut is easy to see.
    static QByteArray picture()
    {
        QImage image(1200, 800, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, 800);
        sky.setColorAt(0, QColor(0x4F, 0xC3, 0xF7));
        sky.setColorAt(1, QColor(0xFF, 0xE0, 0xB2));
        p.fillRect(image.rect(), sky);
        p.setBrush(QColor(0xFF, 0xB3, 0x00));
        p.setPen(Qt::NoPen);
        // The sun covers y from 150 to 370, while the crop frame set below ends at 360, so the cut
        // visibly trims its lower rim.
        p.drawEllipse(QPointF(850, 260), 110, 110);
        p.setBrush(QColor(0x38, 0x8E, 0x3C));
        p.drawRect(0, 560, 1200, 240);
        // The painter must let go of the image before it is encoded.
        p.end();
        return testing_support::pngBytes(image);
    }
};

} // namespace

TEST_F(EditorScreenshots, EditorAndCropPage)
{
    // Each round builds its pages after switching the theme, and the suffix keeps the dark
    // pictures from overwriting the light ones.
    for (const bool dark : {false, true}) {
        toolkit::ThemeManager::instance().setTheme(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
        const QString suffix = dark ? QStringLiteral("_dark") : QString();
        cloud::ValueMap course;
        course.insert("tutorialID", "c1");
        course.insert("name", QStringLiteral("الرياضيات: الدوال الأسية واللوغاريتمية"));
        course.insert("description", QStringLiteral("دورة كاملة في الدوال الأسية مع تمارين محلولة."));
        course.insert("price", 1500.0);
        course.insert("notes", QStringLiteral("حصة مباشرة كل يوم أحد."));
        // Tied to the theme so that the pictures cover both an active and an inactive course.
        course.insert("active", !dark);
        course.insert("type", QStringLiteral("نظام الاولوية"));
        auto* editor = new TutorialDetailScreen(course);
        nav->push(editor);
        // The fees arrive asynchronously; a grab before that would show an unfinished editor.
        ASSERT_TRUE(WaitFor([editor] { return editor->feesLoaded(); }));
        save("course_editor" + suffix);
        auto* scroll = editor->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save("course_editor_end" + suffix);
        scroll->verticalScrollBar()->setValue(0);

        // A refused price: the message at the bottom of the page.
        editor->priceField()->selectAll();
        editor->priceField()->insert(QStringLiteral("-5"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
        save("course_editor_refused" + suffix);
        // Emptied so that the next round waits for its own refusal and not this one's.
        toolkit::clearSnackBarHistory();

        window->resize(420, 720);
        save("course_editor_narrow" + suffix);
        // Back to full width, since the crop page and the next round share this window.
        window->resize(1280, 720);

        auto* crop = new CropScreen(picture());
        nav->push(crop);
        settle();
        // 560 x 240 is exactly 7:3 and lies within the 1200 x 800 picture.
        crop->cropView()->setFrame({500, 120, 560, 240});
        save("crop_page" + suffix);
        // Removes the crop page, then the editor, leaving the blank page for the next round.
        nav->pop();
        nav->pop();
        settle();
    }
}
