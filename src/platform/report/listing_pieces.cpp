// Report layout pieces of 5 mm high rows in 8-point type.
#include "platform/report/listing_pieces.h"

#include <utility>

namespace report::pieces {

// Builds listing components in one call each: a function adds a component to the given band, sets
// its bounds and font size, and returns it for further changes. The band owns the component, so
// the reference is good only until the band is cleared or destroyed. Field and Sum sit at the top
// of the band, while Text, Count and Var take a y and can form lower rows.
report::Component& Text(report::Band& band, std::string name, std::string caption, double x, double w,
                        double y, bool bold) {
  report::Component& c = band.Add(std::move(name), report::ComponentKind::kLabel);
  c.Caption = std::move(caption);
  c.Bounds = {x, y, w, 5};
  c.TextFont.bold = bold;
  c.TextFont.size = 8;
  return c;
}

report::Component& Field(report::Band& band, std::string name, std::string field, double x, double w,
                         std::string format) {
  report::Component& c = band.Add(std::move(name), report::ComponentKind::kDataText);
  c.DataField = std::move(field);
  c.Format = std::move(format);
  c.Bounds = {x, 0, w, 5};
  c.TextFont.size = 8;
  if (!c.Format.empty()) c.Alignment = report::Align::kRight;
  return c;
}

report::Component& Sum(report::Band& band, std::string name, std::string field, double x, double w,
                       std::string format) {
  report::Component& c = band.Add(std::move(name), report::ComponentKind::kCalc);
  // ResetGroup keeps its default, so a sum in a group footer totals that group and one in the
  // summary totals the report.
  c.Calc = report::CalcKind::kSum;
  c.DataField = std::move(field);
  c.Format = std::move(format);
  c.Bounds = {x, 0, w, 5};
  c.TextFont.size = 8;
  c.Alignment = report::Align::kRight;
  return c;
}

report::Component& Count(report::Band& band, std::string name, double x, double w, double y, int reset) {
  report::Component& c = band.Add(std::move(name), report::ComponentKind::kCalc);
  c.Calc = report::CalcKind::kCount;
  // With the default kNeverReset the count runs through the whole report, even from a group band.
  c.ResetGroup = reset;
  // Not = "0": GCC 12 takes a one-character literal assigned for overlapping copies (-Wrestrict) at -O2.
  c.Format = std::string("0");
  c.Bounds = {x, y, w, 5};
  c.TextFont.size = 8;
  return c;
}

report::Component& Var(report::Band& band, std::string name, report::SystemVar var, double x, double w,
                       double y) {
  report::Component& c = band.Add(std::move(name), report::ComponentKind::kSystemVar);
  c.Var = var;
  c.Bounds = {x, y, w, 5};
  c.TextFont.size = 8;
  return c;
}

}  // namespace report::pieces
