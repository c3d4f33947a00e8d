// A small parameter table, a GL code look-up table and a scripted message service for the grid tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/grid/dataset_model.h"
#include "platform/ui/messages.h"

namespace gridtest {

// Opens a small GLPARA table narrowed to one company and a GLCODE table for look-ups, and lends
// both to a grid model. SetUp loads the SQL and opens the tables; a test then makes its own model
// and passes it to Attach. Shown reads back what the model displays while Stored asks the
// database, so a test can compare the two. The model and its columns are given plain pointers to
// tables the fixture owns, so a model must not be used after the fixture is gone.
inline constexpr const char* kSchema = R"sql(
CREATE TABLE GLPARA (
  "CODE" CHAR(8) NOT NULL DEFAULT '',
  "KEY" CHAR(8) NOT NULL DEFAULT '',
  "DESC" CHAR(30) NOT NULL DEFAULT '',
  PARAMETER CHAR(100) NOT NULL DEFAULT '',
  "TYPE" CHAR(1) NOT NULL DEFAULT '',
  GL CHAR(30) NOT NULL DEFAULT '',
  AMOUNT MONEY NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX "GLPARA.CODE2" ON GLPARA ("CODE", "KEY");
CREATE TABLE GLCODE (
  GLCODE CHAR(30) NOT NULL DEFAULT '',
  "DESC" CHAR(30) NOT NULL DEFAULT ''
);
CREATE INDEX "GLCODE.GLCODE" ON GLCODE (GLCODE);
)sql";

// KEY values repeat between companies, which the unique index allows because it covers CODE and
// KEY together. AMOUNT is left out and takes its default of 0.
inline constexpr const char* kRows = R"sql(
INSERT INTO GLPARA ("CODE","KEY","DESC",PARAMETER,"TYPE",GL) VALUES
  ('ACME','ID','Layout id','UROK','B','6000'),
  ('ACME','FILE','Journal template','/t/jn.rtm','S',''),
  ('ACME','ISOCUR','Currency','SGD','E','7000'),
  ('OTHER','ID','Layout id','KL','',''),
  ('ZED','FILE','Other file','x','','');
INSERT INTO GLCODE (GLCODE,"DESC") VALUES ('6000','Salaries'),('7000','CPF payable'),('8000','Bank');
)sql";

using Strings = std::vector<std::string>;

// Positions in the list that Columns() returns; both must change together, or Shown reads another
// column.
enum Col { kKey, kDesc, kParameter, kType, kGl };

// The company's GLPARA rows on CODE;KEY with the company stamped on new rows, as the parameter
// window shows them; the grid's messages go to a scripted service.
class GridFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fx_ = db::Fixture::FromSql(kSchema, kRows);
    table_ = std::make_unique<db::Table>(fx_->connection(), "GLPARA.ADT");
    table_->SetIndexName("CODE2");
    table_->Open();
    // The limits name only CODE, the first field of the index, so of the five rows the three of
    // ACME remain.
    table_->SetRange({"ACME"}, {"ACME"});
    // Without this a row added through the grid would carry no company and fall outside the range.
    table_->SetOnNewRecord([](db::Dataset& d) { d.SetField("CODE", "ACME"); });
    codes_ = std::make_unique<db::Table>(fx_->connection(), "GLCODE");
    codes_->SetIndexName("GLCODE");
    codes_->Open();
  }

  std::vector<grid::Column> Columns() {
    return {grid::Column("KEY", "Key", 14), grid::Column("DESC", "Description", 40),
            grid::Column("PARAMETER", "Parameter", 51),
            grid::Column("TYPE", "CYCLE~RUN", 18)
                .PickList({{"BONUS RUN", "B"}, {"SPECIAL RUN", "S"}, {"END MONTH RUN", "E"}, {"", "1"}}),
            grid::Column("GL", "GL", 30).LookupInto(grid::Lookup(codes_.get(), "GLCODE", "DESC"))};
  }

  void Attach(grid::DatasetModel& model) {
    model.SetCaption("GL Parameter Setup");
    model.SetColumns(Columns());
    model.SetDataset(table_.get());
  }

  // The KEY column as the model shows it.
  static std::vector<std::string> Shown(const grid::DatasetModel& model, int column = kKey) {
    std::vector<std::string> texts;
    for (int r = 0; r < model.rowCount(); ++r) texts.push_back(model.CellText(r, column));
    return texts;
  }

  // "KEY=PARAMETER" of every stored row of a company, in key order.
  std::vector<std::string> Stored(const std::string& code = "ACME") {
    // A separate query is not bound by the range of table_, so it can also read OTHER or ZED.
    db::Query q(fx_->connection());
    q.SetSql("SELECT \"KEY\", PARAMETER FROM GLPARA WHERE \"CODE\" = :CODE ORDER BY \"KEY\"");
    q.SetParam("CODE", code);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next())
      rows.push_back(q.FieldByName("KEY").AsString() + "=" + q.FieldByName("PARAMETER").AsString());
    return rows;
  }

  // Members are destroyed in reverse order: the tables go before the database they use, and guard_
  // goes before messages_, which it points to.
  std::unique_ptr<db::Fixture> fx_;
  std::unique_ptr<db::Table> table_;
  std::unique_ptr<db::Table> codes_;
  ui::ScriptedMessages messages_;
  ui::ScopedService<ui::MessageService> guard_{&messages_};
};

}  // namespace gridtest
