// Connection strings: braces, password masking and the stored ADO form.
#include "platform/odbc/connection_string.h"

#include <gtest/gtest.h>

#include "platform/odbc/error.h"

namespace {

using odbc::AdoTranslation;
using odbc::ConnectionString;
using odbc::MaskPasswords;
using odbc::TranslateAdoSettings;

// Checks how connection strings are parsed and written back, how passwords are hidden in texts of
// several forms, and how a stored ADO setting becomes an ODBC string plus a user name. The masking
// tests run one assertion over a table of pairs. The ADO tests follow the keys of a setting into
// the connection string, into the user or out of the result, and check that a password survives
// only as a flag.
TEST(ConnectionStringTest, KeysAreFoundWithoutRegardToCaseAndKeepTheirPlace) {
  auto cs = ConnectionString::Parse("Driver=SQLite3; database = /tmp/a.db ;UID=old");
  EXPECT_EQ(cs.Get("DATABASE").value_or("?"), "/tmp/a.db");
  // Set replaces a value in place and keeps the spelling UID, while the new key PWD goes to the
  // end.
  cs.Set("uid", "new");
  cs.Set("PWD", "p");
  EXPECT_EQ(cs.ToString(), "Driver=SQLite3;database=/tmp/a.db;UID=new;PWD=p;");
  cs.Remove("Database");
  EXPECT_FALSE(cs.Has("database"));
}

TEST(ConnectionStringTest, BracedValuesKeepSeparatorsAndCannotAddKeys) {
  // Inside braces a semicolon is plain text and }} stands for one }, so {x}}y} reads as x}y.
  auto cs = ConnectionString::Parse("DSN={a;b=c};PWD={x}}y}");
  EXPECT_EQ(cs.Get("DSN").value_or("?"), "a;b=c");
  EXPECT_EQ(cs.Get("PWD").value_or("?"), "x}y");
  ConnectionString built;
  // Set adds the braces itself; written bare, this value would read back as a password and a
  // second key DSN.
  built.Set("PWD", "secret;DSN=other");
  EXPECT_EQ(built.ToString(), "PWD={secret;DSN=other};");
  EXPECT_FALSE(ConnectionString::Parse(built.ToString()).Has("DSN"));
}

TEST(ConnectionStringTest, UnclosedBraceIsAnError) {
  EXPECT_THROW(ConnectionString::Parse("DSN={abc;UID=x"), odbc::Error);
}

struct MaskCase {
  const char* text;
  const char* masked;
};

class MaskPasswordsTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskPasswordsTest, HidesEveryPasswordValue) {
  EXPECT_EQ(MaskPasswords(GetParam().text), GetParam().masked);
}

// The mask covers a value to its real end, past a semicolon in braces or quotes, and leaves the
// rest as it was, even the space before an equals sign. Extended Properties holds a whole string
// of its own, so its PWD is masked inside the quotes. SPWD and PWDX stay visible because a key
// must match in full.
INSTANTIATE_TEST_SUITE_P(Forms, MaskPasswordsTest,
                         ::testing::Values(MaskCase{"DSN=A;UID=u;PWD=abc;X=1", "DSN=A;UID=u;PWD=***;X=1"},
                                           MaskCase{"DSN=A;pwd=abc", "DSN=A;pwd=***"},
                                           MaskCase{"PWD={a;b}}c};UID=u", "PWD=***;UID=u"},
                                           MaskCase{"Provider=MSDASQL.1;Password=\"p;q\";User ID=u",
                                                    "Provider=MSDASQL.1;Password=***;User ID=u"},
                                           MaskCase{"Password = s3cret ;Data Source=QIDB",
                                                    "Password =***;Data Source=QIDB"},
                                           MaskCase{"Extended Properties=\"DSN=X;PWD=abc;\"",
                                                    "Extended Properties=\"DSN=X;PWD=***;\""},
                                           MaskCase{"SPWD=visible;PWDX=visible", "SPWD=visible;PWDX=visible"},
                                           MaskCase{"no secrets here", "no secrets here"}));

TEST(AdoTranslationTest, DataSourceBecomesDsnAndTheStoredPasswordIsDropped) {
  AdoTranslation t = TranslateAdoSettings(
      "Provider=MSDASQL.1;Password=topsecret;Persist Security Info=True;User ID=qiint_hr;Data Source=QIDB");
  EXPECT_EQ(t.connection_string, "DSN=QIDB;");
  EXPECT_EQ(t.user, "qiint_hr");
  EXPECT_TRUE(t.had_password);
  EXPECT_EQ(t.connection_string.find("topsecret"), std::string::npos);
}

TEST(AdoTranslationTest, ExtendedPropertiesAreTheOdbcStringAsItIs) {
  AdoTranslation t = TranslateAdoSettings(
      "Provider=MSDASQL;Extended Properties=\"DSN=ACCT;SERVER=db1;PORT=5432;UID=fin;PWD=pw;\"");
  EXPECT_EQ(t.connection_string, "DSN=ACCT;SERVER=db1;PORT=5432;");
  EXPECT_EQ(t.user, "fin");
  EXPECT_TRUE(t.had_password);
}

TEST(AdoTranslationTest, WithoutProviderOdbcKeysPassThroughAndCatalogBecomesDatabase) {
  // Port is already an ODBC key and is kept ahead of the translated ones, though it came last;
  // Mode is dropped.
  AdoTranslation t = TranslateAdoSettings("Data Source=QIDB;Initial Catalog=GLDB;Mode=ReadWrite;Port=5433");
  EXPECT_EQ(t.connection_string, "Port=5433;DSN=QIDB;DATABASE=GLDB;");
  EXPECT_EQ(t.user, "");
  EXPECT_FALSE(t.had_password);
}

// Single quotes enclose a value just as double quotes do, and the inner UID is removed from the
// string even though it is not used.
TEST(AdoTranslationTest, UserIdOfTheSettingWinsOverUidInsideExtendedProperties) {
  AdoTranslation t =
      TranslateAdoSettings("Provider=MSDASQL.1;User ID=outer;Extended Properties='DSN=X;UID=inner'");
  EXPECT_EQ(t.user, "outer");
  EXPECT_EQ(t.connection_string, "DSN=X;");
}

TEST(AdoTranslationTest, UnknownProviderIsAnErrorNamingIt) {
  // MSDASQLX shows that a matching beginning is not enough, although MSDASQL.1 is accepted.
  for (const char* provider : {"SQLOLEDB.1", "OraOLEDB.Oracle", "MSDASQLX"}) {
    try {
      TranslateAdoSettings(std::string("Provider=") + provider + ";Data Source=X;Password=pw");
      ADD_FAILURE() << provider << " was accepted";
    } catch (const odbc::Error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + provider + "'"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("pw"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
