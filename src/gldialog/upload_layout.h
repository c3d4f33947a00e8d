// The OUTGL_D layout rows of a text upload file: its fields per record kind and the presence switches.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frame/strings.h"
#include "platform/db/connection.h"

namespace gldialog {

using frame::IsOneOf;

// One OUTGL_D row: one field of one record.
struct TUploadField {
  std::string Code;
  std::string FieldType;    // record kind letter and two-digit number: "H01" .. "D99"
  std::string FormulaCode;  // "SPC", "FIX" or a field code of the evaluator
  int32_t ColFrom = 0;
  int32_t ColTo = 0;
  std::string Desc;
  std::string Value;
  std::string Format;     // empty when the table has no FORMAT column
  std::string Delimiter;  // empty when the table has no DELIMITER column

  // COL_TO - COL_FROM + 1; never below 0. The positions only give the width: fields are written one
  // after the other, never placed at COL_FROM.
  int32_t Width() const;
};

// The rows of one layout id, with what the table itself offers.
struct TUploadLayout {
  std::string Id;
  bool HasFormatColumn = false;     // the optional FORMAT column (found without regard to case)
  bool HasDelimiterColumn = false;  // the optional DELIMITER column
  std::vector<TUploadField> Rows;   // every row of the id, in FIELDTYPE order

  // The fields of one record kind ('H', 'B', 'D', 'T', 'G'): the rows kind + "01" .. kind + "99" in
  // that order; other FIELDTYPE texts are not fields.
  std::vector<TUploadField> Record(char kind) const;
};

// Reads OUTGL_D rows whose CODE is glid.
TUploadLayout LoadUploadLayout(db::Connection& connection, std::string_view glid);

// Which of the header, body and trailer records the company's layout has: the rows (company, "H10"),
// (company, "B10") and (company, "T10").
struct TUploadSwitches {
  bool Header = false;
  bool Body = false;
  bool Trailer = false;
};
TUploadSwitches LoadUploadSwitches(db::Connection& connection, std::string_view company);

}  // namespace gldialog
