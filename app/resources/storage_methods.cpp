#include "resources/storage_methods.h"

#include "cloud/app.h"
#include "cloud/core/uuid.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"

namespace {

QString signedInUid(const std::shared_ptr<cloud::Auth>& auth)
{
    const auto user = auth->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user currently signed in."));
    return user->uid;
}

// Puts the file at folder/<uid>[/<new time-based UUID>] and gives its download address.
QCoro::Task<QString> putFileOfUser(std::shared_ptr<cloud::Auth> auth, std::shared_ptr<cloud::Storage> storage,
                                   QString folder, QString file, bool unique)
{
    QString path = folder + QLatin1Char('/') + signedInUid(auth);
    if (unique)
        path += QLatin1Char('/') + cloud::uuidV1();
    const cloud::StorageReference ref = storage->ref(path);
    co_await ref.putFile(file);
    const QString address = co_await ref.getDownloadURL();
    co_return address;
}

QCoro::Task<QString> putBytes(std::shared_ptr<cloud::Auth> auth, std::shared_ptr<cloud::Storage> storage,
                              QByteArray picture)
{
    try {
        const cloud::StorageReference ref = storage->ref(QStringLiteral("posts/") + signedInUid(auth) + QLatin1Char('/')
                                                         + uniqueTimedFileName(QStringLiteral(".jpg")));
        co_await ref.putData(picture);
        const QString address = co_await ref.getDownloadURL();
        co_return address;
    } catch (...) {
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
    return putFileOfUser(m_auth, m_storage, std::move(childName), std::move(file), isPost);
}

QCoro::Task<QString> StorageMethods::uploadPDFToStorage(QString file) const
{
    return putFileOfUser(m_auth, m_storage, QStringLiteral("posts"), std::move(file), true);
}

QCoro::Task<QString> StorageMethods::uploadCompressedImageToStorage(QByteArray picture) const
{
    return putBytes(m_auth, m_storage, std::move(picture));
}
