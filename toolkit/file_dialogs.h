#pragma once
// Qt's own texts in the file dialogs, in the language of the page the user is
// on: once watchFileDialogs() ran, every file dialog that shows takes the
// language of the page under it. The translations Qt ships for that language
// are installed (swapped when the language changes), and an Arabic dialog is
// laid out right to left.
#include <QLocale>

#include <functional>

class QWidget;

namespace toolkit {

// The language of a page (the top page under the dialog; may be null).
using PageLanguage = std::function<QLocale::Language(const QWidget* page)>;

// Watches the application's file dialogs. `language` decides a page's
// language; without one, a right-to-left page is Arabic and any other English.
void watchFileDialogs(PageLanguage language = {});

// The language of the page that `opener` belongs to (the top page of its
// navigator, or of the first navigator inside it).
QLocale::Language pageLanguageFor(const QWidget* opener);

// Installs Qt's translations for `language` in place of the ones installed
// before (English needs none). Answers whether they could be loaded.
bool useQtTranslations(QLocale::Language language);

} // namespace toolkit
