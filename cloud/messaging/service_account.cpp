/*
 * Reads a service-account credential and checks that the fields needed for a token request are
 * present. fromFile hands the file's bytes to fromJson, so both ways in apply the same checks and
 * throw the same error code. The private key is only tested for being there; whether it can sign
 * shows when signRs256 loads it.
 */
#include "cloud/messaging/service_account.h"

#include "cloud/core/error.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace cloud::messaging {
namespace {

Error invalid(const QString& why)
{
    return Error(QStringLiteral("messaging/invalid-credential"), why);
}

} // namespace

ServiceAccount ServiceAccount::fromJson(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw invalid(QStringLiteral("The service-account credential is not a JSON object."));
    const QJsonObject o = doc.object();
    // A missing or non-string type reads as an empty string and is refused as well.
    if (o.value(QLatin1String("type")).toString() != QLatin1String("service_account"))
        throw invalid(QStringLiteral("The credential is not a service-account key."));
    ServiceAccount account;
    // The project id and the key id may be missing and then stay empty without an error.
    account.projectId = o.value(QLatin1String("project_id")).toString();
    account.privateKeyId = o.value(QLatin1String("private_key_id")).toString();
    // The JSON parser has already turned each \n escape into the real line break that PEM needs.
    account.privateKeyPem = o.value(QLatin1String("private_key")).toString().toUtf8();
    account.clientEmail = o.value(QLatin1String("client_email")).toString();
    account.tokenUri = o.value(QLatin1String("token_uri")).toString();
    if (account.privateKeyPem.isEmpty())
        throw invalid(QStringLiteral("The service-account credential has no private key."));
    if (account.clientEmail.isEmpty())
        throw invalid(QStringLiteral("The service-account credential has no client e-mail."));
    if (account.tokenUri.isEmpty())
        throw invalid(QStringLiteral("The service-account credential has no token endpoint."));
    return account;
}

ServiceAccount ServiceAccount::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw invalid(QStringLiteral("The service-account credential file cannot be read: %1").arg(path));
    // An empty file fails in fromJson as not being a JSON object.
    return fromJson(file.readAll());
}

QString ServiceAccount::cacheKey() const
{
    // The line breaks keep the parts apart: "ab" with "c" and "a" with "bc" give different keys.
    // With the key id included, a replaced key does not get the old key's token.
    return clientEmail + QLatin1Char('\n') + privateKeyId + QLatin1Char('\n') + tokenUri;
}

} // namespace cloud::messaging
