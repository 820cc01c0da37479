// A combo box's drop-down list reads in the combo box's direction.
#include "toolkit/combo_popup.h"

#include "ink_span.h"
#include "wait_for.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ComboPopup, ItemsStartAtTheComboBoxsStartingEdge)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget page;
        page.setLayoutDirection(direction);
        auto* layout = new QVBoxLayout(&page);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("رياضيات"), QStringLiteral("فيزياء"), QStringLiteral("علوم الطبيعة و الحياة")});
        // The row must be much wider than the words, so that text standing at one edge stays
        // inside its own half.
        combo->setMinimumWidth(400);
        layout->addWidget(combo);
        toolkit::followDirectionInPopup(combo);
        page.resize(500, 300);
        page.show();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(WaitFor([list] { return list->isVisible() && list->width() > 0; }));
        const QRect row = list->visualRect(list->model()->index(1, 0)); // not the highlighted one
        const QImage image = list->viewport()->grab().toImage();
        // The background colour is sampled at the row's centre, one pixel below its top, clear of
        // the text. The point is multiplied by the device pixel ratio because the image counts
        // physical pixels while row is in logical ones.
        const auto ink = testing_support::inkColumns(image, row, image.pixelColor(QPoint(row.center().x(), row.top() + 1) * image.devicePixelRatio()));
        ASSERT_TRUE(ink.has_value());
        // For a row 400 wide, right-to-left ink must begin beyond 200 and left-to-right ink must
        // end before 200, so text that crosses the middle fails in both directions.
        if (direction == Qt::RightToLeft) {
            EXPECT_GT(ink->first, row.width() / 2) << "the item stands at the right";
        } else {
            EXPECT_LT(ink->second, row.width() / 2) << "the item stands at the left";
        }
        combo->hidePopup();
    }
}
