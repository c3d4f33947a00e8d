// ODBC connection strings: reading and changing keys, hiding passwords, and the stored OLE DB/ADO form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace odbc {

// An ODBC connection string as an ordered list of KEY=value pairs. Keys compare without
// regard to case; a value in braces ({a;b}) may hold ';' and '=' ("}}" stands for '}').
class ConnectionString {
 public:
  ConnectionString() = default;
  // Throws odbc::Error when a braced value is not closed.
  static ConnectionString Parse(std::string_view text);

  bool Has(std::string_view key) const;
  std::optional<std::string> Get(std::string_view key) const;
  // Replaces the first pair with this key (keeping its place) or appends one.
  void Set(std::string_view key, std::string_view value);
  void Remove(std::string_view key);
  bool empty() const { return pairs_.empty(); }
  // Values that need it are written in braces, so a value can never add a key.
  std::string ToString() const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// The text with the value of every PWD= and Password= key replaced by ***, in ODBC and ADO forms.
std::string MaskPasswords(std::string_view text);

// A connection setting stored in the OLE DB/ADO form, translated for ODBC.
struct AdoTranslation {
  std::string connection_string;  // ODBC form, without user and password
  std::string user;               // from "User ID" (or a UID inside the extended properties)
  bool had_password = false;      // the setting held a password; it is dropped (secrets supply it)
};

// Translates "Provider=MSDASQL.1;Password=..;User ID=x;Data Source=QIDB" or
// "Provider=MSDASQL;Extended Properties=\"DSN=QIDB;\"": the data source becomes DSN=, the
// extended properties are the ODBC string as it is, Initial Catalog becomes DATABASE=, other ODBC
// keys pass through and the ADO-only keys are dropped. A missing provider means MSDASQL, as in ADO.
// Any other provider raises odbc::Error naming it.
AdoTranslation TranslateAdoSettings(std::string_view ado);

}  // namespace odbc
