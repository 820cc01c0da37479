#pragma once
// The database of a local project: <project>/project.db, shared by the
// document store and the accounts, each with its own connection.
#include "cloud/local/sqlite.h"

#include <memory>

namespace cloud::local {

QString projectDatabasePath(const QString& projectDir);

// Creates the project folder and the database if needed and brings the schema up to date.
std::unique_ptr<Database> openProjectDatabase(const QString& projectDir);

} // namespace cloud::local
