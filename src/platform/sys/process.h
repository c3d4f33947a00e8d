// Starting an outside program with an argument vector and waiting for it to end.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sys {

// What a program is handed besides its arguments.
struct ProgramInput {
  // Bytes the program reads on its descriptor 3 (a pipe closed after them), for secrets that must stay
  // off the command line and out of the environment. nullopt: descriptor 3 is not opened.
  std::optional<std::string> Descriptor3;
  // Keep what the program writes on its standard error (it still goes nowhere else).
  bool CaptureErrorText = false;
};

struct ProgramResult {
  // The exit code; nullopt when the program could not be started or did not end normally.
  std::optional<int> ExitCode;
  // The program's standard error when captured; the system's reason when it could not be started.
  std::string ErrorText;
};

// Starts argv[0] (looked up on PATH when it has no '/') with argv as its arguments, never through a
// shell, in a new process group, as the current user, and waits for it without a time limit.
ProgramResult RunProgramAndWait(const std::vector<std::string>& argv, const ProgramInput& input);

// The same with nothing handed over: the exit code, or nullopt when the program could not be started or
// did not end normally (killed by a signal).
inline std::optional<int> RunProgramAndWait(const std::vector<std::string>& argv) {
  return RunProgramAndWait(argv, ProgramInput{}).ExitCode;
}

}  // namespace sys
