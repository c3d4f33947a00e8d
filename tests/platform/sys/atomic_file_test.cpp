/*
 * Checks that a file is replaced whole or left as it was: the tests write through sys::AtomicFile,
 * or its one-call form sys::WriteFileAtomically, into a temporary folder, then read back the
 * target's content, its permissions and the folder's listing. A forgotten temporary file shows up
 * in that listing as a second name. Failures come from bad paths, from a child process with a file
 * size limit and from the parameterised faults at the end, and their messages are compared word
 * for word. The sharing setting and the umask hold for the whole process, so tests that depend on
 * them keep a ScopedModes alive.
 */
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

// Sorted because directory_iterator promises no order, while the callers compare whole vectors.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the mode setting and the umask for a scope.
class ScopedModes {
 public:
  // umask() returns the mask it replaces, which is kept for the destructor. With 022 group and
  // others lose only write, so the expected shared modes, 0644 and 0755, do not depend on the mask
  // the tests were started with.
  explicit ScopedModes(bool shared) : umask_(::umask(022)) { sys::SetSharedFiles(shared); }
  ~ScopedModes() {
    // Sharing goes back to off, not to what it was before, so an inner scope would switch it off
    // for an outer one.
    sys::SetSharedFiles(false);
    ::umask(umask_);
  }
  // A copy would put the umask back a second time, at the end of its own life.
  ScopedModes(const ScopedModes&) = delete;
  ScopedModes& operator=(const ScopedModes&) = delete;

 private:
  mode_t umask_;
};

// A file replaced keeps its owner's permissions; those of others only when files are shared.
TEST(AtomicFile, ReplacesTheFileWholeAndKeepsItsPermissions) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "owner-only");
    const ScopedModes modes(shared);
    testsupport::TempDir dir;
    const fs::path target = dir / "journal.txt";
    std::ofstream(target) << "earlier, longer content";
    // Mode 0640 differs from both 0600 and the 0644 that the umask would give a new shared file,
    // so the check below can tell a kept mode from a fresh one.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    sys::AtomicFile file(target);
    file.Write("new ");
    EXPECT_EQ(ReadFile(target), "earlier, longer content");  // nothing shows before the commit
    file.Write(std::string(100000, 'x'));                    // past the buffer
    file.Commit();
    EXPECT_EQ(ReadFile(target), "new " + std::string(100000, 'x'));
    // The mask drops the set-id and sticky bits and leaves the nine permission bits.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | (shared ? fs::perms::group_read : fs::perms::none));
    // The AtomicFile is still alive here, so it is the commit, not the destructor, that must have
    // removed the temporary name.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"journal.txt"});
  }
}

// Exports were made 0644 and their folders 0755: payroll files are owner-only unless the setting
// shares them (then the umask decides).
TEST(AtomicFile, NewFilesAndFoldersAreOwnerOnlyUnlessShared) {
  struct Case {
    bool shared;
    fs::perms file;
    fs::perms folder;
  } cases[] = {{false, fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_all},
               {true, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                    fs::perms::others_exec}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shared ? "shared" : "owner-only");
    const ScopedModes modes(c.shared);
    testsupport::TempDir dir;
    // One call makes two levels, and both are checked below: the parent must not get wider
    // permissions than the folder asked for.
    sys::MakeFolders(dir / "GL Export/2024");
    sys::WriteFileAtomically(dir / "GL Export/2024/GL.XLS", "x");
    EXPECT_EQ(fs::status(dir / "GL Export/2024/GL.XLS").permissions() & fs::perms::all, c.file);
    EXPECT_EQ(fs::status(dir / "GL Export").permissions() & fs::perms::all, c.folder);
    EXPECT_EQ(fs::status(dir / "GL Export/2024").permissions() & fs::perms::all, c.folder);
  }
}

TEST(AtomicFile, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  testsupport::TempDir dir;
  // A plain file where a parent folder is needed fails for root too, which permission bits would
  // not stop.
  std::ofstream(dir / "file") << "x";
  try {
    sys::MakeFolders(dir / "file" / "sub");
    ADD_FAILURE() << "no error";
  } catch (const sys::FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create the folder " + (dir / "file" / "sub").string() + ": Not a directory");
    // Cause() gives the reason alone, what() the sentence with the path around it.
    EXPECT_EQ(e.Cause(), "Not a directory");
  }
}

// Without root: a child process whose writes fail with EFBIG past 4 KB, as on a full disk.
TEST(AtomicFile, AFileSizeLimitInAChildKeepsTheEarlierFileAndNamesTheReason) {
  testsupport::TempDir dir;
  const fs::path target = dir / "journal.txt";
  std::ofstream(target) << "earlier";
  // An exception cannot cross from the child to this process, so its message comes back as text.
  // The 200000 bytes go well past the 4096 allowed.
  const std::string error = testsupport::ErrorInChildWithFileSizeLimit(
      4096, [&] { sys::WriteFileAtomically(target, std::string(200000, 'x')); });
  EXPECT_EQ(error, "Cannot write the file " + target.string() + ": File too large");
  EXPECT_EQ(ReadFile(target), "earlier");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"journal.txt"});
}

// What a batch run lists: every file committed while it looks, none that failed.
TEST(WrittenFiles, ListsTheFilesCommittedWhileItLives) {
  testsupport::TempDir dir;
  sys::WriteFileAtomically(dir / "before.txt", "x");
  {
    const sys::WrittenFiles written;
    sys::WriteFileAtomically(dir / "a.txt", "x");
    {
      // Destroyed without a Commit, so it must be missing from the list although bytes were
      // written to it.
      sys::AtomicFile never(dir / "never.txt");
      never.Write("x");
    }
    sys::WriteFileAtomically(dir / "b.txt", "x");
    EXPECT_EQ(written.Files(), (std::vector<fs::path>{dir / "a.txt", dir / "b.txt"}));
  }
  // A second list starts empty: neither before.txt nor the files of the first list carry over.
  const sys::WrittenFiles later;
  EXPECT_EQ(later.Files(), std::vector<fs::path>{});
}

TEST(AtomicFile, AFileNeverCommittedLeavesTheEarlierOneAndNoTemporaryFile) {
  testsupport::TempDir dir;
  const fs::path target = dir / "journal.txt";
  std::ofstream(target) << "earlier";
  {
    sys::AtomicFile file(target);
    file.Write(std::string(200000, 'x'));
    // Two names while the file is open: the earlier journal.txt and the temporary file, which
    // therefore lies in the target's own folder.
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
  // A missing parent and a folder as target give the system's error texts. A path ending in ".."
  // has its own wording, since it has no file name to write to.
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
  // None of the three failures may leave anything in the folder.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{});
}

// Runs its test once for each WriteFault listed in the instantiation below.
class AtomicFileFaults : public ::testing::TestWithParam<testsupport::WriteFault> {};

TEST_P(AtomicFileFaults, AFailedWriteKeepsTheEarlierFileAndSaysWhy) {
  testsupport::FaultyFolder folder(GetParam());
  if (!folder.Available()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const fs::path target = folder / "journal.txt";
  std::ofstream(target) << "earlier";
  // Armed only now, because the earlier file has to be written successfully first.
  folder.Arm();
  std::string error;
  try {
    sys::WriteFileAtomically(target, std::string(20000, 'x'));
  } catch (const sys::FileError& e) {
    error = e.what();
  }
  // The FileError is caught above so that this line is reached and the folder can be read normally
  // again. If nothing was thrown, error is still empty and the next comparison fails.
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
