/*
 * Turns table rows into sortable values and display text. The compareTo methods reduce a column to
 * -1, 0 or 1, through compareOrdinal for texts and through the start instant for dates, and the
 * methods that take an order pass that result to applyOrder. formattedDate builds on monthName and
 * endDate.
 */
#include "screens/revision/revision_rows.h"

#include <algorithm>
#include <stdexcept>

QString sortOrderText(SortOrder order)
{
    switch (order) {
    case SortOrder::ascending:
        return QStringLiteral("SortOrder.ascending");
    case SortOrder::descending:
        return QStringLiteral("SortOrder.descending");
    case SortOrder::none:
        break;
    }
    return QStringLiteral("SortOrder.none");
}

namespace revision {
namespace {

// Takes 64 bits because date differences are in milliseconds: a day is 86,400,000, so a gap of 25
// days already overflows a 32-bit int.
int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

[[noreturn]] void invalidColumn()
{
    throw std::invalid_argument("Invalid column name");
}

// Everything but ascending is negated, so none sorts like descending: -1 becomes 1.
int applyOrder(int result, SortOrder order)
{
    return order == SortOrder::ascending ? result : -result;
}

} // namespace

// The first differing code unit decides; otherwise the shorter text comes first. "ab" against
// "abc" gives sign(2 - 3) = -1, while "2" against "10" gives 1, because digits compare as
// characters and not as numbers.
int compareOrdinal(const QString& a, const QString& b)
{
    const auto* pa = a.utf16();
    const auto* pb = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    return sign(a.size() - b.size());
}

QString monthName(int month)
{
    static const char* const names[] = {"جانفي", "فيفري", "مارس", "افريل", "ماي", "جوان",
                                        "جويلية", "اوت", "سبتمبر", "اكتوبر", "نوفمبر", "ديسمبر"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(names[month - 1]);
}

} // namespace revision

QDateTime HistoricDate::startDate() const
{
    return QDate(startYear, startMonth, startDay).startOfDay();
}

// Tests only that the three fields are present; an impossible day still yields a value, holding an
// invalid QDateTime.
std::optional<QDateTime> HistoricDate::endDate() const
{
    if (!endDay || !endMonth || !endYear)
        return std::nullopt;
    return QDate(*endYear, *endMonth, *endDay).startOfDay();
}

// Stored revision lists hold this exact text, so any change to the spacing, the month names or the
// separator would leave saved keys without a matching row.
QString HistoricDate::formattedDate() const
{
    auto dayMonthYear = [](int day, int month, int year) -> QString {
        return QString::number(day) + QLatin1Char(' ') + revision::monthName(month) + QLatin1Char(' ')
            + QString::number(year);
    };
    QString text = dayMonthYear(startDay, startMonth, startYear);
    // A value from endDate() proves that all three end fields are set, which the dereferences
    // below rely on.
    if (endDate())
        text += QStringLiteral(" - ") + dayMonthYear(*endDay, *endMonth, *endYear);
    return text;
}

int HistoricDate::compareTo(const HistoricDate& other, const QString& column) const
{
    if (column == QLatin1String("date"))
        return revision::sign(other.startDate().msecsTo(startDate()));
    if (column == QLatin1String("event"))
        return revision::compareOrdinal(event, other.event);
    if (column == QLatin1String("unity"))
        return revision::compareOrdinal(unity, other.unity);
    revision::invalidColumn();
}

int Personnage::compareTo(const Personnage& other, const QString& column, SortOrder order) const
{
    Q_UNUSED(column);
    return revision::applyOrder(revision::compareOrdinal(unit, other.unit), order);
}

int Terme::compareTo(const Terme& other, const QString& column, SortOrder order) const
{
    if (column == QLatin1String("type"))
        return revision::applyOrder(revision::compareOrdinal(term, other.term), order);
    if (column == QLatin1String("unit"))
        return revision::applyOrder(revision::compareOrdinal(unit, other.unit), order);
    revision::invalidColumn();
}
