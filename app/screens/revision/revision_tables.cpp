/*
 * Parses three JSON resources into lists of rows. Each accessor fills a function-local static on
 * its first call: readTable supplies the array, and the small helpers convert the fields. Later
 * calls return the same list, so pointers to its rows stay valid while the program runs.
 */
#include "screens/revision/revision_tables.h"

#include "common/log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Stays outside any namespace because Q_INIT_RESOURCE declares a global function and cannot be
// used inside one.
static void loadRevisionResources()
{
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(revision);
}

namespace {

// A file that cannot be opened, or whose top level is not an array, is logged and read as empty.
// The accessors keep that result, so the table stays empty until the program restarts.
QJsonArray readTable(const QString& name)
{
    loadRevisionResources();
    QFile file(QStringLiteral(":/revision/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        velnor::logLine(QStringLiteral("Error reading revision table ") + name + QStringLiteral(": ")
                        + file.errorString());
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isArray()) {
        velnor::logLine(QStringLiteral("Error reading revision table ") + name + QStringLiteral(": ")
                        + error.errorString());
        return {};
    }
    return doc.array();
}

// Tells an absent number from zero: a missing key, null or the text "11" gives nothing, while 11
// gives 11. A fractional number such as 11.5 gives 0, since toInt() accepts whole values only.
std::optional<int> optionalInt(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    return v.toInt();
}

// A missing or non-string value gives an empty text.
QString jsonText(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

} // namespace

const QList<HistoricDate>& historicDates()
{
    static const QList<HistoricDate> table = [] {
        QList<HistoricDate> rows;
        for (const QJsonValue& v : readTable(QStringLiteral("historic_dates.json"))) {
            const QJsonObject o = v.toObject();
            HistoricDate row;
            // A missing start field becomes 0, not the struct's default of 1, and a zero day or
            // month makes startDate() invalid.
            row.startDay = o.value(QLatin1String("startDay")).toInt();
            row.startMonth = o.value(QLatin1String("startMonth")).toInt();
            row.startYear = o.value(QLatin1String("startYear")).toInt();
            row.endDay = optionalInt(o, "endDay");
            row.endMonth = optionalInt(o, "endMonth");
            row.endYear = optionalInt(o, "endYear");
            row.event = jsonText(o, "event");
            row.unity = jsonText(o, "unity");
            rows.append(row);
        }
        return rows;
    }();
    return table;
}

const QList<Personnage>& PsList()
{
    static const QList<Personnage> table = [] {
        QList<Personnage> rows;
        for (const QJsonValue& v : readTable(QStringLiteral("personnages.json"))) {
            const QJsonObject o = v.toObject();
            // The values are matched to the fields by position. As all are texts, reordering the
            // struct would still compile but would mix them up.
            rows.append(Personnage{jsonText(o, "name"), jsonText(o, "description"), jsonText(o, "unit")});
        }
        return rows;
    }();
    return table;
}

const QList<Terme>& termesList()
{
    static const QList<Terme> table = [] {
        QList<Terme> rows;
        for (const QJsonValue& v : readTable(QStringLiteral("termes.json"))) {
            const QJsonObject o = v.toObject();
            rows.append(Terme{jsonText(o, "term"), jsonText(o, "definition"), jsonText(o, "subject"), jsonText(o, "unit")});
        }
        return rows;
    }();
    return table;
}
