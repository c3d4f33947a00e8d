// Two users building the GL journal of the same generated company at once, each in its own process, timed
// against the same build alone. A build that fails (say "database is locked") is printed, not hidden.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <sqlite3.h>

#include "company_gen.h"
#include "gl_build_run.h"
#include "platform/db/connection.h"

namespace {

// Runs as both parent and child: the parent starts its own executable again with --child for each
// build, and the child times one build and reports through its standard output. For each company
// size the parent generates a database, gives it a second run user, runs each user's build on its
// own and then starts both together. StartChild and Finish form a pair around the pipe, and the
// moment Finish is called decides whether builds overlap.
constexpr const char* kSecondUser = "USER2";

// The child's side: one build, its seconds on stdout, or "FAILED: " and the failure's text.
int RunChild(int argc, char** argv) {
  // Set before QApplication is constructed, which reads it to choose a platform; the final 0 keeps
  // a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  bench::HeadlessRun run;
  try {
    std::printf("%.3f\n", bench::BuildSeconds(argv[2], argv[3], argv[4]));
  } catch (const std::exception& e) {
    std::printf("FAILED: %s\n", e.what());
  } catch (...) {
    std::printf("FAILED: an exception that is not std::exception\n");
  }
  // A caught failure still exits with 0, so the parent tells it from a time by the text, which
  // does not parse as a number.
  return 0;
}

// What one child reported.
struct Result {
  bool ok = false;
  double seconds = 0;
  std::string text;
};

// popen returns without waiting for the child, so two calls in a row give two running builds. The
// caller must hand the pipe to Finish, which closes it.
FILE* StartChild(const std::string& self, const std::filesystem::path& file,
                 const std::filesystem::path& settings, const std::string& user) {
  const std::string command =
      "'" + self + "' --child '" + file.string() + "' '" + settings.string() + "' '" + user + "'";
  return popen(command.c_str(), "r");
}

Result Finish(FILE* child) {
  Result result;
  if (child == nullptr) {
    result.text = "FAILED: the process did not start";
    return result;
  }
  char line[4096];
  while (std::fgets(line, sizeof line, child) != nullptr) result.text += line;
  // Reading to end of file comes first; pclose then waits for the child to exit and gives its
  // status.
  const int status = pclose(child);
  // With the final newline left on, the search below would find it and the tail would be empty.
  while (!result.text.empty() && (result.text.back() == '\n' || result.text.back() == '\r'))
    result.text.pop_back();
  // The time is the child's last line; anything before it is what the build printed.
  const auto last = result.text.rfind('\n');
  const std::string tail = last == std::string::npos ? result.text : result.text.substr(last + 1);
  char* end = nullptr;
  const double seconds = std::strtod(tail.c_str(), &end);
  // The whole tail must be a number: "12.345" passes, while "FAILED: x" or an empty tail stops
  // strtod at the first character.
  result.ok = status == 0 && end != tail.c_str() && *end == '\0';
  if (result.ok) result.seconds = seconds;
  if (!result.ok && status != 0) result.text += " (exit status " + std::to_string(status) + ")";
  return result;
}

// A second run user who sees the same employees as the generated one.
void AddSecondUser(const std::filesystem::path& file, const std::string& user) {
  db::Connection connection(file.string());
  connection.Connect();
  // WHERE 0 copies the columns but no rows, so the user can be changed in the copy without naming
  // the other columns.
  connection.ExecScript("CREATE TEMP TABLE SECOND AS SELECT * FROM EMPSERV WHERE 0");
  sqlite3_stmt* copy = nullptr;
  sqlite3_prepare_v2(connection.handle(), "INSERT INTO SECOND SELECT * FROM EMPSERV WHERE USERID = ?1", -1,
                     &copy, nullptr);
  sqlite3_bind_text(copy, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(copy);
  sqlite3_finalize(copy);
  sqlite3_stmt* rename = nullptr;
  sqlite3_prepare_v2(connection.handle(), "UPDATE SECOND SET USERID = ?1", -1, &rename, nullptr);
  sqlite3_bind_text(rename, 1, kSecondUser, -1, SQLITE_STATIC);
  sqlite3_step(rename);
  sqlite3_finalize(rename);
  connection.ExecScript("INSERT INTO EMPSERV SELECT * FROM SECOND; DROP TABLE SECOND");
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before the sizes are read, since a child's arguments are paths and a user.
  if (argc == 5 && std::string(argv[1]) == "--child") return RunChild(argc, argv);
  const std::vector<int> sizes = bench::CompanySizes(argc, argv, {40000});
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::filesystem::path dir = bench::ScratchDir("gl_bench_twousers");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto settings = dir / "VARDO.Ini";
  std::ofstream(settings).close();
  bool all_met = true;
  for (int employees : sizes) {
    gen::CompanyOptions options;
    options.employees = employees;
    const auto file = dir / ("company-" + std::to_string(employees) + ".db");
    gen::MakeCompany(file, options, GL_SCHEMA_DIR);
    AddSecondUser(file, options.user);
    const std::vector<std::string> users = {options.user, kSecondUser};
    std::vector<Result> alone;
    // Finish wraps StartChild here, so one build ends before the next begins.
    for (const std::string& user : users) alone.push_back(Finish(StartChild(self, file, settings, user)));
    std::vector<FILE*> children;
    // Both children are started before either is waited for; finishing them inside this loop would
    // run them one after the other.
    for (const std::string& user : users) children.push_back(StartChild(self, file, settings, user));
    std::vector<Result> together;
    for (FILE* child : children) together.push_back(Finish(child));
    std::printf("%d employees, two users building at once (target: both complete, each within 1.5x alone)\n",
                employees);
    for (size_t i = 0; i < users.size(); ++i) {
      std::printf("  %-6s alone: ", users[i].c_str());
      if (alone[i].ok) {
        std::printf("%8.3f s", alone[i].seconds);
      } else {
        std::printf("%s", alone[i].text.c_str());
      }
      std::printf("   together: ");
      if (!together[i].ok) {
        std::printf("DID NOT COMPLETE: %s   -> NOT MET\n", together[i].text.c_str());
        all_met = false;
      } else if (alone[i].ok) {
        // For example, 6.0 s alone and 7.5 s together give 1.25, which is met; 9.3 s together
        // gives 1.55, which is not.
        const double ratio = together[i].seconds / alone[i].seconds;
        std::printf("%8.3f s   ratio %.2f -> %s\n", together[i].seconds, ratio,
                    ratio <= 1.5 ? "met" : "NOT MET");
        all_met = all_met && ratio <= 1.5;
      } else {
        std::printf("%8.3f s   (no time alone to compare)\n", together[i].seconds);
        all_met = false;
      }
    }
    std::fflush(stdout);
    std::filesystem::remove(file);
  }
  std::filesystem::remove_all(dir);
  std::printf("two-user target: %s\n", all_met ? "met" : "NOT MET");
  return 0;
}
