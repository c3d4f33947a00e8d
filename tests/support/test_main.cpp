// Test entry: one offscreen QApplication for the whole binary, so window tests can run under ctest.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <gtest/gtest.h>

// Qt and the ODBC drivers keep small allocations until exit; leaks are not what the sanitizer run is for.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // An export folder that a test leaves to its default lands here, never in the tester's documents.
  const std::string documents =
      (std::filesystem::temp_directory_path() / ("gl-test-documents-" + std::to_string(getuid()))).string();
  setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
