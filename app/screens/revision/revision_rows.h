#pragma once
// The rows of the three built-in revision tables (historic dates, personalities,
// history and geography terms), the direction of a sortable list, and the
// comparisons the sortable lists use. Texts compare ordinally, by their UTF-16
// code units in order, never by locale.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Direction of a sortable list; a list starts with `none`.
enum class SortOrder { ascending, descending, none };

// "SortOrder.ascending", "SortOrder.descending", "SortOrder.none".
QString sortOrderText(SortOrder order);

namespace revision {

// Ordinal comparison of two texts: negative, zero or positive.
int compareOrdinal(const QString& a, const QString& b);

// The month's name as the dates are written ("جانفي" ... "ديسمبر"); empty outside 1..12.
QString monthName(int month);

} // namespace revision

// One row of the historic-dates table. Either all three end fields are set or none.
struct HistoricDate {
    int startDay = 1;
    int startMonth = 1;
    int startYear = 1;
    std::optional<int> endDay;
    std::optional<int> endMonth;
    std::optional<int> endYear;
    QString event;
    QString unity;   // curriculum unit, a digit as text

    // Local midnight of the first day.
    QDateTime startDate() const;
    // Local midnight of the last day; nothing when any end field is missing.
    std::optional<QDateTime> endDate() const;
    // "4 فيفري 1945", or "4 فيفري 1945 - 11 فيفري 1945" with an end date. It is
    // also the row's key in the revision list.
    QString formattedDate() const;
    // Ascending comparison by column "date" (start date), "event" or "unity".
    // Any other column throws std::invalid_argument("Invalid column name").
    int compareTo(const HistoricDate& other, const QString& column) const;
};

// One row of the personalities table; `name` is its key in the revision list.
struct Personnage {
    QString name;
    QString description;
    QString unit;

    // Compares the units whatever the column; negated unless `order` is ascending.
    int compareTo(const Personnage& other, const QString& column, SortOrder order) const;
};

// One row of the terms table; `term` is its key in the revision list.
struct Terme {
    QString term;
    QString definition;
    QString subject;   // "H" history, "G" geography
    QString unit;      // "1", "2" or "3"

    // Column "type" compares the terms' texts, "unit" the units; negated unless
    // `order` is ascending. Any other column throws std::invalid_argument("Invalid column name").
    int compareTo(const Terme& other, const QString& column, SortOrder order) const;
};
