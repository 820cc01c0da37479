/*
 * Moves a project's data between a JSON file and the local stores. An import first parses and
 * checks the whole text into Contents, with errors naming the line and entry, and only then writes
 * accounts, documents and files, in that order. An export reads documents and files back and
 * builds the same two sections by hand; it writes no accounts. The functions taking a file name
 * wrap those working on bytes.
 */
#include "tools/backoffice/project_io.h"

#include "cloud/core/error.h"
#include "cloud/core/wait.h"
#include "cloud/core/value_json.h"
#include "cloud/firestore/local/local_firestore.h"
#include "cloud/storage/local/local_storage.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include "cloud/auth/local/local_auth.h"

namespace backoffice {
namespace {

// `line` is kept so that clashes with existing accounts, found only after parsing, can still point
// into the file.
struct Account {
    QString uid;
    QString email;
    QString password;
    int line = 0;
};

// The checked contents of an import file. File paths are already normalised and their bytes
// decoded, so importProject() can pass them straight to the stores.
struct Contents {
    QList<std::pair<QString, cloud::ValueMap>> documents;
    QList<std::pair<QString, QByteArray>> files;
    QList<Account> accounts;
};

bool isUid(const QString& uid)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return pattern.match(uid).hasMatch();
}

[[noreturn]] void fail(int line, const QString& where, const QString& message)
{
    // `where` and `message` go into one arg() call, so a "%1" or "%3" inside a path from the file
    // is not taken for a placeholder.
    const QString text = line > 0 ? QStringLiteral("line %1: %2: %3").arg(line).arg(where, message)
                                  : QStringLiteral("%1: %2").arg(where, message);
    throw ImportError(text.toStdString());
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Collections and documents alternate, so a document has an even number of segments: "users/u1"
// passes, "users" and "users/u1/notes" do not. "users/" fails on its empty second segment.
bool isDocumentPath(const QString& path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() < 2 || segments.size() % 2 != 0)
        return false;
    for (const QString& s : segments)
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
            return false;
    return true;
}

// Turns the JSON text into Contents or throws at the first problem, writing nothing. The storage
// is needed only for its path rules.
Contents parseContents(const QByteArray& json, const cloud::local::LocalStorage& storage)
{
    cloud::json::Node root;
    try {
        root = cloud::json::parse(json);
    } catch (const cloud::json::Error& e) {
        fail(e.line(), QStringLiteral("JSON"), e.message());
    }
    if (root.kind != cloud::json::Node::Kind::Object)
        fail(root.line, QStringLiteral("file"), QStringLiteral("expected an object with \"documents\" and \"files\""));

    Contents out;
    // Sections may come in any order and each may be absent, which leaves its list empty.
    for (const auto& [key, node] : root.members) {
        if (key == QLatin1String("documents")) {
            if (node.kind != cloud::json::Node::Kind::Object)
                fail(node.line, key, QStringLiteral("expected an object of document paths"));
            for (const auto& [path, doc] : node.members) {
                const QString where = QStringLiteral("documents[%1]").arg(quoted(path));
                if (!isDocumentPath(path))
                    fail(doc.line, where,
                         QStringLiteral("not a document path (collection/document, with an even number of "
                                        "non-empty segments)"));
                if (doc.kind != cloud::json::Node::Kind::Object)
                    fail(doc.line, where, QStringLiteral("expected an object of fields"));
                cloud::Value fields;
                try {
                    fields = cloud::json::toValue(doc, where);
                } catch (const cloud::json::Error& e) {
                    // Rethrown as it stands, since fail() would add a second line number and
                    // place.
                    throw ImportError(e.what()); // "line N: <place>: <problem>"
                }
                // Tested on the converted value as well, because asMap() below needs a map
                // whatever the node's kind was.
                if (!fields.isMap())
                    fail(doc.line, where, QStringLiteral("expected an object of fields"));
                out.documents.append({path, fields.asMap()});
            }
        } else if (key == QLatin1String("files")) {
            if (node.kind != cloud::json::Node::Kind::Object)
                fail(node.line, key, QStringLiteral("expected an object of object paths"));
            for (const auto& [path, data] : node.members) {
                const QString where = QStringLiteral("files[%1]").arg(quoted(path));
                QString objectPath;
                try {
                    // The normalised form is what gets stored; the error messages keep the path as
                    // written in the file.
                    objectPath = storage.normalizePath(path);
                } catch (const cloud::Error& e) {
                    fail(data.line, where, e.message());
                }
                if (objectPath.isEmpty())
                    fail(data.line, where, QStringLiteral("empty object path"));
                if (data.kind != cloud::json::Node::Kind::Text)
                    fail(data.line, where, QStringLiteral("expected the file's bytes as base64 text"));
                // Without the abort option Qt skips invalid characters and would import altered
                // bytes instead of reporting them.
                auto bytes = QByteArray::fromBase64Encoding(data.text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!bytes)
                    fail(data.line, where, QStringLiteral("not valid base64"));
                out.files.append({objectPath, *bytes});
            }
        } else if (key == QLatin1String("accounts")) {
            if (node.kind != cloud::json::Node::Kind::Object)
                fail(node.line, key, QStringLiteral("expected an object of uids"));
            for (const auto& [uid, account] : node.members) {
                const QString where = QStringLiteral("accounts[%1]").arg(quoted(uid));
                if (!isUid(uid))
                    fail(account.line, where, QStringLiteral("not a uid (1 to 128 letters, digits, '-' or '_')"));
                if (account.kind != cloud::json::Node::Kind::Object)
                    fail(account.line, where, QStringLiteral("expected {\"email\": ..., \"password\": ...}"));
                Account a;
                a.uid = uid;
                a.line = account.line;
                // Only unexpected or non-text fields are rejected here. A missing one leaves its
                // string empty, which the e-mail and length checks below then refuse.
                for (const auto& [field, value] : account.members) {
                    if (value.kind != cloud::json::Node::Kind::Text
                        || (field != QLatin1String("email") && field != QLatin1String("password")))
                        fail(value.line, where + QLatin1Char('.') + field,
                             QStringLiteral("expected the text fields \"email\" and \"password\""));
                    (field == QLatin1String("email") ? a.email : a.password) = value.text;
                }
                static const QRegularExpression emailPattern(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
                if (!emailPattern.match(a.email).hasMatch())
                    fail(account.line, where, QStringLiteral("\"email\" is not an e-mail address"));
                if (a.password.size() < 6)
                    fail(account.line, where, QStringLiteral("\"password\" needs at least 6 characters"));
                for (const Account& other : out.accounts)
                    if (other.email.compare(a.email, Qt::CaseInsensitive) == 0)
                        fail(account.line, where, QStringLiteral("the e-mail is used twice in the file"));
                out.accounts.append(a);
            }
        } else {
            // An unknown section stops the import, so a misspelt name is reported rather than its
            // data silently left out.
            fail(node.line, quoted(key),
                 QStringLiteral("unknown section (expected \"documents\", \"files\" or \"accounts\")"));
        }
    }
    return out;
}

} // namespace

void importProject(const QString& projectDir, const QByteArray& json)
{
    auto storage = cloud::local::LocalStorage::open(projectDir);
    // Must stay ahead of the writes below, so that a malformed file is refused before any of its
    // entries are stored.
    const Contents contents = parseContents(json, *storage);
    if (!contents.accounts.isEmpty()) {
        cloud::local::LocalAuth auth(projectDir, QStringLiteral("backoffice"));
        // A pass of its own over all accounts, so that a clash in the last one is found before the
        // first is added.
        for (const Account& a : contents.accounts)
            if (auth.hasAccount(a.uid, a.email))
                fail(a.line, QStringLiteral("accounts[%1]").arg(quoted(a.uid)),
                     QStringLiteral("an account with this uid or e-mail already exists"));
        for (const Account& a : contents.accounts) {
            try {
                auth.importAccount(a.uid, a.email, a.password);
            } catch (const cloud::Error& e) {
                fail(a.line, QStringLiteral("accounts[%1]").arg(quoted(a.uid)), e.message());
            }
        }
    }
    auto store = cloud::local::LocalFirestore::open(projectDir);
    if (!contents.documents.isEmpty())
        store->importDocuments(contents.documents);
    // One file at a time: each write is waited for before the next begins.
    for (const auto& [path, bytes] : contents.files)
        cloud::blockingWait(storage->putData(path, bytes, {}));
}

void importProjectFile(const QString& projectDir, const QString& jsonFile)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("cannot read %1").arg(jsonFile).toStdString());
    importProject(projectDir, f.readAll());
}

