/*
 * Checks the import and export of whole projects as JSON, first through the library calls and then
 * through the command line tool. An import writes documents, files and accounts into a project
 * folder, and the tests read them back through the store, storage and auth clients opened on that
 * folder. A file is taken whole or not at all, so after a refusal the tests look for traces of its
 * valid entries. Exporting an imported project and importing the result must give the same
 * documents and the same bytes again.
 */
#include "temp_project.h"

#include "tools/backoffice/project_io.h"

#include "cloud/core/wait.h"
#include <QProcess>
#include <gtest/gtest.h>
#include "test_paths.h"

using cloud::Value;
using testing_support::TempProject;

namespace {

// Holds one of each kind of value the round trip has to keep apart, including an integer next to a
// real, the "$" wrappers for kinds JSON lacks, text outside ASCII, and a document below another
// document.
const QByteArray kFixture = R"({
  "documents": {
    "users/u1": {
      "credit": 0,
      "rating": 40.0,
      "token": null,
      "expiry": {"$timestamp": "9999-12-31T23:59:59.999999999Z"},
      "followers": ["u2", "u3"],
      "avatar": {"$bytes": "AAEC"},
      "best": {"$ref": "posts/p1"},
      "nested": {"a": {"b": 1.5}},
      "name": "أمينة"
    },
    "posts/p1": {"country": "DZ", "seen": 3},
    "posts/p1/comments/c1": {"text": "hi"}
  },
  "files": {
    "posts/u1/a.jpg": "aGVsbG8="
  }
}
)";

// Opens the store afresh on each call, so it can be used after an import that worked on the folder
// by itself.
QList<std::pair<QString, cloud::ValueMap>> documentsOf(const TempProject& p) { return p.openStore()->allDocuments(); }

} // namespace

TEST(Backoffice, ImportThenExportRoundTrips)
{
    TempProject first;
    backoffice::importProject(first.dir(), kFixture);

    const auto user = cloud::blockingWait(first.openStore()->doc("users/u1").get());
    // The way a number is written decides its kind: 0 is an integer, while 40.0 is a real although
    // its value is whole.
    EXPECT_TRUE(user.get("credit").isInteger());
    EXPECT_TRUE(user.get("rating").isReal());
    EXPECT_TRUE(user.get("token").isNull());
    // Timestamps keep microseconds: the 999999999 nanoseconds of the fixture are cut to 999999000,
    // not rounded up into the next second.
    EXPECT_EQ(user.get("expiry").asTimestamp(), (cloud::Timestamp{cloud::Timestamp::kMaxSeconds, 999999000}));
    // The length is given because the first byte is zero; as a plain C string this would be empty.
    EXPECT_EQ(user.get("avatar").asBytes(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(user.get("best").asReference().path, "posts/p1");
    // Fields keep the order of the file; sorted by name, "avatar" would come first.
    EXPECT_EQ(user.data().keys().first(), "credit");
    EXPECT_EQ(cloud::blockingWait(first.openStorage()->ref("posts/u1/a.jpg").getData()), "hello");

    const QByteArray exported = backoffice::exportProject(first.dir());
    TempProject second;
    backoffice::importProject(second.dir(), exported);
    const auto a = documentsOf(first), b = documentsOf(second);
    // users/u1, posts/p1 and the comment below it make three. The count also keeps two empty
    // projects from passing as equal, and the next one keeps b[i] in range.
    ASSERT_EQ(a.size(), 3);
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first);
        EXPECT_TRUE(Value(a[i].second) == Value(b[i].second)) << a[i].first.toStdString();
    }
    // Equal to the byte, so order, number forms and layout do not depend on which project is
    // exported.
    EXPECT_EQ(backoffice::exportProject(second.dir()), exported);
}

