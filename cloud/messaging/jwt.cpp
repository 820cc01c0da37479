/*
 * Builds and signs the JSON Web Token that a service account trades for an access token.
 * makeAssertion encodes the header and the claims, has signRs256 sign the joined text and appends
 * the signature. signRs256 reaches OpenSSL through a table of function pointers that jwtCrypto
 * fills at the first call. Failures with the key or the signature leave through invalidKey, which
 * also empties OpenSSL's error queue.
 */
#include "cloud/messaging/jwt.h"

#include "cloud/core/error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace cloud::messaging {
namespace {

// An assertion issued at second 1000 expires at 4600.
constexpr qint64 kAssertionLifetimeSeconds = 3600;

// OpenSSL's crypto library, loaded at the first signature: only sending push
// messages signs, so the program does not load it when it starts.
struct JwtCrypto {
    // decltype takes each pointer's type from the OpenSSL headers without linking to the function
    // itself.
    decltype(&::BIO_new_mem_buf) BIO_new_mem_buf = nullptr;
    decltype(&::BIO_free) BIO_free = nullptr;
    decltype(&::PEM_read_bio_PrivateKey) PEM_read_bio_PrivateKey = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    decltype(&::EVP_PKEY_get_base_id) EVP_PKEY_get_base_id = nullptr;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_DigestSignInit) EVP_DigestSignInit = nullptr;
    decltype(&::EVP_DigestSign) EVP_DigestSign = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
};

// F is deduced from the table's member, so the untyped address gets that member's signature. The
// false result stops the && chain at the first missing symbol.
template <typename F>
bool resolveJwtSymbol(QLibrary& library, F& function, const char* name)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

// The library's functions, or nullptr when it cannot be loaded. Loaded once;
// the library stays for the rest of the process.
const JwtCrypto* jwtCrypto()
{
    // A static local is initialized once, even with several threads calling. A failed load is
    // remembered as well and not tried again.
    static const std::unique_ptr<JwtCrypto> loaded = []() -> std::unique_ptr<JwtCrypto> {
        // Asks for major version 3 of libcrypto, which has EVP_PKEY_get_base_id under that name.
        // QLibrary does not unload when it is destroyed, so the pointers stay valid after this
        // scope.
        QLibrary library(QStringLiteral("crypto"), 3);
        if (!library.load())
            return nullptr;
        auto c = std::make_unique<JwtCrypto>();
        const bool ok = resolveJwtSymbol(library, c->BIO_new_mem_buf, "BIO_new_mem_buf")
            && resolveJwtSymbol(library, c->BIO_free, "BIO_free")
            && resolveJwtSymbol(library, c->PEM_read_bio_PrivateKey, "PEM_read_bio_PrivateKey")
            && resolveJwtSymbol(library, c->EVP_PKEY_free, "EVP_PKEY_free")
            && resolveJwtSymbol(library, c->EVP_PKEY_get_base_id, "EVP_PKEY_get_base_id")
            && resolveJwtSymbol(library, c->EVP_MD_CTX_new, "EVP_MD_CTX_new")
            && resolveJwtSymbol(library, c->EVP_MD_CTX_free, "EVP_MD_CTX_free")
            && resolveJwtSymbol(library, c->EVP_DigestSignInit, "EVP_DigestSignInit")
            && resolveJwtSymbol(library, c->EVP_DigestSign, "EVP_DigestSign")
            && resolveJwtSymbol(library, c->EVP_sha256, "EVP_sha256")
            && resolveJwtSymbol(library, c->ERR_clear_error, "ERR_clear_error");
        // The table is handed out complete or not at all, so callers need not test single
        // pointers.
        return ok ? std::move(c) : nullptr;
    }();
    return loaded.get();
}

Error invalidKey(const JwtCrypto& crypto)
{
    // OpenSSL queues errors per thread; entries left behind could be taken for the failure of a
    // later, unrelated call.
    crypto.ERR_clear_error();
    return Error(QStringLiteral("messaging/invalid-key"),
                 QStringLiteral("The service account's private key cannot be used for signing."));
}

// Refuses to ask for a pass phrase (OpenSSL would otherwise prompt on the terminal).
int noPassphrase(char*, int, int, void*) { return 0; }

} // namespace

QByteArray base64Url(const QByteArray& data)
{
    // The bytes FB FF are "+/8=" in plain base64 and "-_8" here, which needs no escaping in a URL
    // or a form.
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray signRs256(const QByteArray& data, const QByteArray& pemPrivateKey)
{
    const JwtCrypto* crypto = jwtCrypto();
    if (!crypto)
        throw Error(QStringLiteral("messaging/no-crypto"),
                    QStringLiteral("The crypto library (libcrypto) cannot be loaded for signing."));
    const JwtCrypto& c = *crypto;
    // The BIO reads the caller's buffer without copying it, so pemPrivateKey must stay unchanged
    // until the key is read. The OpenSSL objects are held in unique_ptr so that the throws below
    // free them.
    std::unique_ptr<BIO, decltype(c.BIO_free)> bio(
        c.BIO_new_mem_buf(pemPrivateKey.constData(), int(pemPrivateKey.size())), c.BIO_free);
    if (!bio)
        throw invalidKey(c);
    std::unique_ptr<EVP_PKEY, decltype(c.EVP_PKEY_free)> key(
        c.PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr), c.EVP_PKEY_free);
    // A readable key of another type, such as an elliptic-curve one, is refused too, because the
    // token's header promises RS256.
    if (!key || c.EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        throw invalidKey(c);
    std::unique_ptr<EVP_MD_CTX, decltype(c.EVP_MD_CTX_free)> ctx(c.EVP_MD_CTX_new(), c.EVP_MD_CTX_free);
    size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    // The call with a null buffer only asks for the largest signature size, 256 bytes for a
    // 2048-bit key.
    if (!ctx || c.EVP_DigestSignInit(ctx.get(), nullptr, c.EVP_sha256(), nullptr, key.get()) != 1
        || c.EVP_DigestSign(ctx.get(), nullptr, &length, bytes, size_t(data.size())) != 1)
        throw invalidKey(c);
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    // length goes in as the room available and comes back as the bytes written, so the array is
    // cut to it afterwards.
    if (c.EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
                         size_t(data.size()))
        != 1)
        throw invalidKey(c);
    signature.resize(qsizetype(length));
    return signature;
}

QByteArray makeAssertion(const ServiceAccount& account, const QStringList& scopes, qint64 nowSeconds)
{
    QJsonObject header{{QStringLiteral("alg"), QStringLiteral("RS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // Without a key id the field is left out, not sent empty.
    if (!account.privateKeyId.isEmpty())
        header.insert(QStringLiteral("kid"), account.privateKeyId);
    const QJsonObject claims{
        {QStringLiteral("iss"), account.clientEmail},
        {QStringLiteral("scope"), scopes.join(QLatin1Char(' '))},
        {QStringLiteral("aud"), account.tokenUri},
        {QStringLiteral("iat"), nowSeconds},
        {QStringLiteral("exp"), nowSeconds + kAssertionLifetimeSeconds},
    };
    // The signature covers these exact encoded bytes, so the same variable is signed and sent;
    // serializing the JSON again could give a different text.
    const QByteArray signingInput = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return signingInput + '.' + base64Url(signRs256(signingInput, account.privateKeyPem));
}

} // namespace cloud::messaging
