/*
 * Maps object paths to addresses below the bucket and back, and carries out uploads, downloads and
 * removals as REST requests. All requests go through call(), which attaches the authorizer and
 * turns missing answers and non-2xx statuses into storage errors, so the code after it sees
 * successful answers only. An upload takes two requests: the first announces the object and is
 * answered with an address, the second sends the bytes there. downloadUrl and getData read the
 * metadata first, for the token and the size.
 */
#include "cloud/storage/rest/rest_storage.h"

#include "cloud/core/value_json.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace cloud::rest {
namespace {

Error storageError(const char* code, const QString& message)
{
    return Error(QStringLiteral("storage/") + QLatin1String(code), message);
}

Error notFound() { return storageError("object-not-found", QStringLiteral("No object exists at the desired reference.")); }

Error retryLimit()
{
    return storageError("retry-limit-exceeded", QStringLiteral("Max retry time for operation exceeded, please try again."));
}

Error invalidUrl(const QString& url)
{
    Q_UNUSED(url); // a download address carries its token: it is not repeated in a failure
    return storageError("invalid-url", QStringLiteral("Invalid URL. It is not a download address of this storage."));
}

// Slashes are encoded too, so a whole object path forms one segment: "a/b c.png" becomes
// "a%2Fb%20c.png".
QString encoded(const QString& path) { return QString::fromLatin1(QUrl::toPercentEncoding(path)); }

// The origin (scheme, host, port) of an address.
QString originOf(const QUrl& u) { return u.scheme() + QStringLiteral("://") + u.authority(QUrl::FullyEncoded); }

json::Node parseStorageAnswer(const QByteArray& body)
{
    try {
        return json::parse(body);
    } catch (const json::Error&) {
        return {};
    }
}

} // namespace

std::shared_ptr<RestStorage> RestStorage::create(std::shared_ptr<RestClient> client,
                                                 std::shared_ptr<Authorizer> authorizer, StorageOptions options)
{
    return std::shared_ptr<RestStorage>(new RestStorage(std::move(client), std::move(authorizer), std::move(options)));
}

RestStorage::RestStorage(std::shared_ptr<RestClient> client, std::shared_ptr<Authorizer> authorizer,
                         StorageOptions options)
    : m_client(std::move(client)), m_authorizer(std::move(authorizer)), m_options(std::move(options))
{
}

QString RestStorage::normalizePath(const QString& path) const
{
    QStringList segments;
    for (const QString& s : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // '#' and '?' would start the fragment and the query of an address and are refused, while
        // ':' is allowed here, unlike in the local storage.
        if (s == QLatin1String(".") || s == QLatin1String("..") || s.contains(QLatin1Char('\\'))
            || s.contains(QChar(0)) || s.contains(QLatin1Char('#')) || s.contains(QLatin1Char('?')))
            throw storageError("invalid-path", QStringLiteral("Invalid object path '%1'.").arg(path));
        segments << s;
    }
    return segments.join(QLatin1Char('/'));
}

QString RestStorage::objectUrl(const QString& path) const
{
    return m_options.base + QStringLiteral("/b/") + encoded(m_options.bucket) + QStringLiteral("/o/") + encoded(path);
}

QString RestStorage::pathFromUrl(const QString& url) const
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        throw invalidUrl(url);
    if (u.scheme() == QLatin1String("gs")) {
        if (u.host() != m_options.bucket.toLower() && u.authority() != m_options.bucket)
            throw invalidUrl(url);
        const QString path = u.path(QUrl::FullyDecoded).mid(1);
        if (path.isEmpty())
            throw invalidUrl(url);
        return normalizePath(path);
    }
    // <base>/b/<bucket>/o/<encoded path>[?alt=media&token=...]
    const QUrl base(m_options.base);
    const QString prefix = base.path() + QStringLiteral("/b/") + m_options.bucket + QStringLiteral("/o/");
    const QString rawPath = u.path(QUrl::FullyEncoded);
    // Passing the prefix through a QUrl with a placeholder host gives it the same encoding as
    // rawPath, so the two can be compared as text.
    const QString encodedPrefix = QString::fromLatin1(QUrl(QStringLiteral("http://h") + prefix).path(QUrl::FullyEncoded).toLatin1());
    // Comparing the origin keeps out the same path on another host, and equal sizes mean that no
    // object is named.
    if (originOf(u) != originOf(base) || !rawPath.startsWith(encodedPrefix) || rawPath.size() == encodedPrefix.size())
        throw invalidUrl(url);
    // Decoding waits until the prefix is cut off: "a%2Fb.png" becomes "a/b.png" and is then
    // checked like any other path. A query with a token is not part of path() and is ignored.
    return normalizePath(QUrl::fromPercentEncoding(rawPath.mid(encodedPrefix.size()).toLatin1()));
}

