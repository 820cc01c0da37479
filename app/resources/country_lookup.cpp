#include "resources/country_lookup.h"

#include "cloud/app.h"
#include "common/http.h"
#include "common/log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The lookup stops and the user chooses by hand; the log says why.
void giveUp(const QString& why)
{
    velnor::logLine(QStringLiteral("Country lookup gave up: ") + why);
}

// Both answers are a few bytes; anything much larger is not what was asked for.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

// The body of a status 200 answer to one GET that ends, one way or the other,
// within timeoutMs; nothing (after a log line naming why) otherwise.
QCoro::Task<std::optional<QByteArray>> get(QUrl url, int timeoutMs, QPointer<QObject> owner)
{
    velnor::http::Request request;
    request.url = url;
    request.owner = owner;
    request.timeout = std::chrono::milliseconds(timeoutMs);
    request.totalTimeout = std::chrono::milliseconds(timeoutMs);
    request.maxBodyBytes = kMaxAnswerBytes;
    request.followRedirects = true;
    try {
        QCoro::Task<velnor::http::Response> asking = velnor::http::send(std::move(request));
        const velnor::http::Response answer = co_await std::move(asking);
        if (answer.status == 200)
            co_return answer.body;
        giveUp(QStringLiteral("status %1").arg(answer.status));
    } catch (const velnor::http::HttpError& e) {
        giveUp(e.text());
    }
    co_return std::nullopt;
}

} // namespace

CountryLookupConfig countryLookupConfig()
{
    CountryLookupConfig config;
    if (!cloud::hasDefaultApp())
        return config;
    const cloud::Settings settings = cloud::settings();
    config.publicIpUrl = settings.value(QStringLiteral("signup/publicIpUrl")).trimmed();
    config.geoIpBase = settings.value(QStringLiteral("signup/geoIpBase")).trimmed();
    bool ok = false;
    const int timeout = settings.value(QStringLiteral("signup/lookupTimeoutMs")).trimmed().toInt(&ok);
    if (ok && timeout > 0)
        config.timeoutMs = timeout;
    return config;
}

bool isWellFormedIPv4(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
                       "(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return pattern.match(text).hasMatch();
}

QCoro::Task<std::optional<QString>> lookUpCountryName(CountryLookupConfig config, QPointer<QObject> owner)
{
    const bool owned = !owner.isNull();
    if (config.publicIpUrl.isEmpty() || config.geoIpBase.isEmpty())
        co_return std::nullopt; // no lookup configured: nothing to give up
    const QUrl ipUrl(config.publicIpUrl);
    if (!ipUrl.isValid()) {
        giveUp(QStringLiteral("the public-IP address setting is not an address"));
        co_return std::nullopt;
    }

    const std::optional<QByteArray> ipAnswer = co_await get(ipUrl, config.timeoutMs, owner);
    if (!ipAnswer || (owned && !owner))
        co_return std::nullopt;
    const QString address = QString::fromUtf8(*ipAnswer).trimmed();
    // The address becomes part of the next request's path: nothing else may get in.
    if (!isWellFormedIPv4(address)) {
        giveUp(QStringLiteral("the public-IP answer is not an IPv4 address"));
        co_return std::nullopt;
    }

    QString base = config.geoIpBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl geoUrl(QString(base + QStringLiteral("/json/") + address));
    if (!geoUrl.isValid()) {
        giveUp(QStringLiteral("the geo-IP address setting is not an address"));
        co_return std::nullopt;
    }
    const std::optional<QByteArray> geoAnswer = co_await get(geoUrl, config.timeoutMs, owner);
    if (!geoAnswer)
        co_return std::nullopt;

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(*geoAnswer, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        giveUp(QStringLiteral("the geo-IP answer is not a JSON object"));
        co_return std::nullopt;
    }
    const QJsonValue name = json.object().value(QStringLiteral("country_name"));
    co_return name.isString() ? name.toString() : QString();
}
