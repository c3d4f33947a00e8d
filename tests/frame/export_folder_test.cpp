// The export folder of the setting and the paths of export files named with or without a folder.
#include "frame/export_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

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
    EXPECT_EQ(frame::ExportFolder(c.setting), c.folder) << "'" << c.setting << "'";
    EXPECT_TRUE(fs::is_directory(c.folder)) << c.folder;
  }
}

TEST_F(ExportFolderTest, WithoutDocumentsFolderVariableTheHomeDocumentsFolder) {
  unsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_EQ(frame::ExportFolder(""), Dir() + "/home/Documents/GL Export/");
}

TEST_F(ExportFolderTest, StoredPathsWithoutAFolderLandInTheExportFolder) {
  const sys::DriveMap drives = {{'D', Dir() + "/d"}};
  const std::string setting = Dir() + "/export";
  struct Case {
    const char* stored;
    std::string path;
  };
  const Case cases[] = {
      {"GLREPORT.XLS", Dir() + "/export/GLREPORT.XLS"},
      {"  g.xls ", Dir() + "/export/g.xls"},
      {"sub\\g.xls", Dir() + "/export/sub/g.xls"},
      {"C:g.xls", Dir() + "/export/g.xls"},  // a drive not mapped here, no folder
      {"D:\\gl\\g.xls", Dir() + "/d/gl/g.xls"},
      // The folders of a drive not mapped here are not on this machine; the root is no export place.
      {"C:\\gl\\g.xls", Dir() + "/export/g.xls"},
      {"C:\\GLREPORT.CSV", Dir() + "/export/GLREPORT.CSV"},
      {"\\GLREPORT.CSV", Dir() + "/export/GLREPORT.CSV"},
      {"D:\\g.xls", Dir() + "/d/g.xls"},
      {"/srv/gl/g.xls", "/srv/gl/g.xls"},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(frame::ExportPath(c.stored, setting, drives), c.path) << c.stored;
}

// Values from data fill names only: separators, drive colons and names of dots alone go; the template's
// own folders (dots included) stay, cleaned like every name.
TEST(NamesFromData, FillNamesAndNeverFolders) {
  const auto expand = [](std::string_view part) {
    std::string out(part);
    for (const auto& [tag, value] : {std::pair<std::string, std::string>{"<#ID>", "../victim/pwn"},
                                     {"<#DOTS>", ".."},
                                     {"<#DRIVE>", "C:x"},
                                     {"<#CO>", "A-1"}}) {
      if (const size_t at = out.find(tag); at != std::string::npos) out.replace(at, tag.size(), value);
    }
    return out;
  };
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"<#ID>.xls", "", "..victimpwn.xls"},
      {"D:\\out\\<#ID>\\x.txt", "D:\\out\\..victimpwn\\", "x.txt"},
      {"D:\\out\\<#DOTS>\\<#DOTS>", "D:\\out\\\\", ""},
      {"../up/<#CO>.txt", "../up/", "A1.txt"},
      {"<#DRIVE>.xls", "", "Cx.xls"},
      {"GL-<#CO>.txt", "", "GLA1.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame::ExpandPathTemplate(c.path, expand),
              std::make_pair(std::string(c.folder), std::string(c.name)))
        << c.path;
  }
  EXPECT_EQ(frame::FileNameInFolder("a/b\\c:d.txt"), "abcd.txt");
  EXPECT_EQ(frame::FileNameInFolder("./.."), "");
  EXPECT_EQ(frame::FileNameInFolder("...x"), "...x");
}

}  // namespace
