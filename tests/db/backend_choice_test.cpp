// Which backend a connection string reaches, by its provider.
#include <gtest/gtest.h>

#include "db/backend_choice.h"
#include "db/connection_string.h"

namespace mat::test {
namespace {

// Provider names match in any case. PostgreSQL named in a Driver key under an unknown provider
// reaches the PostgreSQL backend, but under MSDASQL it reaches the ODBC backend. A string with
// only a Driver goes through ODBC, and an unknown or empty provider chooses no backend.
TEST(BackendChoice, ProviderDecides) {
  using K = BackendKind;
  struct Case {
    const char* name;
    QString connStr;
    // std::nullopt means no backend fits.
    std::optional<K> expected;
  } cases[] = {
      {"Jet file", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", K::File},
      {"ACE file, any case", "provider=microsoft.ace.oledb.12.0;Data Source=a.accdb", K::File},
      {"PostgreSQL provider", "Provider=PostgreSQL;Host=h;Database=d", K::Postgres},
      {"PostgreSQL named elsewhere", "Provider=X;Driver=PostgreSQL Unicode", K::Postgres},
      {"SQL Server", "Provider=SQLOLEDB;Data Source=srv;Initial Catalog=d", K::Odbc},
      {"SQL Server native client", "Provider=SQLNCLI11;Data Source=srv", K::Odbc},
      {"SQL Server OLE DB driver", "Provider=MSOLEDBSQL;Data Source=srv", K::Odbc},
      {"Oracle", "Provider=MSDAORA;Data Source=orcl", K::Odbc},
      {"ODBC data source", "Provider=MSDASQL;DSN=shop", K::Odbc},
      {"ODBC source that is PostgreSQL", "Provider=MSDASQL;Driver={PostgreSQL Unicode}", K::Odbc},
      {"ODBC without a provider", "Driver={SQLite3};Database=a.db", K::Odbc},
      {"unknown provider", "Provider=Nope;Data Source=x", std::nullopt},
      {"nothing at all", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // The provider is read separately, as empty text when absent, and passed along with the parsed
    // string; chooseBackend decides from both.
    const QString provider = connectionStringValue(c.connStr, {"Provider"}).value_or(QString());
    EXPECT_EQ(chooseBackend(ParsedConnectionString(c.connStr), provider), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace mat::test