QCoro::Task<velnor::http::Response> RestStorage::call(velnor::http::Request request, QString path)
{
    Call c;
    c.request = std::move(request);
    c.authorizer = m_authorizer;
    // A local owner keeps the client alive during the request; after the await nothing here
    // touches the storage object, so call() needs no hold on it.
    auto client = m_client;
    velnor::http::Response answer;
    // NoAnswer alone is translated; a cancelled request's HttpError passes through to the caller
    // unchanged.
    try {
        answer = co_await client->send(c);
    } catch (const NoAnswer&) {
        throw retryLimit();
    }
    switch (answer.status) {
    case 401:
        throw storageError("unauthenticated", QStringLiteral("User is not authenticated, please authenticate using "
                                                             "Firebase Authentication and try again."));
    case 403:
        throw storageError("unauthorized", QStringLiteral("User does not have permission to access '%1'.").arg(path));
    case 404: throw notFound();
    case 429:
    case 503:
    case 504: throw retryLimit();
    default: break;
    }
    if (answer.status < 200 || answer.status >= 300)
        throw storageError("unknown", QStringLiteral("An unknown error occurred (%1).").arg(answer.status));
    co_return answer;
}

QCoro::Task<TaskSnapshot> RestStorage::upload(QString path, QString localFile, QByteArray data,
                                              ProgressCallback onProgress)
{
    auto self = shared_from_this();
    if (path.isEmpty())
        throw storageError("invalid-path", QStringLiteral("An object needs a path."));
    qint64 total = data.size();
    if (!localFile.isEmpty()) {
        const QFileInfo info(localFile);
        if (!info.isFile() || !info.isReadable())
            throw storageError("unknown", QStringLiteral("The file to upload cannot be read: %1").arg(localFile));
        total = info.size();
    }
    // The type follows from the object path's extension alone, so neither the local file's name
    // nor its content matters: "a/b.png" gives image/png, an unknown extension
    // application/octet-stream.
    const QString contentType =
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();

    // Start: the metadata, answered by the address the bytes go to.
    velnor::http::Request start;
    start.method = "POST";
    QUrl startUrl(m_options.base + QStringLiteral("/b/") + encoded(m_options.bucket) + QStringLiteral("/o"));
    // Encoding keeps characters such as '&' from splitting the query: "a&b.txt" is sent as
    // name=a%26b.txt.
    startUrl.setQuery(QStringLiteral("name=") + encoded(path), QUrl::StrictMode);
    start.url = startUrl;
    start.headers = {{"Content-Type", "application/json"},
                     {"X-Goog-Upload-Protocol", "resumable"},
                     {"X-Goog-Upload-Command", "start"},
                     {"X-Goog-Upload-Header-Content-Length", QByteArray::number(total)},
                     {"X-Goog-Upload-Header-Content-Type", contentType.toUtf8()}};
    QByteArray meta = "{\"name\":";
    json::writeString(path, meta);
    meta += ",\"contentType\":";
    json::writeString(contentType, meta);
    meta += '}';
    start.body = meta;
    const velnor::http::Response started = co_await call(start, path);
    const QUrl uploadUrl(QString::fromUtf8(started.header("X-Goog-Upload-URL")), QUrl::StrictMode);
    // The token goes only to this service: an upload address elsewhere is refused.
    if (!uploadUrl.isValid() || originOf(uploadUrl) != originOf(QUrl(m_options.base)))
        throw storageError("unknown", QStringLiteral("The file service gave an unusable upload address."));

    velnor::http::Request put;
    put.method = "POST";
    put.url = uploadUrl;
    // Offset 0 together with "upload, finalize" sends all bytes in one request and closes the
    // upload with it.
    put.headers = {{"X-Goog-Upload-Command", "upload, finalize"}, {"X-Goog-Upload-Offset", "0"},
                   {"Content-Type", contentType.toUtf8()}};
    // putFile leaves data empty and putData leaves localFile empty, so at most one of the two
    // carries content.
    put.body = data;
    put.bodyFile = localFile;
    put.onUploadProgress = onProgress;
    co_await call(put, path);
    // With no bytes to send, the callback is given a report of 0 of 0 here, as the local storage
    // does for an empty object.
    if (onProgress && total == 0)
        onProgress(0, 0);
    co_return TaskSnapshot{total, total};
}

