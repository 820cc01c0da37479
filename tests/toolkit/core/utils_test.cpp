/*
 * Tests two helpers that depend on the device, picking an image and reading the interface
 * language, by putting scoped substitutes in place of the real sources. The image test runs the
 * coroutine to its end and checks the returned bytes along with the captured log lines.
 */
#include "common/log.h"
#include "toolkit/image_picker.h"
#include "toolkit/locale.h"
#include "utils/utils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers every question with the same choice.
class FakePicker : public toolkit::ImagePicker {
public:
    explicit FakePicker(std::optional<QString> choice) : m_choice(std::move(choice)) {}
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget*) override
    {
        ++asked;
        co_return m_choice;
    }
    // Lets the test prove that the user is asked exactly once, even when the outcome is nothing.
    int asked = 0;

private:
    std::optional<QString> m_choice;
};

} // namespace

TEST(PickImage, ReturnsTheChosenFilesBytesOrNothing)
{
    QTemporaryDir dir;
    // The explicit length keeps the bytes after the embedded NUL, where a plain conversion would
    // stop. It is the literal's 31 bytes plus its terminator.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\xff not really a picture", 32);
    {
        // The enclosing block closes the file, so its bytes are flushed before the picker's path
        // is read.
        QFile f(dir.filePath("photo.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const struct {
        const char* name;
        std::optional<QString> choice;
        std::optional<QByteArray> expected;
        QString logged;
    } cases[] = {
        {"picked", dir.filePath("photo.png"), bytes, QString()},
        {"cancelled", std::nullopt, std::nullopt, "No Image Selected"},
        {"file vanished", dir.filePath("gone.png"), std::nullopt, "Error reading image: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePicker picker(c.choice);
        toolkit::ScopedImagePicker use(&picker);
        velnor::LogCapture log;
        const std::optional<QByteArray> result = QCoro::waitFor(pickImage());
        EXPECT_EQ(picker.asked, 1);
        EXPECT_EQ(result, c.expected);
        if (c.logged.isEmpty())
            EXPECT_TRUE(log.lines().isEmpty()) << log.joined().toStdString();
        else
            EXPECT_TRUE(log.lines().size() == 1 && log.lines()[0].startsWith(c.logged)) << log.joined().toStdString();
    }
}

TEST(GetPhoneLanguage, FirstInterfaceLanguageInItsCurrentForm)
{
    // Only the first language counts, its region or script is dropped after either separator, and
    // case is folded: "EN-gb" gives "en". Retired codes map to their current ones, so "iw-IL"
    // gives "he", while unknown codes pass through.
    const struct {
        QStringList languages;
        QString expected;
    } cases[] = {
        {{"ar-DZ", "fr-FR"}, "ar"},
        {{"fr_FR"}, "fr"},
        {{"en-US", "ar"}, "en"},
        {{"EN-gb"}, "en"},
        {{"iw-IL"}, "he"},
        {{"iw"}, "he"},
        {{"in-ID"}, "id"},
        {{"ji"}, "yi"},
        {{"jw"}, "jv"},
        {{"mo"}, "ro"},
        {{"de-DE"}, "de"},
        {{"zh-Hans-CN"}, "zh"},
        {{"xx"}, "xx"},
        {{"kab"}, "kab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.join(",").toStdString());
        toolkit::ScopedUiLanguages device(c.languages);
        EXPECT_EQ(getPhoneLanguage(), c.expected);
    }
    // With no languages at all, the only demand is that some language still comes back.
    toolkit::ScopedUiLanguages none(QStringList{});
    EXPECT_FALSE(getPhoneLanguage().isEmpty());
}
