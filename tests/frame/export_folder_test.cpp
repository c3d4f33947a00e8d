// The export folder of the setting and the paths of export files named with or without a folder.
#include "frame/export_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "frame/secrets.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ExportFolderTest : public ::testing::Test {
 protected:
  ExportFolderTest()
      : home_("HOME", (dir_ / "home").string()), documents_("XDG_DOCUMENTS_DIR", (dir_ / "docs").string()) {}
  std::string Dir() const { return dir_.path().string(); }

  testsupport::TempDir dir_;
  ScopedEnv home_;
  ScopedEnv documents_;
};

TEST_F(ExportFolderTest, SettingOrTheDocumentsFolderMadeOnFirstUse) {
  struct Case {
    std::string setting;
    std::string folder;
  };
  const Case cases[] = {
      {"", Dir() + "/docs/GL Export/"},          {"  ", Dir() + "/docs/GL Export/"},
      {Dir() + "/abs/out", Dir() + "/abs/out/"}, {Dir() + "/abs/out/", Dir() + "/abs/out/"},
      {"~/GL Files", Dir() + "/home/GL Files/"}, {"~", Dir() + "/home/"},
      {"rel/gl", Dir() + "/home/rel/gl/"},  // never where the program was started from
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame::ExportFolder(c.setting, ""), c.folder) << "'" << c.setting << "'";
    EXPECT_TRUE(fs::is_directory(c.folder)) << c.folder;
  }
}

TEST_F(ExportFolderTest, WithoutDocumentsFolderVariableTheHomeDocumentsFolder) {
  unsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_EQ(frame::ExportFolder("", ""), Dir() + "/home/Documents/GL Export/");
}

