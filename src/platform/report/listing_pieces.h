// Report layout pieces for listings built in code: labels, fields, sums, counts, system values and the
// columns of a title and a field.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/report/model.h"

// Report layout pieces of 5 mm high rows in 8-point type (positions and widths in millimetres): a
// label, a data field (right-aligned when it has a format) and the running sum of a field.
namespace report::pieces {

report::Component& Text(report::Band& band, std::string name, std::string caption, double x, double w,
                        double y = 0, bool bold = false);
report::Component& Field(report::Band& band, std::string name, std::string field, double x, double w,
                         std::string format = {});
report::Component& Sum(report::Band& band, std::string name, std::string field, double x, double w,
                       std::string format);
// The running count of the band's rows, reset by the group numbered reset.
report::Component& Count(report::Band& band, std::string name, double x, double w, double y = 0,
                         int reset = report::kNeverReset);
// A system value (date, time, page number).
report::Component& Var(report::Band& band, std::string name, report::SystemVar var, double x, double w,
                       double y = 0);

// A column of a listing: its title in the page header, its field in the detail band.
struct Column {
  const char* label;
  const char* field;
  double x, w;
  const char* format;
};

// Titles named label_prefix + field (at height label_y) and fields named field_prefix + field; each
// gets the pair to adjust.
template <size_t N>
void AddColumns(report::Report& r, const std::string& label_prefix, const std::string& field_prefix,
                const std::array<Column, N>& columns, double label_y,
                const std::function<void(const Column&, report::Component&, report::Component&)>& each = {}) {
  for (const Column& c : columns) {
    report::Component& label = Text(r.PageHeader, label_prefix + c.field, c.label, c.x, c.w, label_y, true);
    report::Component& field = Field(r.Detail, field_prefix + c.field, c.field, c.x, c.w, c.format);
    if (each) each(c, label, field);
  }
}

}  // namespace report::pieces
