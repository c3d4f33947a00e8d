#include "platform/sys/atomic_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "support/write_faults.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReplacesTheFileWholeAndKeepsItsPermissions) {
  testsupport::TempDir dir;
  const fs::path target = dir / "journal.txt";
  std::ofstream(target) << "earlier, longer content";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  sys::AtomicFile file(target);
  file.Write("new ");
  EXPECT_EQ(ReadFile(target), "earlier, longer content");  // nothing shows before the commit
  file.Write(std::string(100000, 'x'));                    // past the buffer
  file.Commit();
  EXPECT_EQ(ReadFile(target), "new " + std::string(100000, 'x'));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"journal.txt"});
}

TEST(AtomicFile, AFileNeverCommittedLeavesTheEarlierOneAndNoTemporaryFile) {
  testsupport::TempDir dir;
  const fs::path target = dir / "journal.txt";
  std::ofstream(target) << "earlier";
  {
    sys::AtomicFile file(target);
    file.Write(std::string(200000, 'x'));
    EXPECT_EQ(Names(dir.path()).size(), 2u);
  }
  EXPECT_EQ(ReadFile(target), "earlier");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"journal.txt"});
}

TEST(AtomicFile, ErrorsNameTheFileAndTheCause) {
  testsupport::TempDir dir;
  struct Case {
    fs::path target;
    std::string cause;
  };
  const Case cases[] = {{dir / "missing" / "a.txt", "No such file or directory"},
                        {dir.path() / "..", "it names no file"},
                        {dir.path(), "Is a directory"}};
  for (const Case& c : cases) {
    try {
      sys::WriteFileAtomically(c.target, "x");
      ADD_FAILURE() << c.target;
    } catch (const sys::FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write the file " + c.target.string() + ": " + c.cause);
    }
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{});
}

class AtomicFileFaults : public ::testing::TestWithParam<testsupport::WriteFault> {};

TEST_P(AtomicFileFaults, AFailedWriteKeepsTheEarlierFileAndSaysWhy) {
  testsupport::FaultyFolder folder(GetParam());
  if (!folder.Available()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const fs::path target = folder / "journal.txt";
  std::ofstream(target) << "earlier";
  folder.Arm();
  std::string error;
  try {
    sys::WriteFileAtomically(target, std::string(20000, 'x'));
  } catch (const sys::FileError& e) {
    error = e.what();
  }
  folder.Disarm();
  EXPECT_EQ(error, "Cannot write the file " + target.string() + ": " + folder.Cause());
  EXPECT_EQ(ReadFile(target), "earlier");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"journal.txt"});
}

INSTANTIATE_TEST_SUITE_P(Faults, AtomicFileFaults,
                         ::testing::Values(testsupport::WriteFault::kDiskFull,
                                           testsupport::WriteFault::kReadOnly,
                                           testsupport::WriteFault::kFileSizeLimit));

}  // namespace
