// Starting a program with an argument vector: bytes handed on descriptor 3, the error text kept.
#include "platform/sys/process.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(RunProgramAndWait, HandsDescriptor3AndKeepsTheErrorText) {
  const std::string big(1 << 20, 'x');  // more than a pipe holds: written while the program reads
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    sys::ProgramInput input;
    std::optional<int> exit_code;
    std::string error_text;
  };
  const Case cases[] = {
      {"descriptor 3 read to its end",
       {"/bin/sh", "-c", "cat <&3 >&2"},
       {std::string("pass phrase"), true},
       0,
       "pass phrase"},
      {"a megabyte on descriptor 3", {"/bin/sh", "-c", "wc -c <&3 >&2"}, {big, true}, 0, "1048576\n"},
      {"a program that never reads its input",
       {"/bin/sh", "-c", "echo no >&2; exit 3"},
       {big, true},
       3,
       "no\n"},
      {"error text not kept", {"/bin/sh", "-c", "echo no >&2; exit 4"}, {std::nullopt, false}, 4, ""},
      {"a program that is not there",
       {"/nonexistent/gpg"},
       {std::string("x"), true},
       std::nullopt,
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sys::ProgramResult result = sys::RunProgramAndWait(c.argv, c.input);
    EXPECT_EQ(result.ExitCode, c.exit_code);
    EXPECT_EQ(result.ErrorText, c.error_text);
  }
}

}  // namespace
