#pragma once
// Byte-level helpers for the bundled font files: unpacking a WOFF file into
// the plain font format the font database reads, and giving a font a family
// name of its own (the Latin and Arabic parts of one typeface ship as separate
// files under the same name, and the font database keeps only one file per
// family and style).
#include <QByteArray>
#include <QString>

namespace toolkit {

// The font (TrueType or CFF outlines) packed in a WOFF 1.0 file, or an empty
// array when `woff` is not a well-formed WOFF file.
QByteArray sfntFromWoff(const QByteArray& woff);

// `sfnt` with its family, style, full and PostScript names replaced; every other
// name (copyright, licence, ...) is kept. Empty when `sfnt` cannot be read.
QByteArray withFamilyName(const QByteArray& sfnt, const QString& family, const QString& style);

} // namespace toolkit