// Every company shared one folder, and one company's export replaced another's of the same name. The
// code is cleaned as file names are: it can name no folder but its own.
TEST_F(ExportFolderTest, EachCompanyHasAFolderOfItsOwnNamedByItsCode) {
  struct Case {
    const char* company;
    std::string folder;
  };
  const Case cases[] = {
      {"MIR", Dir() + "/export/MIR/"},    {" PLUV ", Dir() + "/export/PLUV/"},
      {"../MIR", Dir() + "/export/MIR/"}, {"A/B:C", Dir() + "/export/ABC/"},
      {"..", Dir() + "/export/"},         {"", Dir() + "/export/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame::ExportFolder(Dir() + "/export", c.company), c.folder) << "'" << c.company << "'";
    EXPECT_TRUE(fs::is_directory(c.folder)) << c.folder;
  }
  EXPECT_EQ(frame::ExportFolder("", "MIR"), Dir() + "/docs/GL Export/MIR/");
}

// Names resolved in the export folder go into the company's folder; a path the setting names on this
// machine is the company's own choice and stays.
TEST_F(ExportFolderTest, StoredPathsWithoutAFolderLandInTheCompanysExportFolder) {
  const sys::DriveMap drives = {{'D', Dir() + "/d"}};
  const std::string setting = Dir() + "/export";
  struct Case {
    const char* stored;
    std::string path;
  };
  const Case cases[] = {
      {"GLREPORT.XLS", Dir() + "/export/MIR/GLREPORT.XLS"},
      {"  g.xls ", Dir() + "/export/MIR/g.xls"},
      {"sub\\g.xls", Dir() + "/export/MIR/sub/g.xls"},
      {"C:g.xls", Dir() + "/export/MIR/g.xls"},  // a drive not mapped here, no folder
      {"D:\\gl\\g.xls", Dir() + "/d/gl/g.xls"},
      // The folders of a drive not mapped here are not on this machine; the root is no export place.
      {"C:\\gl\\g.xls", Dir() + "/export/MIR/g.xls"},
      {"C:\\GLREPORT.CSV", Dir() + "/export/MIR/GLREPORT.CSV"},
      {"\\GLREPORT.CSV", Dir() + "/export/MIR/GLREPORT.CSV"},
      {"D:\\g.xls", Dir() + "/d/g.xls"},
      {"/srv/gl/g.xls", "/srv/gl/g.xls"},
      {"   ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame::ExportPath(c.stored, setting, "MIR", drives), c.path) << c.stored;
}

// Values from data fill names only: separators, drive colons and leading dots go; the template's own
// folders (dots included) stay, cleaned like every name. A folder or name the data empty is refused: it
// used to leave "/" behind, so "<#COMID>/T2.XLS" with COMID "" or ".." became the root's "/T2.XLS".
TEST(NamesFromData, FillNamesAndNeverFolders) {
  const auto expand = [](std::string_view part) {
    std::string out(part);
    for (const auto& [tag, value] : {std::pair<std::string, std::string>{"<#ID>", "../victim/pwn"},
                                     {"<#DOTS>", ".."},
                                     {"<#EMPTY>", ""},
                                     {"<#DRIVE>", "C:x"},
                                     {"<#HIDDEN>", ".profile"},
                                     {"<#CO>", "A-1"}}) {
      if (const size_t at = out.find(tag); at != std::string::npos) out.replace(at, tag.size(), value);
    }
    return out;
  };
  struct Case {
    const char* path;
    const char* folder;
    const char* name;  // nullptr: refused with this message
    const char* refusal = nullptr;
  };
  const Case cases[] = {
      {"<#ID>.xls", "", "victimpwn.xls"},
      {"D:\\out\\<#ID>\\x.txt", "D:\\out\\victimpwn\\", "x.txt"},
      {"../up/<#CO>.txt", "../up/", "A1.txt"},
      {"<#DRIVE>.xls", "", "Cx.xls"},
      {"GL-<#CO>.txt", "", "GLA1.txt"},
      {"<#HIDDEN>", "", "profile"},
      {"<#COMID>/T2.XLS", "", nullptr, "The folder name made from \"<#COMID>/T2.XLS\" is empty; nothing was written."},
      {"<#DOTS>/T2.XLS", "", nullptr, "The folder name made from \"<#DOTS>/T2.XLS\" is empty; nothing was written."},
      {"<#EMPTY>/T2.XLS", "", nullptr, "The folder name made from \"<#EMPTY>/T2.XLS\" is empty; nothing was written."},
      {"D:\\out\\<#DOTS>", "", nullptr, "The file name made from \"D:\\out\\<#DOTS>\" is empty; nothing was written."},
  };
  const auto expand_tags = [&](std::string_view part) {
    // <#COMID> stands for a tag whose value is empty.
    return part == "<#COMID>" ? std::string() : expand(part);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.name != nullptr) {
      EXPECT_EQ(frame::ExpandPathTemplate(c.path, expand_tags),
                std::make_pair(std::string(c.folder), std::string(c.name)));
      continue;
    }
    try {
      frame::ExpandPathTemplate(c.path, expand_tags);
      ADD_FAILURE() << "not refused";
    } catch (const frame::UnsafePathError& e) {
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
  EXPECT_EQ(frame::FileNameInFolder("a/b\\c:d.txt"), "abcd.txt");
  EXPECT_EQ(frame::FileNameInFolder("./.."), "");
  EXPECT_EQ(frame::FileNameInFolder("...x"), "x");
}

// Stored names (GLPARA, layouts) that would climb out of their folder after normalisation are refused,
// naming the name and the folder; those that stay in it are written there. "../../RT_up.XLS" used to
// climb out of the export folder.
TEST_F(ExportFolderTest, StoredPathsThatLeaveTheirFolderAreRefused) {
  const sys::DriveMap drives = {{'D', Dir() + "/d"}};
  const std::string setting = Dir() + "/export";
  const std::string folder = Dir() + "/export/MIR/";
  struct Case {
    std::string stored;
    std::string path;  // empty: refused, leading out of refused_folder
    std::string refused_folder = {};
  };
  const Case cases[] = {
      {"../../RT_up.XLS", "", folder},
      {"..\\RT_up.XLS", "", folder},
      {"sub\\..\\..\\RT_up.XLS", "", folder},
      {"sub\\..\\g.xls", Dir() + "/export/MIR/g.xls"},
      {"..\\PLUV\\g.xls", "", folder},  // another company's folder
      {"C:\\gl\\..", "", folder},       // a drive not mapped here: only its name is kept
      {"D:\\..\\..\\etc\\g.xls", "", Dir() + "/d"},
      {"/srv/gl/../../etc/passwd", "", "/srv/gl"},
      {"D:\\gl\\g.xls", Dir() + "/d/gl/g.xls"},
      {"/srv/gl/g.xls", "/srv/gl/g.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    if (!c.path.empty()) {
      EXPECT_EQ(frame::ExportPath(c.stored, setting, "MIR", drives), c.path);
      continue;
    }
    try {
      frame::ExportPath(c.stored, setting, "MIR", drives);
      ADD_FAILURE() << "not refused";
    } catch (const frame::UnsafePathError& e) {
      EXPECT_EQ(std::string(e.what()), "The file name \"" + c.stored + "\" leads out of the folder " +
                                           c.refused_folder + "; nothing was written.");
    }
  }
}

// Outside programs start from the configured folder, never the working one.
TEST_F(ExportFolderTest, ProgramFolderIsTheSettingsOrTheProgramsOwn) {
  EXPECT_EQ(frame::ProgramFolder("/opt/gl"), "/opt/gl/");
  EXPECT_EQ(frame::ProgramFolder("~/bin"), Dir() + "/home/bin/");
  EXPECT_EQ(frame::ProgramFolder(""), (frame::ExecutableDir() / "").lexically_normal().string());
  EXPECT_EQ(frame::ProgramFolder("tools"), (frame::ExecutableDir() / "tools/").lexically_normal().string());
}

}  // namespace
