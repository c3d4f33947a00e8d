// Cell texts: pick-list displays, pictures for numbers, money and dates, header line breaks.
#include "platform/grid/column.h"

#include <gtest/gtest.h>

namespace {

using grid::Column;
using grid::DisplayText;

// DisplayText tries the column's pick list, then its picture, then the value's plain text, and a
// case pairs a column and a value with the text expected. HeaderText is separate and works on the
// title alone.
struct Case {
  const char* what;
  Column column;
  db::Value value;
  std::string shown;
};

TEST(GridColumn, DisplayTextFollowsPickListThenPictureThenPlainText) {
  // The second item has an empty display, so its value "1" is shown instead; "Q" matches no item
  // and is shown as it is.
  Column pick = Column("TYPE").PickList({{"BONUS RUN", "B"}, {"", "1"}});
  const Case cases[] = {
      {"pick display", pick, db::Value("B"), "BONUS RUN"},
      {"pick item without display shows its value", pick, db::Value("1"), "1"},
      {"value outside the pick list as stored", pick, db::Value("Q"), "Q"},
      {"money picture, exact", Column().Format("#,##0.00"), db::Value(sys::Currency::FromDouble(1234.5)),
       "1,234.50"},
      {"float picture", Column().Format("0.0"), db::Value(2.25), "2.3"},
      {"integer picture", Column().Format("000"), db::Value(7), "007"},
      {"date picture", Column().Format("dd/mm/yyyy"), db::Value(sys::Date::FromYmd(2024, 2, 29)),
       "29/02/2024"},
      {"picture ignored for text", Column().Format("0.00"), db::Value("abc"), "abc"},
      {"money without picture is its plain decimal", Column(), db::Value(sys::Currency::FromDouble(12.5)),
       "12.5"},
      {"NULL is empty", Column().Format("dd/mm/yyyy"), db::Value::Null(), ""},
  };
  // The picture "0.0" turns 2.25 into 2.3, so a half rounds up here and not to the even digit.
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.column, c.value), c.shown) << c.what;
}

TEST(GridColumn, TildeInTitleBreaksTheHeaderLine) {
  EXPECT_EQ(grid::HeaderText("Normal~Days/Hours"), "Normal\nDays/Hours");
  EXPECT_EQ(grid::HeaderText("Key"), "Key");
}

}  // namespace
