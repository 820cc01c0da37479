/*
 * Applies the theme's colours, a minimum height and the item alignment to a combo box handed in by
 * the caller.
 */
#include "screens/studymang/combo_style.h"

#include "toolkit/theme.h"
#include "widgets/drop_down_direction.h"

#include <QComboBox>

namespace studytools {

void styleComboBox(QComboBox* box)
{
    const toolkit::Theme& t = toolkit::theme();
    // Starts from the box's own palette, so roles not set here keep their colours.
    QPalette p = box->palette();
    p.setColor(QPalette::Button, t.dark ? t.background : t.surface);
    p.setColor(QPalette::ButtonText, t.bodyLarge);
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::Text, t.bodyLarge);
    p.setColor(QPalette::Window, t.surface);
    p.setColor(QPalette::WindowText, t.bodyLarge);
    p.setColor(QPalette::PlaceholderText, t.hint.lighter(160));
    box->setPalette(p);
    box->setMinimumHeight(36);
    alignDropDownItems(box);
}

} // namespace studytools
