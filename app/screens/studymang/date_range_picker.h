#pragma once
// A month calendar that selects a range of days: the first tap picks the first
// day, the next tap on the same or a later day the last day (a tap on an
// earlier day starts again from it). Each tap reports the selection so far.
#include <QCalendarWidget>
#include <optional>

class DateRangePicker : public QCalendarWidget {
    Q_OBJECT
public:
    static QDate earliest() { return {1900, 1, 1}; }
    static QDate latest() { return {2100, 12, 31}; }

    DateRangePicker(QDate first, QDate last, QWidget* parent = nullptr);

    QDate first() const { return m_first; }
    std::optional<QDate> last() const { return m_last; }
    // What a tap on `day` does.
    void tapDay(QDate day);

Q_SIGNALS:
    // `last` is empty while only the first day is picked.
    void selectionChanged(QDate first, std::optional<QDate> last);

private:
    void paintRange();

    QDate m_first;
    std::optional<QDate> m_last;
    QDate m_paintedFrom;
    QDate m_paintedTo;
};
