#pragma once
// The suite's table definitions, shipped as SQL files per backend:
//   <schema folder>/sqlite/<name>.sql     for Access-role SQLite files
//   <schema folder>/postgres/<name>.sql   for PostgreSQL
// Schema names: "main" (business and system tables), "menu" (users and rights of the
// main menu's database), "msg" (the message catalogue).
#include <QString>
#include <QStringList>

namespace mat {

class Connection;

// The folder holding the sqlite/ and postgres/ schema folders: $MAT318_SCHEMA_DIR when
// set, else the first of <program folder>/../db/schema, <program folder>/../share/mat318/
// schema and the source tree's db/schema that exists. Empty when none exists.
QString schemaFolder();

// Runs every statement of the schema file for the connection's backend. folder empty =
// schemaFolder(). Throws RunError errFileNotFound (53) when the file is missing, or the
// database's error for a failing statement (statements before it stay applied).
void applySchema(Connection& cnn, const QString& schemaName, const QString& folder = {});

// Splits SQL text into statements at ";" outside quotes, comments and $...$ bodies.
// Comments are dropped; empty statements are left out.
QStringList splitSqlStatements(const QString& sqlText);

// Creates an empty SQLite database file at path for "Provider=Microsoft.Jet.OLEDB.4.0;
// Data Source=<path>" (Open never creates one). Throws RunError when the file exists
// already or cannot be created.
void createDatabaseFile(const QString& path);

}  // namespace mat
