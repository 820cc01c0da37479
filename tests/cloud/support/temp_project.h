#pragma once
// A fresh local project in a temporary folder for one test, with helpers to
// open its clients, make it the default app, and load JSON fixtures through
// the back-office importer.
#include "cloud/app.h"
#include "cloud/auth/local/local_auth.h"
#include "cloud/firestore/local/local_firestore.h"
#include "cloud/storage/local/local_storage.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testing_support {

class TempProject {
public:
    TempProject();
    ~TempProject();

    QString dir() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // A new client of this project (several may be open at once).
    std::shared_ptr<cloud::local::LocalFirestore> openStore() const;
    std::shared_ptr<cloud::local::LocalAuth> openAuth(const QString& session = QStringLiteral("default")) const;
    std::shared_ptr<cloud::local::LocalStorage> openStorage() const;

    // Makes this project the default app (cloud::firestore(), cloud::auth(), ...).
    std::shared_ptr<cloud::App> makeDefaultApp(cloud::Settings settings = {}) const;

    // Loads a typed JSON fixture (see tools/backoffice/project_io.h).
    void load(const QByteArray& json) const;

private:
    QTemporaryDir m_dir;
};

// Processes events until the condition holds or the deadline passes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

} // namespace testing_support