QByteArray exportProject(const QString& projectDir)
{
    auto store = cloud::local::LocalFirestore::open(projectDir);
    auto storage = cloud::local::LocalStorage::open(projectDir);

    // The text is assembled by hand; `first` decides whether an entry needs a comma before it.
    QByteArray out = "{\n  \"documents\": {";
    bool first = true;
    for (const auto& [path, data] : store->allDocuments()) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        cloud::json::writeString(path, out);
        out += ": ";
        cloud::json::write(cloud::Value(data), out, 2, 2);
    }
    // If no document was written, the brace closes directly as "{}"; otherwise it goes on a line
    // of its own.
    out += first ? "},\n  \"files\": {" : "\n  },\n  \"files\": {";

    QStringList objects;
    // Hidden files are listed too, since an object's name may start with a dot.
    QDirIterator it(storage->rootDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        objects << QDir(storage->rootDir()).relativeFilePath(it.next());
    // Directory iteration has no fixed order; sorting keeps the output the same for the same set
    // of files.
    objects.sort();
    // Reset, as the files section counts its own entries.
    first = true;
    for (const QString& object : objects) {
        QFile f(storage->filePath(object));
        if (!f.open(QIODevice::ReadOnly))
            throw cloud::Error(QStringLiteral("storage/unknown"), QStringLiteral("Cannot read %1").arg(object));
        out += first ? "\n    " : ",\n    ";
        first = false;
        cloud::json::writeString(object, out);
        // Base64 uses no quotes or backslashes, so unlike the path it needs no escaping.
        out += ": \"" + f.readAll().toBase64() + '"';
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

void exportProjectFile(const QString& projectDir, const QString& jsonFile)
{
    // Built completely before the target is opened, so a failed export does not touch an existing
    // file.
    const QByteArray json = exportProject(projectDir);
    QSaveFile f(jsonFile);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening,
    // writing all bytes or committing fails, the old file stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size() || !f.commit())
        throw ImportError(QStringLiteral("cannot write %1").arg(jsonFile).toStdString());
}

} // namespace backoffice
