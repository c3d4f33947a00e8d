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

// Starts argv[0] with argv as its arguments, never through a shell, in a new process group, as the
// current user, and waits for it without a time limit. argv[0] is an absolute path, or a bare name looked
// up in the absolute folders of PATH: never the working folder, nor a path relative to it. The program
// gets ChildEnvironment(), never the whole environment.
ProgramResult RunProgramAndWait(const std::vector<std::string>& argv, const ProgramInput& input);

// The part of environment ("NAME=value" entries) a child program may see: PATH, HOME, the user's name,
// language and time zone (LANG, LANGUAGE, LC_*, TZ), TMPDIR, GNUPGHOME and the desktop session
// (DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR). Secrets (GL_SECRET_*) and anything else stay here.
std::vector<std::string> ChildEnvironment(char* const* environment);

// The absolute path argv[0] of RunProgramAndWait starts, or nullopt when there is none.
std::optional<std::string> ProgramPath(const std::string& program);

// "The <role> <program> ended with exit code N", or "... could not be run" when it did not start or did
// not end normally; empty after exit code 0.
std::string ProgramFailure(const std::string& role, const std::string& program, const ProgramResult& result);

// The same with nothing handed over: the exit code, or nullopt when the program could not be started or
// did not end normally (killed by a signal).
inline std::optional<int> RunProgramAndWait(const std::vector<std::string>& argv) {
  return RunProgramAndWait(argv, ProgramInput{}).ExitCode;
}

}  // namespace sys
