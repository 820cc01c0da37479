#pragma once
// Import and export of a local project's documents and files as typed JSON
// (see cloud/core/value_json.h for how values are written):
//
//   {
//     "documents": { "users/u1": { "username": "a", "credit": 0, "rating": 4.5 } },
//     "files":     { "posts/u1/cover.jpg": "<base64>" },
//     "accounts":  { "u1": { "email": "a@example.com", "password": "secret1" } }
//   }
//
// Accounts are imported only (export leaves them out: their passwords are
// kept as hashes). An account whose uid or e-mail already exists is refused.
//
// A file with any fault is refused as a whole, with a message naming the line
// and the place in the file; nothing is imported then.
#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace backoffice {

class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ImportError (bad file) or cloud::Error (the project cannot be written).
void importProject(const QString& projectDir, const QByteArray& json);
void importProjectFile(const QString& projectDir, const QString& jsonFile);

QByteArray exportProject(const QString& projectDir);
void exportProjectFile(const QString& projectDir, const QString& jsonFile);

} // namespace backoffice
