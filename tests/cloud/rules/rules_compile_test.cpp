// Both rules files compile without a warning. The file service here is a fake
// that applies no rules, so for storage.rules this is the check there is: the
// document-store emulator's compiler reads the rules language of both
// services, and a project of its own takes the file without touching the
// program's project.
#include "rules_fixture.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace rules_test;

namespace {

class RulesFiles : public RulesTest {};

// The emulator's answer to loading `path` into `project`: the HTTP status and its body.
std::pair<int, QJsonObject> load(const QString& host, const QString& project, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {0, {}};
    const QJsonObject one{{"name", QFileInfo(path).fileName()}, {"content", QString::fromUtf8(file.readAll())}};
    const QJsonObject body{{"rules", QJsonObject{{"files", QJsonArray{one}}}}};
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/emulator/v1/projects/%2:securityRules").arg(host, project)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.put(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return {status, answer};
}

} // namespace

TEST_F(RulesFiles, CompileWithoutIssues)
{
    for (const QString& path : {velnor::test::besideProgram(FIRESTORE_RULES), velnor::test::besideProgram(STORAGE_RULES)}) {
        SCOPED_TRACE(path.toStdString());
        const auto [status, answer] = load(settings.cloud.firestoreEmulatorHost, "demo-rules-check-" + tag, path);
        EXPECT_EQ(status, 200) << QJsonDocument(answer).toJson().toStdString();
        EXPECT_TRUE(answer.value("issues").toArray().isEmpty()) << QJsonDocument(answer).toJson().toStdString();
    }
}
