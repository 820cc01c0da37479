#pragma once
// The signed assertion of the OAuth 2.0 service-account flow: a JSON Web
// Token signed with RS256 (RSA PKCS#1 v1.5 over SHA-256) by the account's
// private key.
#include "cloud/messaging/service_account.h"

#include <QStringList>

namespace cloud::messaging {

// Unpadded base64url, as JSON Web Tokens write their parts.
QByteArray base64Url(const QByteArray& data);

// The RS256 signature of `data` with the PEM private key (PKCS#8 or
// traditional RSA). Throws Error("messaging/invalid-key") for a key that
// cannot be read (an encrypted key is refused, never prompted for).
QByteArray signRs256(const QByteArray& data, const QByteArray& pemPrivateKey);

// The assertion "header.claims.signature" for the account: issuer the client
// e-mail, audience the token endpoint, the scopes joined by spaces, issued at
// `nowSeconds` and expiring an hour later.
QByteArray makeAssertion(const ServiceAccount& account, const QStringList& scopes, qint64 nowSeconds);

} // namespace cloud::messaging
