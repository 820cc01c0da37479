#include "cloud/messaging/jwt.h"

#include "cloud/core/error.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace cloud::messaging {
namespace {

constexpr qint64 kAssertionLifetimeSeconds = 3600;

Error invalidKey()
{
    ERR_clear_error();
    return Error(QStringLiteral("messaging/invalid-key"),
                 QStringLiteral("The service account's private key cannot be used for signing."));
}

// Refuses to ask for a pass phrase (OpenSSL would otherwise prompt on the terminal).
int noPassphrase(char*, int, int, void*) { return 0; }

} // namespace

QByteArray base64Url(const QByteArray& data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray signRs256(const QByteArray& data, const QByteArray& pemPrivateKey)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pemPrivateKey.constData(), int(pemPrivateKey.size())),
                                                  &BIO_free);
    if (!bio)
        throw invalidKey();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr), &EVP_PKEY_free);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        throw invalidKey();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, bytes, size_t(data.size())) != 1)
        throw invalidKey();
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
                       size_t(data.size()))
        != 1)
        throw invalidKey();
    signature.resize(qsizetype(length));
    return signature;
}

QByteArray makeAssertion(const ServiceAccount& account, const QStringList& scopes, qint64 nowSeconds)
{
    QJsonObject header{{QStringLiteral("alg"), QStringLiteral("RS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    if (!account.privateKeyId.isEmpty())
        header.insert(QStringLiteral("kid"), account.privateKeyId);
    const QJsonObject claims{
        {QStringLiteral("iss"), account.clientEmail},
        {QStringLiteral("scope"), scopes.join(QLatin1Char(' '))},
        {QStringLiteral("aud"), account.tokenUri},
        {QStringLiteral("iat"), nowSeconds},
        {QStringLiteral("exp"), nowSeconds + kAssertionLifetimeSeconds},
    };
    const QByteArray signingInput = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return signingInput + '.' + base64Url(signRs256(signingInput, account.privateKeyPem));
}

} // namespace cloud::messaging
