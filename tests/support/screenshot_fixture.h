#pragma once
// Screenshot tests take pictures of pages for a person to look at. They write
// only when VELNOR_SHOTS_DIR names a folder and are skipped otherwise.
#include "toolkit/fonts.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace testing_support {

// `image` as PNG bytes, for the pictures a screenshot test puts in place.
inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// `Base`'s set-up for a screenshot test: skipped without VELNOR_SHOTS_DIR,
// else that folder made, the fonts loaded and the dark theme set. A fixture's
// own SetUp calls this one first and returns when IsSkipped().
template <typename Base>
class ScreenshotFixture : public Base {
protected:
    QString folder;

    void SetUp() override
    {
        folder = qEnvironmentVariable("VELNOR_SHOTS_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "set VELNOR_SHOTS_DIR to write the pictures";
        Base::SetUp();
        QDir().mkpath(folder);
        toolkit::loadFonts();
        toolkit::ThemeManager::instance().setTheme(AppThemes::darkTheme());
    }

    // Writes `widget`'s picture as `name`.png into the folder.
    void grabInto(QWidget* widget, const QString& name) const
    {
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

} // namespace testing_support
