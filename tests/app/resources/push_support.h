/*
 * Plays both ends of a push token exchange in one process. The private half of a key pair goes
 * into a service-account record for the code under test to sign with, and the public half stays
 * here to check what comes back. A posted form passes from the endpoint handler to the JWT reader
 * and on to the signature check, and its result decides between a numbered token and a 400. The
 * pair is a function-local static, so both ends agree without passing keys around.
 */
#pragma once
// Push test helpers: an RSA key made once per run, a service-account
// credential for it, and a loopback token endpoint that checks the signed
// assertion the way the real one does before it hands out a token.
#include "http_test_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace push_support {

struct TestKey {
    QByteArray privatePem; // PKCS#8
    QByteArray publicPem;
};

// The memory BIO lends a pointer into its own buffer, so the bytes are copied here and the BIO may
// be freed afterwards. The caller still owns the BIO.
inline QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, n);
}

inline const TestKey& testKey()
{
    static const TestKey key = [] {
        TestKey k;
        EVP_PKEY* pkey = EVP_RSA_gen(2048);
        BIO* priv = BIO_new(BIO_s_mem());
        BIO* pub = BIO_new(BIO_s_mem());
        // A null cipher writes the key unencrypted, so it can be read back without a pass phrase.
        PEM_write_bio_PrivateKey(priv, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_bio_PUBKEY(pub, pkey);
        k.privatePem = bioText(priv);
        k.publicPem = bioText(pub);
        BIO_free(priv);
        BIO_free(pub);
        EVP_PKEY_free(pkey);
        return k;
    }();
    return key;
}

inline bool verifyRs256(const QByteArray& data, const QByteArray& signature, const QByteArray& publicPem)
{
    BIO* bio = BIO_new_mem_buf(publicPem.constData(), int(publicPem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // OpenSSL reports a mismatch as 0 and some errors as negative numbers, so only an exact 1
    // counts as valid. An unreadable public key leaves key null and gives false; the free calls
    // below accept null.
    const bool ok = key && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

inline QByteArray credentialJson(const QString& tokenUri, const QString& projectId = QStringLiteral("velnor-test"))
{
    const QJsonObject o{
        {"type", "service_account"},
        {"project_id", projectId},
        {"private_key_id", "0123456789abcdef0123456789abcdef01234567"},
        {"private_key", QString::fromLatin1(testKey().privatePem)},
        {"client_email", "push@velnor-test.iam.example"},
        {"client_id", "1234567890"},
        {"auth_uri", "https://accounts.example/o/oauth2/auth"},
        {"token_uri", tokenUri},
        {"auth_provider_x509_cert_url", "https://certs.example/oauth2/v1/certs"},
        {"client_x509_cert_url", "https://certs.example/robot/v1/metadata/x509/push"},
        {"universe_domain", "example.com"},
    };
    return QJsonDocument(o).toJson();
}

// What the token endpoint saw in one assertion.
struct Assertion {
    bool signatureValid = false;
    QJsonObject header;
    QJsonObject claims;
};

// Header and claims are filled in even when the signature is bad. A text without exactly three
// dot-separated parts, such as "a.b", returns the defaults: empty objects and an invalid
// signature.
inline Assertion readAssertion(const QByteArray& jwt)
{
    Assertion a;
    const QList<QByteArray> parts = jwt.split('.');
    if (parts.size() != 3)
        return a;
    const auto decode = [](const QByteArray& part) {
        return QJsonDocument::fromJson(QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding)).object();
    };
    a.header = decode(parts[0]);
    a.claims = decode(parts[1]);
    // The signature covers the two encoded parts with their dot, not the decoded JSON, so the
    // original text is joined again.
    a.signatureValid = verifyRs256(parts[0] + '.' + parts[1],
                                   QByteArray::fromBase64(parts[2], QByteArray::Base64UrlEncoding), testKey().publicPem);
    return a;
}

// A token endpoint: hands out "access-token-<n>" for a well-signed assertion
// of the jwt-bearer grant, else 400 with an error object.
inline HttpTestServer::Reply tokenEndpoint(const HttpTestServer::Request& r, int& issued, qint64 expiresIn = 3599)
{
    const QUrlQuery form(QString::fromUtf8(r.body));
    const Assertion a = readAssertion(form.queryItemValue("assertion", QUrl::FullyDecoded).toLatin1());
    const bool good = r.method == "POST" && r.header("Content-Type") == "application/x-www-form-urlencoded"
        && form.queryItemValue("grant_type", QUrl::FullyDecoded) == "urn:ietf:params:oauth:grant-type:jwt-bearer"
        && a.signatureValid && a.header.value("alg") == "RS256";
    if (!good)
        return {400, R"({"error":"invalid_grant","error_description":"Invalid JWT Signature."})"};
    // Counts only granted tokens, so the first one is "access-token-1" and a refusal leaves the
    // number unchanged.
    ++issued;
    return {200, QStringLiteral(R"({"access_token":"access-token-%1","expires_in":%2,"token_type":"Bearer"})")
                     .arg(issued)
                     .arg(expiresIn)
                     .toUtf8()};
}

} // namespace push_support
