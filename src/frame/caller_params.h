// TCallerParams: the run parameters the caller of a module hands over (user, period, employee selection).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

// The system label this program's own entries hand to a module where no host names one (the test
// values of the development launcher, the demo run): report headings, file-name prefixes.
inline constexpr const char* kSystemName = "VARDO";

// The twenty slots in their order. Texts are owned copies (a null text of the caller is the empty
// text); the record is copied whole into each home (data module, dialog, batch entry). The packed
// 32-bit layout of the exported entry is made from this record at that entry, not here.
struct TCallerParams {
  void* AppHandle = nullptr;  // the host's main window; opaque here
  int32_t PrinterIndex = 0;   // negative: the default printer
  std::string HideWageMode;   // "T", "Q" or anything else (see EmployeeFilter)
  uint8_t SpareFlag = 0;      // not read
  std::string FilterFlag;     // not read
  std::string EmpFilterSQL;   // SQL condition line(s) of the caller's employee selection ("AND ...")
  std::string EmpFilterSQL2;
  std::string FilterCaption;
  std::string SpareText;        // not read
  std::string CustomFilterSQL;  // the condition used when HideWageMode is "Q"
  std::string UserId;
  int32_t Year = 0;
  int32_t Month = 0;
  int32_t Spare1 = 0;   // not read
  int32_t Spare2 = 0;   // not read
  std::string RunFlag;  // not read
  std::string CompanyId;
  int32_t Period = 0;         // YYYYMM
  int32_t CycleSelector = 0;  // 1: mid-month run "M", anything else "E"
  std::string SystemName;

  bool operator==(const TCallerParams&) const = default;
};

// The line that tells a window's user whose run it is: "Company : DEMO   Period : 202403   User : ADMIN".
inline std::string RunLineText(std::string_view company, std::string_view period, std::string_view user) {
  return "Company : " + std::string(company) + "   Period : " + std::string(period) +
         "   User : " + std::string(user);
}

}  // namespace frame
