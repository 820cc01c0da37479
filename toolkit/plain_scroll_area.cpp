/*
 * Builds a frameless scroll area that has no parent, so the caller must place it or delete it, and
 * hands it ownership of the content.
 */
#include "toolkit/plain_scroll_area.h"

#include <QScrollArea>

namespace toolkit {

QScrollArea* makePlainScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (content)
        scroll->setWidget(content);
    return scroll;
}

} // namespace toolkit
