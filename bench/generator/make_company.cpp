// gl_make_company: writes a demo company database and prints the journal a general build must give.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "company_gen.h"

namespace {

// The text ends at the colon without a line break, so the profile codes follow on the same line,
// each after one space.
std::string Usage() {
  std::string usage =
      "usage: gl_make_company --out <file.db> --employees N [--seed S] [--period YYYYMM] [--company CODE]\n"
      "                       [--user ID] [--schema DIR] [--run-folder DIR]\n"
      "--run-folder: the folder the company's batch run exports to (utility --batch --out), where the\n"
      "input files its run reads are written (UROK's accrual workbook); default the database's folder.\n"
      "A client code as --company adds that client's profile:";
  for (const std::string& code : gen::ClientProfileCodes()) usage += " " + code;
  return usage + "\n";
}

// Accepts a value only if the whole text is a number: stoll stops at the first character it can't
// use and reports how many it read, so "12x" gives used 2 against a size of 3 and is refused.
long long Number(const std::string& option, const std::string& text) {
  size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    // Zero can't match the size of a non-empty text, so text without a number and a number too
    // large for long long both end in the error below. Empty text has size 0 and needs its own
    // test there.
    used = 0;
  }
  if (used != text.size() || text.empty())
    throw std::invalid_argument(option + ": not a number: '" + text + "'");
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  gen::CompanyOptions options;
  std::string out;
  // The build sets this default; --schema replaces it.
  std::string schema = GL_SCHEMA_DIR;
  std::string run_folder;
  bool have_employees = false;
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& option = args[i];
      // Help stands before the test for a value because it takes none, and it returns before
      // anything is generated.
      if (option == "--help" || option == "-h") {
        std::cout << Usage();
        return 0;
      }
      if (i + 1 >= args.size()) throw std::invalid_argument(option + ": value missing");
      // Steps over the value too, so the loop's own increment lands on the next option. An option
      // given twice keeps its last value.
      const std::string& value = args[++i];
      if (option == "--out") {
        out = value;
      } else if (option == "--employees") {
        const long long n = Number(option, value);
        // The range is tested on the long long, before the cast to int could cut it.
        if (n < 1 || n > 1000000) throw std::invalid_argument("--employees: 1 to 1000000");
        options.employees = static_cast<int>(n);
        have_employees = true;
      } else if (option == "--seed") {
        options.seed = static_cast<uint64_t>(Number(option, value));
      } else if (option == "--period") {
        options.period = value;
      } else if (option == "--company") {
        options.company = value;
      } else if (option == "--user") {
        options.user = value;
      } else if (option == "--schema") {
        schema = value;
      } else if (option == "--run-folder") {
        run_folder = value;
      } else {
        throw std::invalid_argument("unknown option " + option);
      }
    }
    // Tested after the loop, so the options may come in any order.
    if (out.empty() || !have_employees) throw std::invalid_argument("--out and --employees are required");
    const gen::CompanySummary summary = gen::MakeCompany(out, options, schema);
    std::cout << "Company " << options.company << " (default workbook) and " << summary.text_company
              << " (text upload file): " << summary.employees << " employees, period " << options.period
              << ", pay run E, user " << options.user << "\n";
    if (!summary.client_profile.empty()) std::cout << "Client profile " << summary.client_profile << "\n";
    // Made absolute first: a bare name such as demo.db has an empty parent path, while its
    // absolute form gives the current folder.
    const std::filesystem::path inputs =
        run_folder.empty() ? std::filesystem::absolute(out).parent_path() : std::filesystem::path(run_folder);
    for (const auto& file : gen::WriteRunInputs(summary, inputs))
      std::cout << "Run input " << file.string() << "\n";
    std::cout << "Journal of a general build:\n" << gen::FormatExpectedJournal(summary.journal);
    return 0;
  } catch (const std::invalid_argument& e) {
    // This handler must stay ahead of the one for std::exception, its base class, which would
    // otherwise catch usage errors as well and return 1 without the usage text.
    std::cerr << "gl_make_company: " << e.what() << "\n" << Usage();
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "gl_make_company: " << e.what() << "\n";
    return 1;
  }
}
