#pragma once
// The scrolling list of loaded notifications: one NotificationWidget per
// document and, while more may exist, a last row with a progress indicator that
// asks for the next page when it comes into view. Rows scrolled far out of view
// are built again from their documents when they come back.
#include "cloud/firestore/snapshots.h"

#include <QScrollArea>
#include <functional>

class NotificationWidget;
class QVBoxLayout;

class NotificationListView : public QScrollArea {
    Q_OBJECT
public:
    NotificationListView(QList<cloud::DocumentSnapshot> docs, std::function<void()> loadMore, QString countryCode,
                         QString language, QWidget* parent = nullptr);

    // Adds rows for documents appended to the list; `more` tells whether a
    // further page may exist (the last row shows only then).
    void append(const QList<cloud::DocumentSnapshot>& docs, bool more);
    void setHasMore(bool more);

    QList<NotificationWidget*> rows() const;
    QWidget* loadingRow() const { return m_loadingRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addRow(const cloud::DocumentSnapshot& doc);
    // Called after every scroll, resize and change of rows.
    void checkRows();

    std::function<void()> m_loadMore;
    QString m_countryCode;
    QString m_language;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QWidget* m_loadingRow;
    bool m_loadingRowWasVisible = false;
};
