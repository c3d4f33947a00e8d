// Tests of the settings file reader and of what the shared data module takes from it.
#include <string>

#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/frame_test_util.h"
#include "frame/ini_file.h"

namespace frame {
namespace {

TEST(IniFile, SectionsAndKeysIgnoreCaseAndValuesLoseBlanksAndQuotes) {
  // Mixes the forms the reader must accept: a comment line, blanks around key and value, double
  // and single quotes, and names in either case.
  const IniFile ini = IniFile::FromText(
      "; comment\r\n[Setting]\r\n  glid = ABC  \r\nDoc_Folder=\"C:\\Doc "
      "Files\"\r\n[PATH]\r\nDICTIONARY='x'\r\n");
  EXPECT_EQ(ini.ReadString("SETTING", "GLID"), "ABC");
  EXPECT_EQ(ini.ReadString("setting", "DOC_FOLDER"), "C:\\Doc Files");
  EXPECT_EQ(ini.ReadString("PATH", "dictionary"), "x");
  // GLID exists only under Setting, so a key is not looked up across sections.
  EXPECT_FALSE(ini.ValueExists("PATH", "GLID"));
  EXPECT_EQ(ini.ReadString("PATH", "GLID", "fallback"), "fallback");
}

TEST(IniFile, FirstOfTwoEqualKeysWinsAndLinesWithoutEqualsAreSkipped) {
  const IniFile ini = IniFile::FromText("[S]\nnoise\nK=first\nK=second\n");
  EXPECT_EQ(ini.ReadString("S", "K"), "first");
}

TEST(IniFile, KeysBeforeAnySectionBelongToNoSection) {
  const IniFile ini = IniFile::FromText("K=v\n[S]\n");
  EXPECT_EQ(ini.ReadString("", "K"), "v");
  EXPECT_EQ(ini.ReadString("S", "K"), "");
}

TEST(IniFile, Windows1252TextIsReadAsSuch) {
  // The byte E9 is an accented e in Windows-1252 and comes back as the two UTF-8 bytes C3 A9.
  const IniFile ini = IniFile::FromText("[S]\nK=Caf\xE9\n");
  EXPECT_EQ(ini.ReadString("S", "K"), "Caf\xC3\xA9");
}

TEST(IniFile, MissingFileGivesNoValues) {
  testsupport::TempDir dir;
  const IniFile ini(dir / "absent.ini");
  // An absent file raises nothing; every lookup simply falls back to its default.
  EXPECT_EQ(ini.ReadString("SETTING", "GLID"), "");
}

TEST(DataModuleSettings, EveryKeyLandsInItsField) {
  frametest::FrameEnv env;
  env.WriteIni(
      "[PATH]\nDICTIONARY=D:\\DATA\\X.ADD\nEXPORT_FOLDER= ~/GL Files "
      "\n[SETTING]\nFORMSTATE=1\nGTENABLED=Y\nDOC_FOLDER=D:\\DOCS\n"
      "GLID=PUVANE\nGLTYPE=DIVISION_CODE\nDATEFORMAT=dd/mm/yyyy\n");
  TDataModule1 dm(env.Options());
  EXPECT_EQ(dm.DictionaryPath, "D:\\DATA\\X.ADD");
  // The outer blanks are gone but the one inside stays, and the tilde is kept as written, not
  // expanded.
  EXPECT_EQ(dm.ExportFolderSetting, "~/GL Files");
  EXPECT_EQ(dm.FormState, "1");
  EXPECT_EQ(dm.GTEnabled, "Y");
  EXPECT_EQ(dm.DocFolder, "D:\\DOCS");
  EXPECT_EQ(dm.CompanyCode, "PUVANE");
  EXPECT_EQ(dm.GLType, "DIVISION_CODE");
  EXPECT_EQ(dm.DateFormatText, "dd/mm/yyyy");
  EXPECT_FALSE(dm.JobGradeMode || dm.ClassMode || dm.GLTypeMode) << "a column name sets no mode";
}

TEST(DataModuleSettings, GlTypeWordsAreComparedExactly) {
  struct Case {
    const char* gltype;
    bool job_grade, class_mode, gltype_mode;
  };
  // JOBGRADE sets two modes, its own and the GLTYPE one, while CLASS sets only its own. The same
  // words in other case set none, although GLType still keeps the text as read.
  const Case cases[] = {
      {"GLTYPE", false, false, true},    {"CLASS", false, true, false},  {"JOBGRADE", true, false, true},
      {"jobgrade", false, false, false}, {"Class", false, false, false}, {"", false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh environment for each case, so no settings file is carried over.
    frametest::FrameEnv env;
    env.WriteIni(std::string("[SETTING]\nGLTYPE=") + c.gltype + "\n");
    TDataModule1 dm(env.Options());
    EXPECT_EQ(dm.GLType, c.gltype);
    EXPECT_EQ(dm.JobGradeMode, c.job_grade) << c.gltype;
    EXPECT_EQ(dm.ClassMode, c.class_mode) << c.gltype;
    EXPECT_EQ(dm.GLTypeMode, c.gltype_mode) << c.gltype;
  }
}

TEST(DataModuleSettings, CompanyCodeIsMirForAnEmptyOrMissingGlidOrFile) {
  // The null entry stands for no settings file at all. The list type is spelled out because it
  // cannot be deduced from string literals mixed with nullptr.
  for (const char* ini : std::initializer_list<const char*>{"[SETTING]\nGLID=\n", "[SETTING]\nGLTYPE=CLASS\n",
                                                            "[OTHER]\nGLID=X\n", nullptr}) {
    frametest::FrameEnv env;
    if (ini) env.WriteIni(ini);
    TDataModule1 dm(env.Options());
    EXPECT_EQ(dm.CompanyCode, "MIR") << (ini ? ini : "no file");
    EXPECT_EQ(dm.DocFolder, "");
  }
}

TEST(DataModuleSettings, TheSettingsFileIsNeverWritten) {
  frametest::FrameEnv env;
  // An empty GLID makes the data module fall back to a default company code, and that default must
  // stay in memory.
  const std::string text = "[SETTING]\nGLID=\n";
  env.WriteIni(text);
  { TDataModule1 dm(env.Options()); }
  // Read after the data module is destroyed, so a write at creation or at destruction would both
  // show.
  EXPECT_EQ(db::ReadTextFile(env.ini_file()), text);
}

}  // namespace
}  // namespace frame
