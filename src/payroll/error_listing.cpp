// The error log listing, laid out with the report layer and previewed through the window service.
#include "payroll/error_listing.h"

#include "platform/db/query.h"
#include "platform/report/model.h"
#include "platform/report/preview.h"

namespace payroll {

// Reads one user's ERRORLOG messages, lays them out as a paged report and previews it.
// ShowErrorListing drives the path: it fetches the messages, stops when there are none, and passes
// the document built from them to the preview. ErrorLogDocument needs no database, so a caller
// with messages of its own can use it alone with its own layout.
std::vector<std::string> ErrorLogMessages(db::Connection& connection, std::string_view user_id) {
  db::Query query(connection);
  query.SetSql("SELECT MSG FROM ERRORLOG WHERE USERID = :USERID ORDER BY rowid");
  query.SetParam("USERID", db::Value(user_id));
  query.Open();
  std::vector<std::string> out;
  for (query.First(); !query.Eof(); query.Next()) out.push_back(query.FieldByName("MSG").AsString());
  return out;
}

report::Document ErrorLogDocument(const std::vector<std::string>& messages, const std::string& title_text) {
  ErrorListingLayout layout;
  layout.title = title_text;
  // The argument is an ErrorListingLayout, so this picks the overload below; heading, paper and
  // orientation keep their defaults.
  return ErrorLogDocument(messages, layout);
}

report::Document ErrorLogDocument(const std::vector<std::string>& messages,
                                  const ErrorListingLayout& layout) {
  const std::string& title_text = layout.title;
  report::Report rep;
  rep.Name = title_text;
  rep.PaperSize = layout.paper;
  rep.PageOrientation = layout.orientation;
  rep.MarginLeft = rep.MarginTop = rep.MarginRight = rep.MarginBottom = 6.35;

  auto& title = rep.PageHeader.Add("Title", report::ComponentKind::kLabel);
  title.Caption = title_text;
  // The bands are 200 mm wide: Letter portrait is 215.9 mm, less two margins of 6.35 leaves 203.2.
  // The widths stay the same whatever paper the layout names.
  title.Bounds = {0, 0, 200, 7};
  title.TextFont.size = 12;
  title.TextFont.bold = true;
  title.Alignment = report::Align::kCenter;
  auto& heading = rep.PageHeader.Add("MsgHeading", report::ComponentKind::kLabel);
  heading.Caption = layout.heading;
  heading.Bounds = {0, 9, 200, 5};
  heading.TextFont.bold = true;

  auto& msg = rep.Detail.Add("Msg", report::ComponentKind::kDataText);
  // Must match the column name given to the TableSource below; layout.heading changes only the
  // printed caption.
  msg.DataField = "MSG";
  msg.Bounds = {0, 0, 200, 5};

  auto& date = rep.PageFooter.Add("PrintDate", report::ComponentKind::kSystemVar);
  date.Var = report::SystemVar::kDate;
  date.Bounds = {0, 1, 30, 5};
  auto& time = rep.PageFooter.Add("PrintTime", report::ComponentKind::kSystemVar);
  time.Var = report::SystemVar::kTime;
  time.Bounds = {32, 1, 30, 5};
  auto& page = rep.PageFooter.Add("PageNo", report::ComponentKind::kSystemVar);
  page.Var = report::SystemVar::kPage;
  page.Bounds = {170, 1, 30, 5};
  page.Alignment = report::Align::kRight;

  std::vector<std::vector<report::Value>> rows;
  rows.reserve(messages.size());
  for (const auto& m : messages) rows.push_back({report::Value(m)});
  report::TableSource source({"MSG"}, std::move(rows));
  // The report gets the address of a local, so Generate has to run before source goes out of
  // scope.
  rep.SetPipeline(&source);
  return rep.Generate();
}

bool ShowErrorListing(db::Connection& connection, std::string_view user_id) {
  const auto messages = ErrorLogMessages(connection, user_id);
  if (messages.empty()) return false;
  report::ShowPreview(ErrorLogDocument(messages), kErrorLogTitle);
  return true;
}

}  // namespace payroll
