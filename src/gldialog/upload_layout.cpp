// The OUTGL_D layout rows of a text upload file: its fields per record kind and the presence switches.
#include "gldialog/upload_layout.h"

#include <algorithm>

#include "platform/db/query.h"

namespace gldialog {

// Loads the rows of one layout id into memory in a single pass and hands them out by record kind;
// a separate query looks up three marker rows for a company. Record returns copies, so a caller's
// fields outlive a reload of the layout. Positions matter only as a width: 5 to 9 is 5 characters,
// and 9 to 5 is 0.
int32_t TUploadField::Width() const { return std::max<int32_t>(0, ColTo - ColFrom + 1); }

std::vector<TUploadField> TUploadLayout::Record(char kind) const {
  std::vector<TUploadField> fields;
  // Asking for each number in turn gives the field order, so gaps are skipped without ending the
  // record. Where two rows share a type, the first in Rows wins.
  for (int n = 1; n <= 99; ++n) {
    std::string type(1, kind);
    if (n < 10) type += '0';
    type += std::to_string(n);
    for (const TUploadField& row : Rows) {
      if (row.FieldType == type) {
        fields.push_back(row);
        break;
      }
    }
  }
  return fields;
}

TUploadLayout LoadUploadLayout(db::Connection& connection, std::string_view glid) {
  db::Query query(connection);
  query.SetSql("SELECT * FROM OUTGL_D WHERE CODE = :CODE ORDER BY FIELDTYPE");
  query.SetParam("CODE", db::Value(glid));
  query.Open();
  TUploadLayout layout;
  layout.Id = std::string(glid);
  // Checked once on the open query, because the row loop may read these columns only if they
  // exist.
  layout.HasFormatColumn = query.HasField("FORMAT");
  layout.HasDelimiterColumn = query.HasField("DELIMITER");
  for (query.First(); !query.Eof(); query.Next()) {
    TUploadField row;
    row.Code = query.FieldByName("CODE").AsString();
    row.FieldType = query.FieldByName("FIELDTYPE").AsString();
    row.FormulaCode = query.FieldByName("FORMULA_CODE").AsString();
    row.ColFrom = static_cast<int32_t>(query.FieldByName("COL_FROM").AsInteger());
    row.ColTo = static_cast<int32_t>(query.FieldByName("COL_TO").AsInteger());
    row.Desc = query.FieldByName("DESC").AsString();
    row.Value = query.FieldByName("VALUE").AsString();
    if (layout.HasFormatColumn) row.Format = query.FieldByName("FORMAT").AsString();
    if (layout.HasDelimiterColumn) row.Delimiter = query.FieldByName("DELIMITER").AsString();
    layout.Rows.push_back(std::move(row));
  }
  return layout;
}

TUploadSwitches LoadUploadSwitches(db::Connection& connection, std::string_view company) {
  db::Query query(connection);
  query.SetSql("SELECT FIELDTYPE FROM OUTGL_D WHERE CODE = :CODE AND FIELDTYPE IN ('H10', 'B10', 'T10')");
  query.SetParam("CODE", db::Value(company));
  query.Open();
  TUploadSwitches switches;
  // A row's presence alone turns its switch on; its formula and width play no part.
  for (query.First(); !query.Eof(); query.Next()) {
    const std::string type = query.FieldByName("FIELDTYPE").AsString();
    if (type == "H10") switches.Header = true;
    if (type == "B10") switches.Body = true;
    if (type == "T10") switches.Trailer = true;
  }
  return switches;
}

}  // namespace gldialog
