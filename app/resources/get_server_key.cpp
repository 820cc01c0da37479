/*
 * Turns the configured credential file into an access token: the path is resolved from the
 * settings, the account is read from that file, and the shared token source exchanges the account
 * for a token.
 */
#include "resources/get_server_key.h"

#include "cloud/app.h"
#include "cloud/messaging/access_token.h"

#include <QDir>
#include <QFileInfo>

namespace {

QCoro::Task<QString> serverKeyToken()
{
    const cloud::messaging::ServiceAccount account = loadPushServiceAccount();
    const QString token = co_await cloud::messaging::TokenSource::shared().accessToken(account);
    co_return token;
}

} // namespace

QString pushCredentialFile()
{
    const cloud::Settings settings = cloud::settings();
    const QString file = settings.pushServiceAccountFile;
    // Without a settings file there is no folder to resolve against, so a relative path is then
    // returned unchanged.
    if (file.isEmpty() || !QDir::isRelativePath(file) || settings.sourceFile.isEmpty())
        return file;
    // With the settings in /etc/app/a.conf, keys/push.json becomes /etc/app/keys/push.json.
    return QFileInfo(settings.sourceFile).absoluteDir().filePath(file);
}

bool pushConfigured() { return !pushCredentialFile().isEmpty(); }

cloud::messaging::ServiceAccount loadPushServiceAccount()
{
    const QString file = pushCredentialFile();
    if (file.isEmpty())
        throw cloud::Error(QStringLiteral("messaging/no-credential"),
                           QStringLiteral("No service-account credential is configured ([push] serviceAccountFile)."));
    return cloud::messaging::ServiceAccount::fromFile(file);
}

QCoro::Task<QString> GetServerKey::getServerKeyToken() const { return serverKeyToken(); }
