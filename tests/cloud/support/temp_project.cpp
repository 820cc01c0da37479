/*
 * Opens clients on one temporary project folder and ties the process-wide default app to it. Since
 * all clients are given the same folder, what one stores is there for the others to read.
 */
#include "temp_project.h"

#include "tools/backoffice/project_io.h"

#include "cloud/core/wait.h"
#include <QTest>

namespace testing_support {

TempProject::TempProject() = default;

TempProject::~TempProject()
{
    // The default app is reset only while it still points at this folder, so one made for another
    // project is left alone. Its existence is checked first because the folder is read from it.
    if (cloud::hasDefaultApp() && cloud::defaultApp()->settings().projectDir == dir())
        cloud::resetDefaultApp();
}

std::shared_ptr<cloud::local::LocalFirestore> TempProject::openStore() const
{
    return cloud::local::LocalFirestore::open(dir());
}

std::shared_ptr<cloud::local::LocalAuth> TempProject::openAuth(const QString& session) const
{
    return std::make_shared<cloud::local::LocalAuth>(dir(), session);
}

std::shared_ptr<cloud::local::LocalStorage> TempProject::openStorage() const
{
    return cloud::local::LocalStorage::open(dir());
}

std::shared_ptr<cloud::App> TempProject::makeDefaultApp(cloud::Settings settings) const
{
    // The backend and folder given by the caller are overwritten; the other settings pass through
    // unchanged.
    settings.backend = QStringLiteral("local");
    settings.projectDir = dir();
    return cloud::blockingWait(cloud::initializeApp(settings));
}

void TempProject::load(const QByteArray& json) const { backoffice::importProject(dir(), json); }

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace testing_support
