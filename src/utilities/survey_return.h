// The labour market survey return: the questionnaire's fixed layout, every figure read from the
// survey user's P_HIST3 cells just before the detail band prints.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/report/model.h"
#include "platform/report/page_model.h"
#include "platform/sys/currency.h"
#include "utilities/survey_count.h"

namespace utilities {

inline constexpr const char* kSurveyReturnCaption = "Labour Market Survey";
inline constexpr const char* kSurveyErrorListingTitle = "Error listing";

// The survey user's cells; a cell without its row reads 0.
class SurveyCells {
 public:
  SurveyCells(db::Connection& connection, std::string user_id);
  ~SurveyCells();
  SurveyCells(const SurveyCells&) = delete;
  SurveyCells& operator=(const SurveyCells&) = delete;

  sys::Currency SurveyCell2(std::string_view part, std::string_view column);
  sys::Currency SurveyCell3(std::string_view part, std::string_view category, std::string_view column);
  // The row of the part and section whose CST_CODE is blank.
  sys::Currency SurveyCell4(std::string_view part, std::string_view section, std::string_view column);
  sys::Currency SurveyAgeCell(std::string_view band, std::string_view letter, std::string_view column);
  // (a) + (b) - (c) of a residency letter.
  sys::Currency SurveyNetCell(std::string_view letter, std::string_view column);

 private:
  sys::Currency Cell(const std::vector<std::string>& key, std::string_view column);
  std::string user_id_;
  std::unique_ptr<db::Table> matrix_;
};

// One figure label of the return: the cell it shows and its picture.
struct SurveyFigure {
  std::string label;
  std::function<sys::Currency(SurveyCells&)> cell;
  std::string format;  // "0" or "0.00"
};

// What the return prints besides the cells.
struct SurveyReturnInput {
  std::string UserId;      // whose cells
  std::string PeriodText;  // "YYYYMM": the survey year
  SurveyDates Dates;
  std::string SystemName;
};

class SurveyReturn {
 public:
  explicit SurveyReturn(SurveyReturnInput input);

  report::Report& ppReport1() { return report_; }
  const std::vector<SurveyFigure>& Figures() const { return figures_; }

  // Lays the return out over the cells of the user (one detail band).
  report::Document Generate(db::Connection& connection);

  // ---- Label text handlers.
  std::string ppLabel1GetText() const;   // title
  std::string ppLabel5GetText() const;   // reference date
  std::string ppLabel12GetText() const;  // the period "DD.MM.YY to DD.MM.YY"
  std::string ppLabel24GetText() const;  // period end
  std::string ppLabel79GetText() const;  // period end as month and year
  std::string ppLabel31GetText() const;  // system name

 private:
  void Build();
  SurveyReturnInput input_;
  report::Report report_;
  std::vector<SurveyFigure> figures_;
};

// The run's problem listing: landscape A4, "Error listing" over the column "Description".
report::Document SurveyErrorListing(const std::vector<std::string>& messages);

}  // namespace utilities
