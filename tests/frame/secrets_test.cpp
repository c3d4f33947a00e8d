// Tests of the secret settings: the owner-only file, the environment, and errors that never show a value.
#include "frame/secrets.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/frame_test_util.h"
#include "frame/sql.h"

namespace frame {
namespace {

using frametest::SecretLeak;

// Sets or removes an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the variable is changed, because the pointer from getenv may not
    // survive setenv or unsetenv. A variable that did not exist leaves saved_ empty.
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      // The 1 lets setenv replace an existing value.
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Puts back the earlier value, or removes the variable if there was none. Two objects for the
  // same name in one scope unwind correctly, since the later one is destroyed first.
  ~EnvVar() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> saved_;
};

std::filesystem::path WriteFile(const std::filesystem::path& file, const std::string& text, mode_t mode) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // mode changes. The explicit chmod is needed because the umask shapes the mode of a new file,
  // and an existing file keeps its old one.
  std::ofstream(file, std::ios::binary) << text;
  ::chmod(file.c_str(), mode);
  return file;
}

// The text of the SecretError the call raises (empty when it raises none).
template <class F>
std::string SecretErrorOf(F&& call) {
  // Only SecretError is turned into text. Any other exception passes through and fails the calling
  // test.
  try {
    call();
  } catch (const SecretError& e) {
    return e.what();
  }
  return {};
}

TEST(SecretsFile, NameValueLinesAreReadVerbatimAndCommentsSkipped) {
  testsupport::TempDir dir;
  auto file = WriteFile(dir / "VARDO.secrets",
                        "# deployment secrets\r\n\r\nDB_PASSWORD= two words \r\n TABLE_PASSWORD=a=b\n", 0600);
  const Secrets s = Secrets::FromFile(file);
  // The blanks on both sides belong to the value, while the carriage return of the line end does
  // not.
  EXPECT_EQ(s.Find("DB_PASSWORD"), " two words ");
  // The line is split at its first equals sign, so later ones stay in the value. The blank before
  // the name is dropped.
  EXPECT_EQ(s.Find("TABLE_PASSWORD"), "a=b");
  // A known setting that is absent gives no value here rather than an error; Require is the call
  // that raises.
  EXPECT_EQ(s.Find("PGP_PASSPHRASE"), std::nullopt);
}

TEST(SecretsFile, AFileOthersMayReadOrChangeIsRefused) {
  testsupport::TempDir dir;
  // Each mode gives group or others a single right, to read (0640, 0604) or to write (0620, 0602),
  // except 0644, which lets both read. One such bit is enough for a refusal.
  for (mode_t mode : {0644, 0640, 0604, 0620, 0602}) {
    auto file = WriteFile(dir / "VARDO.secrets", "DB_PASSWORD=Db-Pass-7731\n", mode);
    const std::string error = SecretErrorOf([&] { Secrets::FromFile(file); });
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    EXPECT_EQ(SecretLeak({error}), "");
  }
  // The same text with mode 0600 is accepted, so the refusals above were due to the mode alone.
  auto file = WriteFile(dir / "VARDO.secrets", "DB_PASSWORD=Db-Pass-7731\n", 0600);
  EXPECT_EQ(Secrets::FromFile(file).Find("DB_PASSWORD"), "Db-Pass-7731");
}

TEST(SecretsFile, BadLinesAreNamedByNumberWithoutQuotingThem) {
  testsupport::TempDir dir;
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"DB_PASSWORD=x\nDb-Pass-7731\n", "line 2, is not NAME=value"},
      {"DB_PASSWRD=Db-Pass-7731\n", "line 1, names an unknown setting"},
  };
  for (const Case& c : cases) {
    auto file = WriteFile(dir / "s", c.text, 0600);
    const std::string error = SecretErrorOf([&] { Secrets::FromFile(file); });
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(SecretLeak({error}), "");
  }
}

TEST(SecretsFile, AMissingSecretNamesTheSettingTheFileAndTheVariable) {
  testsupport::TempDir dir;
  // TABLE_PASSWORD is present but empty, which Require treats the same as missing.
  auto file = WriteFile(dir / "VARDO.secrets", "DB_PASSWORD=Db-Pass-7731\nTABLE_PASSWORD=\n", 0600);
  const Secrets s = Secrets::FromFile(file);
  const std::string error = SecretErrorOf([&] { s.Require("TABLE_PASSWORD"); });
  EXPECT_EQ(error, "The setting TABLE_PASSWORD is not set: put TABLE_PASSWORD=<value> in " + file.string() +
                       " or set the environment variable GL_SECRET_TABLE_PASSWORD.");
}

TEST(SecretsLoad, EnvironmentOverridesTheFileNamedByTheVariable) {
  testsupport::TempDir dir;
  auto file = WriteFile(dir / "elsewhere.secrets", "DB_PASSWORD=from-file\nTABLE_PASSWORD=tbl\n", 0600);
  // Load is given a folder that does not exist, so the values from the file can only be found
  // through this variable.
  EnvVar named("GL_SECRETS_FILE", file.string());
  EnvVar db("GL_SECRET_DB_PASSWORD", "from-env");
  // Removed for the test so that a value in the developer's own environment cannot change the
  // result.
  EnvVar super("GL_SECRET_SUPER_USER_ID", std::nullopt);
  const Secrets s = Secrets::Load(dir / "not-here");
  // The override works setting by setting: this one comes from the environment while
  // TABLE_PASSWORD still comes from the file.
  EXPECT_EQ(s.Find("DB_PASSWORD"), "from-env");
  EXPECT_EQ(s.Find("TABLE_PASSWORD"), "tbl");
  EXPECT_EQ(s.Find("SUPER_USER_ID"), std::nullopt);
}

