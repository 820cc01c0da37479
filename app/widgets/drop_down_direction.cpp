/*
 * Makes the list of a combo box take the box's own layout direction, in the view and in the
 * painting of its items. A delegate reads the direction at each item's painting, while an event
 * filter passes it to the view at once and again on each change. Both objects are children of the
 * box and are deleted with it.
 */
#include "widgets/drop_down_direction.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

class DirectedItems : public QStyledItemDelegate {
public:
    explicit DirectedItems(QComboBox* box)
        : QStyledItemDelegate(box)
        , m_box(box)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_box)
            return;
        option->direction = m_box->layoutDirection();
        // Set after the base call so that it wins over an alignment from the model. Leading means
        // the right side once the direction is right-to-left.
        option->displayAlignment = Qt::AlignLeading | Qt::AlignVCenter;
    }

private:
    QPointer<QComboBox> m_box;
};

// Gives the list the drop-down's direction now and whenever it changes.
class FollowDirection : public QObject {
public:
    explicit FollowDirection(QComboBox* box)
        : QObject(box)
        , m_box(box)
    {
        box->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::LayoutDirectionChange)
            apply();
        // False lets the box handle the change itself as well.
        return false;
    }

private:
    void apply() { m_box->view()->setLayoutDirection(m_box->layoutDirection()); }

    QComboBox* m_box;
};

} // namespace

void alignDropDownItems(QComboBox* box)
{
    box->setItemDelegate(new DirectedItems(box));
    new FollowDirection(box);
}
