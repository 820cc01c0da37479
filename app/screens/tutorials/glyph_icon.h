#pragma once
// A glyph of the Material icon font as a picture, for icons the shared icon
// list does not name (folder, file, add, chart, payment, ...). Without the
// font it draws `fallback` instead.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace glyphs {
inline constexpr ushort Folder = 0xe2c7;
inline constexpr ushort File = 0xe24d;
inline constexpr ushort Add = 0xe145;
inline constexpr ushort LiveTv = 0xe639;
inline constexpr ushort List = 0xe896;
inline constexpr ushort BarChart = 0xe26b;
inline constexpr ushort Group = 0xe7ef;
inline constexpr ushort Payment = 0xe8a1;
inline constexpr ushort Info = 0xe88e;
inline constexpr ushort Forward = 0xe5e1;     // points right
inline constexpr ushort ForwardRtl = 0xe5e0;  // points left: onward in right-to-left pages
inline constexpr ushort School = 0xe80c;
inline constexpr ushort Error = 0xe000;
inline constexpr ushort Back = 0xe5c4;
} // namespace glyphs

QPixmap glyphPixmap(ushort codepoint, const QColor& colour, int size, const QString& fallback = QStringLiteral("•"));
