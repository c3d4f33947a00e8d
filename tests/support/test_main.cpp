// Test entry: one offscreen QApplication for the whole binary, so window tests can run under ctest.
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <gtest/gtest.h>

#include "support/test_paths.h"

// Qt and the ODBC drivers keep small allocations until exit; leaks are not what the sanitizer run is for.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // What a test process would leave in the temporary folder goes into one folder removed at exit: the
  // export folder that a test leaves to its default (never the tester's documents), and Qt's runtime
  // folder when the session names none. One per process, as ctest runs many at once.
  const testsupport::TempDir scratch;
  setenv("XDG_DOCUMENTS_DIR", (scratch / "documents").c_str(), 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::filesystem::path runtime = scratch / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
