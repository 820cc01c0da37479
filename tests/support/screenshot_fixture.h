#pragma once
// Screenshot tests open pages as a user sees them and check what each page
// holds; they always run. When VELNOR_SHOTS_DIR names a folder they also write
// each page's picture there for a person to look at.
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

// The folder named by VELNOR_SHOTS_DIR (made when missing), or an empty text.
inline QString shotsFolder()
{
    const QString folder = qEnvironmentVariable("VELNOR_SHOTS_DIR");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// Writes `widget`'s picture as `name`.png into shotsFolder(), when one is named.
inline void writeShot(QWidget* widget, const QString& name)
{
    const QString folder = shotsFolder();
    if (!folder.isEmpty())
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The texts `root` shows: of its visible labels, buttons, text fields and
// boxes, at any depth.
QStringList shownTexts(const QWidget* root);

// Expects each of `texts` among shownTexts(root), each as a whole text or a
// part of one; says which are missing and what the page shows instead.
void expectShows(const QWidget* root, const QStringList& texts, const char* page);

// `Base`'s set-up for a screenshot test: the fonts loaded and the dark theme
// set, as the program shows its pages.
template <typename Base>
class ScreenshotFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        toolkit::loadFonts();
        toolkit::ThemeManager::instance().setTheme(AppThemes::darkTheme());
    }

    // Writes `widget`'s picture as `name`.png, when VELNOR_SHOTS_DIR names a folder.
    void grabInto(QWidget* widget, const QString& name) const
    {
        writeShot(widget, name);
    }
};

} // namespace testing_support
