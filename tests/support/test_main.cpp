// Test entry: one offscreen QApplication for the whole binary, so window tests can run under ctest.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

// Qt and the ODBC drivers keep small allocations until exit; leaks are not what the sanitizer run is for.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
