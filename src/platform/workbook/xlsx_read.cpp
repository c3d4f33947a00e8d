#include "platform/workbook/internal.h"
namespace workbook::detail {
Workbook ReadXlsx(std::string_view) { throw Error("x"); }
}  // namespace workbook::detail
