// Listing templates: a workbook whose sheet "Pivot" holds a data range "SourceRange" (a row of field
// references, optionally a totals row) filled with the records of a query, and "{{NAME}}" parameters in
// its texts. The convention for template authors is in docs/workbook.md ("Listing templates").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/workbook/workbook.h"

namespace workbook {

// One value of a record: its type kept; a date is the serial number of its day.
struct ListingValue {
  Value value;
  bool is_date = false;
};

struct ListingData {
  std::vector<std::string> columns;                // field names, matched without regard to case
  std::vector<std::vector<ListingValue>> records;  // one value per column
};

// Fills the template in place: the records into "SourceRange", the parameters (names without regard to
// case; an unknown name gives an empty text) into every text cell of every sheet; "Pivot" becomes the
// active sheet. Throws Error (without the file name) for a template that does not follow the convention.
void FillListingTemplate(Workbook& book, const ListingData& data,
                         const std::map<std::string, std::string>& params);

}  // namespace workbook
