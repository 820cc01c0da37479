#pragma once
// A fresh local project as the default app for service tests, with a private
// temporary folder (TMPDIR) so that tests can see what is left behind in it,
// empty session values, and a capture of the log lines.
#include "temp_project.h"

#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "common/log.h"
#include "utils/session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        start();
        session().clear();
    }

    void TearDown() override
    {
        session().clear();
        if (m_previousTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmp);
    }

    // (Re)initialises the default app on this project with these settings.
    void start(cloud::Settings settings = {}) { app = project.makeDefaultApp(std::move(settings)); }

    // Creates an account (with a users document unless told otherwise) and signs it in.
    QString signIn(const QString& email, bool withDocument = true)
    {
        const auto cred = cloud::blockingWait(cloud::auth()->createUserWithEmailAndPassword(email, "secret1"));
        if (withDocument)
            setDoc("users/" + cred.user.uid, {{"uid", cred.user.uid}, {"followers", cloud::ValueList{}},
                                              {"following", cloud::ValueList{}}});
        return cred.user.uid;
    }

    void setDoc(const QString& path, cloud::ValueMap data)
    {
        cloud::blockingWait(cloud::firestore()->doc(path).set(std::move(data)));
    }
    std::optional<cloud::ValueMap> doc(const QString& path)
    {
        const auto snap = cloud::blockingWait(cloud::firestore()->doc(path).get());
        if (!snap.exists())
            return std::nullopt;
        return snap.data();
    }

    QString scratchFile(const QString& name, const QByteArray& content)
    {
        QFile f(scratch.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }

    // The files left in the temporary folder, at any depth (the program's
    // private folder for temporary files may stay, empty, until it ends).
    QStringList tmpEntries() const
    {
        QStringList files;
        QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    testing_support::TempProject project;
    QTemporaryDir scratch;
    QTemporaryDir tmp;
    std::shared_ptr<cloud::App> app;
    velnor::LogCapture log;

private:
    QByteArray m_previousTmp;
};
