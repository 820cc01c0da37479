#pragma once
// Scrolling the Algerian list so that exactly a given part of a widget shows.
#include "toolkit/lazy_list_view.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

namespace dz_testing {

// Scrolls `view` so that the bottom `visiblePixels` of the child `childName`
// of row `row` show at the top of the viewport (0: just above it). Positions
// on the way are not seen by visibility detectors, which measure once per
// turn of the event loop. Returns the child, or nullptr when it is not there.
inline QWidget* showBottomOf(toolkit::LazyListView* view, int row, const QString& childName, int visiblePixels)
{
    view->layoutNow();
    if (!view->rowWidget(row)) {
        view->setScrollOffset(std::max(0, view->rowTop(row) - view->viewport()->height()));
        view->layoutNow();
    }
    QWidget* child = nullptr;
    for (int i = 0; i < 5; ++i) {
        QWidget* built = view->rowWidget(row);
        child = built ? built->findChild<QWidget*>(childName) : nullptr;
        if (!child)
            return nullptr;
        const int y = child->mapTo(view->viewport(), QPoint(0, 0)).y();
        const int wanted = visiblePixels - child->height();
        if (y == wanted)
            break;
        view->setScrollOffset(view->scrollOffset() + (y - wanted));
        view->layoutNow();
    }
    return child;
}

} // namespace dz_testing
