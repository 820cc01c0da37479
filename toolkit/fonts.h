#pragma once
// The typeface the program ships: Rubik, Latin and Arabic, weights 400, 500 and
// 700 (toolkit/fonts/rubik, SIL Open Font License). Arabic text falls back to
// Rubik's Arabic letters, then to the system's Noto Arabic font; emoji and
// symbols to the system's colour emoji font (Noto Color Emoji).
#include <QFont>
#include <QString>
#include <QStringList>

namespace toolkit {

// Registers the bundled fonts with the font database and gives the
// application's default font the Arabic fallbacks. Call once at start, after
// the QApplication exists; later calls do nothing. False when a bundled font
// could not be registered (the failure is logged and text uses system fonts).
bool loadFonts();

// Family names as the font database reported them (empty before loadFonts()).
QString rubikFamily();
QString rubikArabicFamily();

// Rubik's families in fallback order: Latin, Arabic, then the system's Arabic
// font and its colour emoji font.
QStringList rubikFamilies();

// Rubik at a size in logical pixels.
QFont rubikFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace toolkit