TEST(SecretsLoad, TheFileBesideTheProgramIsOptionalButANamedFileMustExist) {
  testsupport::TempDir dir;
  EnvVar unnamed("GL_SECRETS_FILE", std::nullopt);
  EnvVar db("GL_SECRET_DB_PASSWORD", "from-env");
  // The folder is empty, and that is no error as long as no file was named.
  EXPECT_EQ(Secrets::Load(dir.path()).Find("DB_PASSWORD"), "from-env");

  // Replaces the removal made by unnamed; the two are undone in reverse order at the end of the
  // test.
  EnvVar named("GL_SECRETS_FILE", (dir / "missing.secrets").string());
  const std::string error = SecretErrorOf([&] { Secrets::Load(dir.path()); });
  EXPECT_NE(error.find("missing.secrets named by GL_SECRETS_FILE does not exist"), std::string::npos)
      << error;
}

TEST(SecretsLoad, AGroupReadableFileBesideTheProgramIsRefused) {
  testsupport::TempDir dir;
  // Load finds this name by itself in the folder it is given, and the mode check applies there
  // too.
  WriteFile(dir / "VARDO.secrets", "DB_PASSWORD=Db-Pass-7731\n", 0644);
  EnvVar unnamed("GL_SECRETS_FILE", std::nullopt);
  const std::string error = SecretErrorOf([&] { Secrets::Load(dir.path()); });
  EXPECT_NE(error.find("may be read or changed by other users (mode 0644)"), std::string::npos) << error;
  EXPECT_EQ(SecretLeak({error}), "");
}

TEST(SecretsUse, LoginNameDefaultsToTheBuiltInNameAndCanBeSet) {
  frametest::FrameEnv env;
  {
    // The login is filled in while the data module is created. The block ends this one before
    // other secrets are put in place.
    TDataModule1 dm(env.Options());
    EXPECT_EQ(dm.AdsConnection1Login.UserName, "VUDODORA8");
    EXPECT_EQ(dm.AdsConnection2Login.UserName, "VUDODORA8");
    EXPECT_EQ(dm.AdsConnection1Login.Password, frametest::kDbPassword);
  }
  const Secrets other = Secrets::FromValues({{"DB_LOGIN_NAME", "OTHER"}, {"DB_PASSWORD", "p"}});
  ScopedSecrets guard(&other);
  TDataModule1 dm(env.Options());
  EXPECT_EQ(dm.AdsConnection1Login.UserName, "OTHER");
}

TEST(SecretsUse, StepsThatNeedAMissingSecretFailNamingIt) {
  frametest::FrameEnv env;
  const Secrets none;
  ScopedSecrets guard(&none);
  // The first 35 characters reach exactly to the colon; what follows tells where to set the value
  // and is not compared. The lengths 38 and 37 below are cut the same way for longer names.
  EXPECT_EQ(SecretErrorOf([&] { TDataModule1 dm(env.Options()); }).substr(0, 35),
            "The setting DB_PASSWORD is not set:");
  EXPECT_EQ(SecretErrorOf([] { GetTablePassword(); }).substr(0, 38),
            "The setting TABLE_PASSWORD is not set:");

  const Secrets db_only = Secrets::FromValues({{"DB_PASSWORD", "p"}});
  // Laid over the first guard. With DB_PASSWORD present the data module can be created, so the
  // failure moves on to InitTestParameters.
  ScopedSecrets guard2(&db_only);
  TDataModule1 dm(env.Options());
  EXPECT_EQ(SecretErrorOf([&] { dm.InitTestParameters(); }).substr(0, 37),
            "The setting SUPER_USER_ID is not set:");
}

TEST(SecretsUse, OpeningAFreeTableWithoutTheTablePasswordFailsNamingIt) {
  frametest::FrameEnv env;
  auto db = frametest::PayrollDb();
  const Secrets db_only = Secrets::FromValues({{"DB_PASSWORD", "p"}});
  ScopedSecrets guard(&db_only);
  TDataModule1 dm(env.Options());
  dm.AdsConnection1.SetConnectPath(db->folder().string());
  // Connecting succeeds without the table password, which is first needed when a table is opened.
  dm.AdsConnection1.Connect();
  const std::string error = SecretErrorOf([&] { dm.AdsTablePara.Open(); });
  EXPECT_NE(error.find("TABLE_PASSWORD is not set"), std::string::npos) << error;
  EXPECT_FALSE(dm.AdsTablePara.Active());
}

TEST(SecretsUse, CreatingTwiceReportsTheLoginAlreadyPresentAndGoesOn) {
  frametest::FrameEnv env;
  env.WriteIni("[SETTING]\nGLID=ABC\n");
  TDataModule1 dm(env.Options());
  EXPECT_TRUE(env.messages.Records().empty());
  // A marker value: seeing ABC again afterwards shows that the second creation really read the
  // settings file.
  dm.CompanyCode = "CHANGED";
  // The constructor has already done this once, without a message, so this is the second run and
  // finds its login present.
  dm.DataModuleCreate();
  // Stops the test here if the count is wrong, since the next lines index the first record.
  ASSERT_EQ(env.messages.Records().size(), 1u);
  EXPECT_EQ(env.messages.Records()[0].kind, ui::MessageKind::kInform);
  EXPECT_EQ(env.messages.Records()[0].text, "Error code #1000.!");
  EXPECT_EQ(dm.CompanyCode, "ABC") << "creation goes on and reads the settings again";
}

}  // namespace
}  // namespace frame
