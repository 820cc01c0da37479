#pragma once
// A vertical list whose rows are built only near the viewport.
//
// The list knows how many rows it has and asks a builder for the widget of a
// row when the row comes within cacheExtent() pixels of the viewport; a row
// that moves farther away is deleted with everything in it (its pictures
// included), unless it is kept alive. Row heights are measured when a row is
// built (height for the viewport's width) and again when the row asks for a new
// layout; rows never built count with an estimated height. When heights change,
// the row at the top of the viewport stays where it is on screen.
//
// Pull to refresh: dragging the list down with the mouse, or turning the wheel
// up, while it is at its top, by more than pullThreshold() pixels emits
// refreshRequested(); an indicator follows the pull and closes when it ends.
// The drag may start on a row and on anything in it (a picture, a button): a
// press there still goes to that widget, and once the mouse moves down past the
// drag distance the pull takes over and the widget gets a release far outside
// itself, so it keeps no pressed state and sees no click.
#include <QAbstractScrollArea>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QMouseEvent;
#include <functional>
#include <map>
#include <vector>

namespace toolkit {

class CircularProgressIndicator;

class LazyListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int index)>;

    explicit LazyListView(QWidget* parent = nullptr);
    ~LazyListView() override;

    // The function that makes row `index`'s widget (the list takes ownership).
    void setBuilder(Builder builder);
    // Sets the number of rows. Rows already built keep their widgets; rows past
    // a smaller count are deleted.
    void setCount(int count);
    int count() const { return int(m_heights.size()); }
    // Inserts `n` rows before `index` / removes row `index`; built rows move with
    // their indexes.
    void insertRows(int index, int n);
    void removeRow(int index);
    // Deletes every built row (the data behind them changed) and builds the
    // rows near the viewport again.
    void reset();
    // Deletes and rebuilds one row if it is built.
    void rebuildRow(int index);

    void setCacheExtent(int pixels);
    int cacheExtent() const { return m_cacheExtent; }
    void setEstimatedRowHeight(int pixels) { m_estimate = std::max(1, pixels); }
    // Space between rows.
    void setSpacing(int pixels);

    // A kept row stays built however far it is from the viewport.
    void setKeepAlive(int index, bool keep);
    bool isKeptAlive(int index) const { return m_keepAlive.contains(index); }

    // The widget of row `index` when it is built, else nullptr.
    QWidget* rowWidget(int index) const;
    QList<int> builtRows() const;
    // Top of row `index` in the list's content (estimated for rows not built).
    int rowTop(int index) const;

    int scrollOffset() const;
    int maxScrollOffset() const;
    void setScrollOffset(int offset);
    // Content pixels below the viewport's bottom edge.
    int distanceToEnd() const { return maxScrollOffset() - scrollOffset(); }

    void setRefreshEnabled(bool on) { m_refreshEnabled = on; }
    int pullThreshold() const { return m_pullThreshold; }
    // How far the current pull has gone (0 when none).
    int pullDistance() const { return m_pull; }

    // Builds and lays out the rows now instead of on the next turn of the loop.
    void layoutNow();

Q_SIGNALS:
    // Every change of the scroll offset or of the content's extent.
    void scrolled(int offset, int maxOffset);
    void refreshRequested();
    void rowBuilt(int index, QWidget* row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleLayout();
    void relayout();
    void computeTops() const;
    int measure(QWidget* row) const;
    void releaseRow(int index);
    void updateScrollRange();
    void setPull(int pixels);
    void finishPull();
    // A press, move or release on the viewport or anything in it, `target` the
    // widget it went to; true when the pull takes the event.
    bool pullMouse(QMouseEvent* event, QWidget* target);
    void watchRow(QObject* object);
    int indexAt(int y) const;
    int contentHeight() const;

    Builder m_builder;
    std::vector<int> m_heights;
    std::map<int, QPointer<QWidget>> m_rows;
    QSet<int> m_keepAlive;
    mutable std::vector<qint64> m_tops;
    mutable bool m_topsDirty = true;
    int m_cacheExtent = 400;
    int m_estimate = 200;
    int m_spacing = 0;
    bool m_inLayout = false;
    bool m_layoutPending = false;
    int m_lastReportedOffset = 0;   // a list starts at its top without a report
    // The row at the top of the viewport after the last layout, and how far
    // the viewport's top is below that row's top.
    int m_anchor = -1;
    qint64 m_anchorDelta = 0;
    int m_laidOutOffset = -1;
    int m_lastReportedMax = -1;

    // Pull to refresh.
    bool m_refreshEnabled = true;
    int m_pullThreshold = 80;
    int m_pull = 0;
    bool m_pressed = false;
    bool m_pulling = false;      // the press turned into a pull
    bool m_cancelling = false;   // the pressed widget is being sent its cancelling release
    QPointF m_pressPos;          // global
    QPointer<QWidget> m_pressTarget;
    QTimer m_wheelPullEnd;
    CircularProgressIndicator* m_indicator = nullptr;
};

} // namespace toolkit
