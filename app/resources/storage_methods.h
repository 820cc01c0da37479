#pragma once
// Uploads into the cloud file store of the default app, each answered with
// the object's download address. Callers create one for each use, in a
// statement of its own (not inside a co_await expression).
//
//   StorageMethods storage;
//   const QString url = co_await storage.uploadImageToStorage("posts", file, true);
#include "cloud/auth/auth.h"
#include "cloud/storage/storage.h"

#include <QCoro/QCoroTask>

#include <memory>

class StorageMethods {
public:
    // The authentication client and file store of the default cloud app.
    StorageMethods();
    StorageMethods(std::shared_ptr<cloud::Auth> auth, std::shared_ptr<cloud::Storage> storage);

    // Puts the local file at childName/<signed-in uid>, followed by "/" and a new
    // time-based UUID when isPost (without it, each upload replaces the user's
    // previous object). Failures, also nobody signed in, reach the caller.
    QCoro::Task<QString> uploadImageToStorage(QString childName, QString file, bool isPost) const;
    // The same with the picture's bytes (already compressed by the caller).
    QCoro::Task<QString> uploadImageBytesToStorage(QString childName, QByteArray picture, bool isPost) const;
    // The same at posts/<uid>/<new time-based UUID>.
    QCoro::Task<QString> uploadPDFToStorage(QString file) const;
    // Puts the bytes as they are at posts/<uid>/<unique time-based name>.jpg. A failure
    // (also nobody signed in) logs "Error uploading compressed image: <error>"
    // and gives the empty text.
    QCoro::Task<QString> uploadCompressedImageToStorage(QByteArray picture) const;

private:
    std::shared_ptr<cloud::Auth> m_auth;
    std::shared_ptr<cloud::Storage> m_storage;
};
