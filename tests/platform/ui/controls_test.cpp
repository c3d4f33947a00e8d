// The mapped combo box and the radio group: items, values and choosing none.
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

namespace {

TEST(MappedComboBox, ItemsCarryTheirValuesAndNoChoiceHasNoValue) {
  ui::MappedComboBox combo;
  // The second value holds a comma and a space and must come back whole.
  combo.SetItems({{"GL Line", "LINE"}, {"DR/CR", "EMPCODE,DEBIT_CREDIT desc"}});
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Value(), "");
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.Value(), "EMPCODE,DEBIT_CREDIT desc");
  // Item 1 is still chosen here, so emptying the list must also drop its value.
  combo.SetItems({});
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.Value(), "");
}

TEST(RadioGroup, ReplacedItemsStartWithNoneChecked) {
  ui::RadioGroup group("Select Period");
  group.SetItems({"Mid Month", "End month"});
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetItemIndex(1);
  EXPECT_EQ(group.ItemIndex(), 1);
  group.SetItemIndex(-1);
  EXPECT_EQ(group.ItemIndex(), -1);
  // Checks the first item before the replacement, so that the -1 below proves the new first item
  // does not inherit the check.
  group.SetItemIndex(0);
  group.SetItems({"Week1", "Week2", "Week3"});
  EXPECT_EQ(group.Items(), (std::vector<std::string>{"Week1", "Week2", "Week3"}));
  EXPECT_EQ(group.ItemIndex(), -1);
  // Index 2 exists only in the new list.
  group.SetItemIndex(2);
  EXPECT_EQ(group.ItemIndex(), 2);
}

}  // namespace
