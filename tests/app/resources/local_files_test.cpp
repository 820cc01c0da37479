/*
 * Checks two sides of local_files: temporary files that only their owner can reach, and the
 * reading of a picked file up to a size cap. The first test follows a temporary file from its
 * folder through its permissions to its removal, and the second runs a table of sizes around the
 * cap and compares bytes or error codes.
 */
#include "resources/local_files.h"

#include "common/error.h"
#include "services_fixture.h"

#include <QFileInfo>

class LocalFilesTest : public ServicesTest {};

TEST_F(LocalFilesTest, TemporaryFilesAreNewAndOwnerOnlyInAFolderOfTheRunsOwn)
{
    const QString folder = local_files::privateTempFolder();
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.absolutePath(), QFileInfo(tmp.path()).absoluteFilePath()) << "inside the temporary folder";
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions()) << "nobody else may look in";
    // A second call returns the same folder instead of making another one.
    EXPECT_EQ(local_files::privateTempFolder(), folder);

    QString firstName;
    {
        const auto first = local_files::newPrivateTempFile(QStringLiteral(".jpg"));
        const auto second = local_files::newPrivateTempFile(QStringLiteral(".jpg"));
        // The name is kept outside the scope so that it can be looked up after both file objects
        // are gone.
        firstName = first->fileName();
        EXPECT_NE(firstName, second->fileName());
        EXPECT_TRUE(firstName.endsWith(QStringLiteral(".jpg")));
        EXPECT_EQ(QFileInfo(firstName).absolutePath(), folder);
        EXPECT_EQ(QFileInfo(firstName).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_TRUE(first->isOpen());
        EXPECT_EQ(first->size(), 0);
    }
    EXPECT_FALSE(QFile::exists(firstName)) << "removed with its object";
    EXPECT_TRUE(tmpEntries().isEmpty());
}

TEST_F(LocalFilesTest, PickedFilesAreReadUpToTheirCap)
{
    struct Case {
        const char* name;
        qint64 size; // -1: no such file
        qint64 cap;
        const char* code; // empty when the bytes come back
    };
    const Case cases[] = {
        {"empty", 0, 10, ""},
        {"under the cap", 9, 10, ""},
        {"exactly the cap", 10, 10, ""},
        {"one byte over", 11, 10, "file/too-large"},
        {"missing", -1, 10, "file/unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name) + QStringLiteral(".bin");
        const QByteArray content(c.size < 0 ? 0 : c.size, 'x');
        // The missing case only builds a path and writes nothing there, so the read has no file to
        // open.
        const QString path = c.size >= 0 ? scratchFile(name, content) : scratch.filePath(name);
        try {
            const QByteArray read = cloud::blockingWait(local_files::readPickedFile(path, c.cap));
            // Reached only when the read succeeded, so a case that should have failed is caught
            // here by its non-empty code.
            EXPECT_STREQ(c.code, "");
            EXPECT_EQ(read, content);
        } catch (const velnor::Error& e) {
            EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
            EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.text().toStdString();
        }
    }
}
