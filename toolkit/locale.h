#pragma once
// The device's language as a code ("ar", "fr", "en", ...), taken from the
// languages the operating system reports for the user's interface.
#include <QString>
#include <QStringList>
#include <optional>

namespace toolkit {

// The interface languages of the system locale, most preferred first
// (BCP 47 tags such as "ar-DZ"), or the list set by setSystemUiLanguages.
QStringList systemUiLanguages();

// Replaces what systemUiLanguages() reports (tests); nullopt restores the system's.
void setSystemUiLanguages(std::optional<QStringList> languages);

// The language subtag of the first tag, in lower case and in its current form:
// retired codes become their replacements ("iw" -> "he", "in" -> "id",
// "ji" -> "yi", ...). "und" when the list is empty.
QString languageCode(const QStringList& uiLanguages);

// Sets the reported languages for the lifetime of the guard.
class ScopedUiLanguages {
public:
    explicit ScopedUiLanguages(QStringList languages) { setSystemUiLanguages(std::move(languages)); }
    ~ScopedUiLanguages() { setSystemUiLanguages(std::nullopt); }
    ScopedUiLanguages(const ScopedUiLanguages&) = delete;
    ScopedUiLanguages& operator=(const ScopedUiLanguages&) = delete;
};

} // namespace toolkit
