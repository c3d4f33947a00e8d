// The input files a profile's run reads, written where the run looks for them.
#include <sstream>

#include "client_profiles.h"
#include "company_gen.h"
#include "platform/workbook/workbook.h"

namespace gen {

std::vector<std::filesystem::path> WriteRunInputs(const CompanySummary& summary,
                                                  const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> written;
  const auto rows = summary.files.find("PARA3");
  if (rows == summary.files.end()) return written;
  // The accrual sits on the fourth worksheet, column A the cost centre and column L the amount.
  workbook::Workbook book;
  for (const char* name : {"Summary", "Detail", "Notes"}) book.AddSheet(name);
  workbook::Sheet& sheet = book.AddSheet("Accrual");
  std::istringstream lines(rows->second);
  for (std::string line; std::getline(lines, line);) {
    const size_t a = line.find('\t');
    const size_t l = line.find('\t', a + 1);
    const int row = std::stoi(line.substr(0, a)) - 1;
    sheet.SetAsTyped(row, 0, line.substr(a + 1, l - a - 1));
    sheet.SetAsTyped(row, 11, line.substr(l + 1));
  }
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / detail::kAccrualWorkbookName;
  book.Save(file, workbook::SaveFormat::kXls);
  written.push_back(file);
  return written;
}

}  // namespace gen
