/*
 * Reports the user interface languages, from the system or from a list set in its place, and
 * reduces such a list to one lower-case language code. The replacement list lives in a
 * function-local static that setSystemUiLanguages() writes and systemUiLanguages() reads on each
 * call. languageCode() works only on the list it is given, so callers combine the two.
 */
#include "toolkit/locale.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace toolkit {
namespace {

// No value means the system is asked; an empty list is a value and is returned as it is.
std::optional<QStringList>& injectedLanguages()
{
    static std::optional<QStringList> languages;
    return languages;
}

// Language subtags retired from the IANA language subtag registry, with their
// preferred replacements.
const QHash<QString, QString>& retiredCodes()
{
    static const QHash<QString, QString> codes = {
        {"in", "id"},    {"iw", "he"},    {"ji", "yi"},    {"jw", "jv"},    {"mo", "ro"},    {"aam", "aas"},
        {"adp", "dz"},   {"aue", "ktz"},  {"ayx", "nun"},  {"bgm", "bcg"},  {"bjd", "drl"},  {"ccq", "rki"},
        {"cjr", "mom"},  {"cka", "cmr"},  {"cmk", "xch"},  {"coy", "pij"},  {"cqu", "quh"},  {"drh", "khk"},
        {"drw", "prs"},  {"gav", "dev"},  {"gfx", "vaj"},  {"ggn", "gvr"},  {"gti", "nyc"},  {"guv", "duz"},
        {"hrr", "jal"},  {"ibi", "opa"},  {"ilw", "gal"},  {"jeg", "oyb"},  {"kgc", "tdf"},  {"kgh", "kml"},
        {"koj", "kwv"},  {"krm", "bmf"},  {"ktr", "dtp"},  {"kvs", "gdj"},  {"kwq", "yam"},  {"kxe", "tvd"},
        {"kzj", "dtp"},  {"kzt", "dtp"},  {"lii", "raq"},  {"lmm", "rmx"},  {"meg", "cir"},  {"mst", "mry"},
        {"mwj", "vaj"},  {"myt", "mry"},  {"nad", "xny"},  {"ncp", "kdz"},  {"nnx", "ngv"},  {"nts", "pij"},
        {"oun", "vaj"},  {"pcr", "adx"},  {"pmc", "huw"},  {"pmu", "phr"},  {"ppa", "bfy"},  {"ppr", "lcq"},
        {"pry", "prt"},  {"puz", "pub"},  {"sca", "hle"},  {"skk", "oyb"},  {"tdu", "dtp"},  {"thc", "tpo"},
        {"thx", "oyb"},  {"tie", "ras"},  {"tkk", "twm"},  {"tlw", "weo"},  {"tmp", "tyj"},  {"tne", "kak"},
        {"tnf", "prs"},  {"tsf", "taj"},  {"uok", "ema"},  {"xba", "cax"},  {"xia", "acn"},  {"xkh", "waw"},
        {"xsj", "suj"},  {"ybd", "rki"},  {"yma", "lrr"},  {"ymt", "mtm"},  {"yos", "zom"},  {"yuu", "yug"},
    };
    return codes;
}

} // namespace

QStringList systemUiLanguages()
{
    if (injectedLanguages())
        return *injectedLanguages();
    return QLocale::system().uiLanguages();
}

void setSystemUiLanguages(std::optional<QStringList> languages)
{
    injectedLanguages() = std::move(languages);
}

// Only the first entry counts. "iw_IL.UTF-8" is cut at the first separator to "iw" and becomes
// "he"; "EN-us" becomes "en". An empty list, or a tag with nothing before its separator, gives
// "und".
QString languageCode(const QStringList& uiLanguages)
{
    if (uiLanguages.isEmpty())
        return QStringLiteral("und");
    const QString tag = uiLanguages.first().trimmed();
    static const QRegularExpression separator(QStringLiteral("[-_.@]"));
    const qsizetype end = tag.indexOf(separator);
    // Lower case is needed for the lookup below, whose keys are all lower case.
    const QString language = (end < 0 ? tag : tag.left(end)).toLower();
    if (language.isEmpty())
        return QStringLiteral("und");
    // A code that is not in the table is returned unchanged.
    return retiredCodes().value(language, language);
}

} // namespace toolkit
