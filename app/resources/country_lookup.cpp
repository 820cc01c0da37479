#include "resources/country_lookup.h"

#include "cloud/app.h"
#include "common/network.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTimer>
#include <QUrl>

namespace {

struct Answer {
    bool ok = false;   // status 200 and no transport failure
    QByteArray body;
};

// One GET that ends, one way or the other, within timeoutMs.
QCoro::Task<Answer> get(QUrl url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = velnor::networkManager()->get(request);
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> owner(reply);
    // The transfer timeout restarts with every byte received; this bounds the whole request.
    QTimer::singleShot(timeoutMs, reply, &QNetworkReply::abort);
    co_await reply;
    Answer answer;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return answer;
    answer.ok = true;
    answer.body = reply->readAll();
    co_return answer;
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

QCoro::Task<std::optional<QString>> lookUpCountryName(CountryLookupConfig config)
{
    if (config.publicIpUrl.isEmpty() || config.geoIpBase.isEmpty())
        co_return std::nullopt;
    const QUrl ipUrl(config.publicIpUrl);
    if (!ipUrl.isValid())
        co_return std::nullopt;

    const Answer ipAnswer = co_await get(ipUrl, config.timeoutMs);
    if (!ipAnswer.ok)
        co_return std::nullopt;
    const QString address = QString::fromUtf8(ipAnswer.body).trimmed();
    // The address becomes part of the next request's path: nothing else may get in.
    if (!isWellFormedIPv4(address))
        co_return std::nullopt;

    QString base = config.geoIpBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl geoUrl(QString(base + QStringLiteral("/json/") + address));
    if (!geoUrl.isValid())
        co_return std::nullopt;
    const Answer geoAnswer = co_await get(geoUrl, config.timeoutMs);
    if (!geoAnswer.ok)
        co_return std::nullopt;

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(geoAnswer.body, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        co_return std::nullopt;
    const QJsonValue name = json.object().value(QStringLiteral("country_name"));
    co_return name.isString() ? name.toString() : QString();
}
