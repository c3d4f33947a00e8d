// Fuzz target: the .xls reader (and writing back what it read) must fail only with workbook::Error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/workbook/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    workbook::Workbook book =
        workbook::Workbook::FromXlsBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    book.SaveToBytes(workbook::SaveFormat::kXls);
    book.SaveToBytes(workbook::SaveFormat::kCsvUnicode);
  } catch (const workbook::Error&) {
  }
  return 0;
}
