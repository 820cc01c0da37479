/*
 * Gives access to the users' documents in the default app's store and moves profile photos to the
 * CDN. The migration downloads the picture, writes it to a temporary file, uploads that under a
 * new name and only then changes the user's document, so a failed upload leaves the recorded
 * address as it was. The caller gets the new address only after that last write has succeeded.
 */
#include "services/user_service.h"

#include "cloud/app.h"
#include "cloud/storage/storage.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/local_files.h"

#include <QTemporaryFile>

#include <stdexcept>

namespace user_service {

cloud::DocumentReference user(const QString& uid)
{
    return cloud::firestore()->doc(QStringLiteral("users/") + uid);
}

cloud::DocumentReference userInUsers(const QString& uid)
{
    return cloud::firestore()->collection(QStringLiteral("users")).doc(uid);
}

// Firestore leaves documents without the ordering field out of the result, so a user with no
// `totalscore` is not listed. The country filter together with this ordering needs a composite
// index there.
cloud::Query leaders(bool frenchOnly)
{
    cloud::Query q = cloud::firestore()->collection(QStringLiteral("users"));
    if (frenchOnly)
        q = q.where(QStringLiteral("country"), QStringLiteral("=="), QStringLiteral("FR"));
    return q.orderBy(QStringLiteral("totalscore"), true).limit(10);
}

QCoro::Task<QString> migrateAndUpdatePhoto(QString uid, QString photoUrl)
{
    const QString base = cdnPublicBaseUrl();
    // The empty check matters because every text starts with an empty one: without a configured
    // CDN address, each photo would count as already moved.
    if (!base.isEmpty() && photoUrl.startsWith(base)) {
        velnor::logLine(QStringLiteral("Image is already on BunnyCDN. No migration needed for user ") + uid
                        + QStringLiteral("."));
        co_return photoUrl;
    }
    try {
        // Only the file store's own download addresses are copied: any other
        // address could name an object that must not become public.
        cloud::StorageReference ref;
        // Has its own handler because an address from elsewhere is an expected case, to be
        // returned quietly and not logged as a failed migration.
        try {
            ref = cloud::storage()->refFromURL(photoUrl);
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Photo address is not a stored file, kept as given for ") + uid);
            co_return photoUrl;
        }
        const QByteArray bytes = co_await ref.getData();
        if (bytes.isEmpty())
            throw std::runtime_error("Failed to download image from Firebase");
        std::unique_ptr<QTemporaryFile> temp = local_files::newPrivateTempFile(QStringLiteral(".jpg"));
        // A short write counts as a failure. The flush hands buffered bytes to the file now,
        // because the upload is given only the file's name.
        if (temp->write(bytes) != bytes.size() || !temp->flush())
            throw std::runtime_error("Cannot write the temporary picture");
        temp->close();
        const QString name = uniqueTimedFileName(QStringLiteral(".jpg"));
        const std::optional<QString> uploaded
            = co_await bunnyCDNStorageService().uploadFile(temp->fileName(), name, QStringLiteral("profilePhotos"));
        // QTemporaryFile deletes its file when destroyed, so it must live until the awaited upload
        // has ended; close alone keeps the file.
        temp.reset();
        if (!uploaded || uploaded->isEmpty())
            throw std::runtime_error("Failed to upload the image to BunnyCDN");
        const QString address = bunnyCDNStorageService().publicAddress(QStringLiteral("profilePhotos"), name);
        cloud::ValueMap change;
        change.insert(QStringLiteral("photoUrl"), address);
        co_await userInUsers(uid).update(change);
        velnor::logLine(QStringLiteral("Successfully updated user photo for ") + uid + QStringLiteral(": ") + address);
        co_return address;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error in migrateAndUpdatePhoto for ") + uid + QStringLiteral(": ")
                        + velnor::currentExceptionText());
    }
    co_return photoUrl;
}

} // namespace user_service
