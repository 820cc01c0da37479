/*
 * Uploads files or bytes to the cloud file store under the signed-in user's uid and answers with
 * the download address. The public methods only choose folder, content and naming, then return the
 * task of one of two helper coroutines. putOfUser() lets failures through to the caller, while
 * putBytes() logs them and gives an empty text.
 */
#include "resources/storage_methods.h"

#include "cloud/app.h"
#include "cloud/core/uuid.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"

#include <variant>

namespace {

// Called from inside the coroutines, so the error for a signed-out user surfaces when the task is
// awaited.
QString signedInUid(const std::shared_ptr<cloud::Auth>& auth)
{
    const auto user = auth->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user currently signed in."));
    return user->uid;
}

// Puts a local file (its path) or bytes at folder/<uid>[/<new time-based UUID>]
// and gives the download address.
QCoro::Task<QString> putOfUser(std::shared_ptr<cloud::Auth> auth, std::shared_ptr<cloud::Storage> storage,
                               QString folder, std::variant<QString, QByteArray> content, bool unique)
{
    // With folder "posts" and uid "u1" the object is "posts/u1", or "posts/u1/<uuid>" when unique
    // is set.
    QString path = folder + QLatin1Char('/') + signedInUid(auth);
    if (unique)
        path += QLatin1Char('/') + cloud::uuidV1();
    const cloud::StorageReference ref = storage->ref(path);
    // The variant's type decides the upload: a QString is a local path to read from, a QByteArray
    // is the content itself.
    if (const QString* file = std::get_if<QString>(&content))
        co_await ref.putFile(*file);
    else
        co_await ref.putData(std::get<QByteArray>(content));
    // Asked only after the upload has finished, since the address belongs to the stored object.
    const QString address = co_await ref.getDownloadURL();
    co_return address;
}

QCoro::Task<QString> putBytes(std::shared_ptr<cloud::Auth> auth, std::shared_ptr<cloud::Storage> storage,
                              QByteArray picture)
{
    try {
        // Built inside the try block so that a missing sign-in is also logged and answered with
        // the empty text.
        const cloud::StorageReference ref = storage->ref(QStringLiteral("posts/") + signedInUid(auth) + QLatin1Char('/')
                                                         + uniqueTimedFileName(QStringLiteral(".jpg")));
        co_await ref.putData(picture);
        const QString address = co_await ref.getDownloadURL();
        co_return address;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error uploading compressed image: ") + velnor::currentExceptionText());
    }
    co_return QString();
}

} // namespace

StorageMethods::StorageMethods() : StorageMethods(cloud::auth(), cloud::storage()) {}

StorageMethods::StorageMethods(std::shared_ptr<cloud::Auth> auth, std::shared_ptr<cloud::Storage> storage)
    : m_auth(std::move(auth)), m_storage(std::move(storage))
{
}

QCoro::Task<QString> StorageMethods::uploadImageToStorage(QString childName, QString file, bool isPost) const
{
    // Hands the coroutine its own copies of both shared pointers, so the upload does not depend on
    // this object staying alive. The same holds for the other upload methods.
    return putOfUser(m_auth, m_storage, std::move(childName), std::move(file), isPost);
}

QCoro::Task<QString> StorageMethods::uploadImageBytesToStorage(QString childName, QByteArray picture,
                                                               bool isPost) const
{
    return putOfUser(m_auth, m_storage, std::move(childName), std::move(picture), isPost);
}

QCoro::Task<QString> StorageMethods::uploadPDFToStorage(QString file) const
{
    // Always unique, so a new PDF does not replace an earlier one. The object name carries no file
    // extension.
    return putOfUser(m_auth, m_storage, QStringLiteral("posts"), std::move(file), true);
}

QCoro::Task<QString> StorageMethods::uploadCompressedImageToStorage(QByteArray picture) const
{
    return putBytes(m_auth, m_storage, std::move(picture));
}
