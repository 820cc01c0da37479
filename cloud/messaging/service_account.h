#pragma once
// A service-account credential of the cloud project: the JSON key record the
// cloud provider issues ("type": "service_account", "project_id",
// "private_key_id", "private_key" as a PKCS#8 PEM block, "client_email",
// "token_uri", ...). It is read from the file the settings name at the time it
// is needed, and nothing of it is ever written to the log.
#include <QByteArray>
#include <QString>

namespace cloud::messaging {

struct ServiceAccount {
    QString projectId;
    QString privateKeyId;
    QByteArray privateKeyPem;
    QString clientEmail;
    QString tokenUri;

    // Throws Error("messaging/invalid-credential") when the record is not a
    // service-account key with a private key, a client e-mail and a token endpoint.
    static ServiceAccount fromJson(const QByteArray& json);
    // Also throws Error("messaging/invalid-credential") when the file cannot be read.
    static ServiceAccount fromFile(const QString& path);

    // Identifies the account for the token cache (no secret in it).
    QString cacheKey() const;
};

} // namespace cloud::messaging