QCoro::Task<TaskSnapshot> RestStorage::putFile(QString path, QString localFile, ProgressCallback onProgress)
{
    return upload(std::move(path), std::move(localFile), {}, std::move(onProgress));
}

QCoro::Task<TaskSnapshot> RestStorage::putData(QString path, QByteArray data, ProgressCallback onProgress)
{
    return upload(std::move(path), {}, std::move(data), std::move(onProgress));
}

QCoro::Task<QByteArray> RestStorage::metadata(QString path)
{
    if (path.isEmpty())
        throw notFound();
    velnor::http::Request get;
    // Without alt=media the object address answers with the JSON metadata rather than with the
    // bytes.
    get.url = QUrl(objectUrl(path));
    const velnor::http::Response answer = co_await call(get, path);
    co_return answer.body;
}

QCoro::Task<QString> RestStorage::downloadUrl(QString path)
{
    auto self = shared_from_this();
    const QByteArray body = co_await metadata(path);
    const json::Node root = parseStorageAnswer(body);
    const json::Node* tokens = root.member(QStringLiteral("downloadTokens"));
    // downloadTokens can hold several tokens separated by commas; the first is used, so "t1,t2"
    // gives "t1".
    const QString token = tokens && tokens->kind == json::Node::Kind::Text ? tokens->text.section(QLatin1Char(','), 0, 0)
                                                                           : QString();
    if (token.isEmpty())
        throw storageError("no-download-url", QStringLiteral("The object at '%1' has no download address.").arg(path));
    // The token takes the place of a signed-in account, so whoever has this address can read the
    // object.
    co_return objectUrl(path) + QStringLiteral("?alt=media&token=") + encoded(token);
}

QCoro::Task<QByteArray> RestStorage::getData(QString path, qint64 maxSize)
{
    auto self = shared_from_this();
    const json::Node root = parseStorageAnswer(co_await metadata(path));
    const json::Node* size = root.member(QStringLiteral("size"));
    // The size may come as text, "2048", or as a number. Without one, -1 stands in, which passes
    // the check below for a maxSize of 0 or more and leaves the decision to the downloaded body.
    const qint64 declared = size ? (size->kind == json::Node::Kind::Text ? size->text.toLongLong() : size->integer) : -1;
    auto tooLarge = [maxSize] {
        return storageError("download-size-exceeded",
                            QStringLiteral("The object is larger than the maximum allowed size of %1 bytes.").arg(maxSize));
    };
    if (declared > maxSize)
        throw tooLarge();
    velnor::http::Request get;
    get.url = QUrl(objectUrl(path) + QStringLiteral("?alt=media"));
    const velnor::http::Response answer = co_await call(get, path);
    // Checked again on the bytes received, because the object can be replaced between the two
    // requests.
    if (answer.body.size() > maxSize)
        throw tooLarge();
    co_return answer.body;
}

QCoro::Task<> RestStorage::remove(QString path)
{
    auto self = shared_from_this();
    if (path.isEmpty())
        throw notFound();
    velnor::http::Request del;
    del.method = "DELETE";
    del.url = QUrl(objectUrl(path));
    // The answer's content is not needed: call() has thrown unless the status was 2xx.
    co_await call(del, path);
}

} // namespace cloud::rest