TEST(Backoffice, BadFilesAreRefusedWholeWithTheLineOrPlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"{\n  \"documents\": {\n    \"users/ok\": {\"a\": 1},\n    \"users/bad\": {\"a\": tru}\n  }\n}",
         "line 4: JSON: unexpected character"},
        {"{\n  \"documents\": {\n    \"users/ok\": {\"a\": 1},\n    \"users\": {\"a\": 1}\n  }\n}",
         "line 4: documents[\"users\"]: not a document path"},
        {"{\"documents\": {\"users/ok\": {\"a\": 1},\n \"users/u\": {\"at\":\n {\"$timestamp\": \"yesterday\"}}}}",
         "line 3: documents[\"users/u\"].at.$timestamp: \"yesterday\" is not a timestamp"},
        {"{\"documents\": {\"users/u\": [1, 2]}}", "documents[\"users/u\"]: expected an object of fields"},
        {"{\"documents\": {\"users/ok\": {\"a\": 1}}, \"files\": {\"../escape.txt\": \"aGk=\"}}",
         "files[\"../escape.txt\"]: Invalid object path"},
        {"{\"documents\": {\"users/ok\": {\"a\": 1}}, \"files\": {\"x.txt\": \"***\"}}",
         "files[\"x.txt\"]: not valid base64"},
        {"{\"document\": {}}", "\"document\": unknown section"},
        {"{\"documents\": {\"users/ok\": {\"a\": 1}}, \"accounts\": {\"u1\": {\"email\": \"a@example.com\", "
         "\"password\": \"secret1\"}, \"u2\": {\"email\": \"b@example.com\", \"password\": \"short\"}}}",
         "accounts[\"u2\"]: \"password\" needs at least 6 characters"},
        {"{\"accounts\": {\"u1\": {\"email\": \"A@example.com\", \"password\": \"secret1\"}, "
         "\"u2\": {\"email\": \"a@example.com\", \"password\": \"secret1\"}}}",
         "accounts[\"u2\"]: the e-mail is used twice"},
        {"{\"accounts\": {\"../u\": {\"email\": \"a@example.com\", \"password\": \"secret1\"}}}",
         "accounts[\"../u\"]: not a uid"},
        {"[]", "expected an object"},
    };
    for (const Case& c : cases) {
        // A fresh project for each case, so nothing left by one can hide or cause a failure in the
        // next.
        TempProject p;
        try {
            backoffice::importProject(p.dir(), c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const backoffice::ImportError& e) {
            // Looks for the text inside the message, so cases listed without a line number still
            // pass if the message begins with one.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message)))
                << e.what() << "\nexpected: " << c.message;
        }
        EXPECT_TRUE(documentsOf(p).isEmpty()) << c.json;
        auto auth = p.openAuth();
        // In the case with the short password, u1's account is valid by itself; this sign-in would
        // succeed if it had been created before u2 was refused.
        EXPECT_THROW(cloud::blockingWait(auth->signInWithEmailAndPassword("a@example.com", "secret1")), cloud::Error)
            << c.json;
        EXPECT_TRUE(QDir(p.path("storage")).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST(Backoffice, AccountsImportUnderTheirUidsAndSignIn)
{
    TempProject p;
    const QByteArray json = R"({
      "accounts": {"u1": {"email": "amina@example.com", "password": "secret1"}},
      "documents": {"users/u1": {"username": "Amina"}}
    })";
    backoffice::importProject(p.dir(), json);
    auto auth = p.openAuth();
    const auto cred = cloud::blockingWait(auth->signInWithEmailAndPassword("Amina@Example.com", "secret1"));
    EXPECT_EQ(cred.user.uid, "u1");
    EXPECT_THROW(cloud::blockingWait(auth->signInWithEmailAndPassword("amina@example.com", "wrong12")), cloud::Error);

    // A second import of the same account is refused and changes nothing.
    try {
        // The uid is new but the e-mail is taken. The document in the same file shows whether
        // anything was written before the refusal.
        backoffice::importProject(p.dir(), R"({"accounts": {"u9": {"email": "amina@example.com", "password": "other12"}},
                                              "documents": {"users/u9": {"username": "x"}}})");
        ADD_FAILURE() << "accepted a taken e-mail";
    } catch (const backoffice::ImportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("already exists")) << e.what();
    }
    EXPECT_FALSE(cloud::blockingWait(p.openStore()->doc("users/u9").get()).exists());
}

TEST(Backoffice, CommandLine)
{
    TempProject p;
    const QString good = p.path("good.json"), bad = p.path("bad.json"), out = p.path("out.json");
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(kFixture);
    // Closed here so that the content is on disk before the tool, another process, reads it.
    g.close();
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The number 01 stands on the second line, which is the line the error output must name.
    b.write("{\n\"documents\": {\"users/u\": {\"credit\": 01}}\n}");
    b.close();

    // Runs the tool as a child process with a limit of 30 seconds and returns its exit code; the
    // error output is fetched only for callers that pass err.
    auto run = [&](const QStringList& args, QString* err = nullptr) {
        QProcess proc;
        proc.start(velnor::test::besideProgram(BACKOFFICE), args);
        EXPECT_TRUE(proc.waitForFinished(30000));
        if (err)
            *err = QString::fromUtf8(proc.readAllStandardError());
        return proc.exitCode();
    };
    const QString project = p.path("project");
    QString err;
    // The exit codes tell the outcomes apart: 1 for a refused file, 0 for success, and 2 for the
    // call at the end, which lacks the --project option.
    EXPECT_EQ(run({"import", "--project", project, bad}, &err), 1);
    EXPECT_TRUE(err.contains("bad.json: line 2: JSON: malformed number (leading zero)")) << err.toStdString();
    EXPECT_EQ(run({"import", "--project", project, good}), 0);
    EXPECT_EQ(run({"export", "--project", project, out}), 0);
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    // The real keeps its ".0" in the written file; as plain 40 it would come back as an integer on
    // the next import.
    EXPECT_TRUE(o.readAll().contains("\"rating\": 40.0"));
    EXPECT_EQ(run({"import", project}), 2);
}
