#pragma once
// The icons of post views, drawn from the Material Icons font in one colour
// (a plain letter when the font is missing).
#include <QColor>
#include <QIcon>

namespace post_icons {

enum Glyph : char16_t {
    Favorite = 0xe87d,
    FavoriteBorder = 0xe87e,
    Bookmark = 0xe866,
    BookmarkBorder = 0xe867,
    MoreVert = 0xe5d4,
    PictureAsPdf = 0xe415,
    Add = 0xe145,
    ChatBubbleOutline = 0xe0cb,
    CheckCircle = 0xe86c,
    Notifications = 0xe7f4,
    AttachFile = 0xe226,
    Send = 0xe163,
    Close = 0xe5cd,
    Image = 0xe3f4,
};

QIcon icon(Glyph glyph, const QColor& colour, int size = 24);

} // namespace post_icons
