// Reference window: captions, entry limits, two-digit years, entries kept between shows.
#include "gldialog/reference.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/ui/windows.h"

namespace {

TEST(TFormRef, LabelsEntriesAndLimits) {
  TFormRef f;
  EXPECT_EQ(f.windowTitle(), "Reference");
  EXPECT_EQ(f.Label3->text(), "Posting Date");
  EXPECT_EQ(f.Label1->text(), "Transaction Ref:");
  EXPECT_EQ(f.Label2->text(), "Description");
  EXPECT_EQ(f.wwDBEditRef->maxLength(), 10);
  EXPECT_EQ(f.wwDBEditDesc->maxLength(), 25);
  // QLineEdit cuts text set by code at maxLength as well: the 13 characters of REF-2024-0001
  // become the first 10.
  f.wwDBEditRef->setText("REF-2024-0001");
  EXPECT_EQ(f.wwDBEditRef->text(), "REF-2024-0");
  // The cut counts characters, not words: "January payroll accruals" is 24 long, so the 25th
  // character kept is the space after it.
  f.wwDBEditDesc->setText("January payroll accruals and reversals");
  EXPECT_EQ(f.wwDBEditDesc->text(), "January payroll accruals ");
}

TEST(TFormRef, TwoDigitYearsCountFromNineteenFifty) {
  struct Case {
    const char* text;
    QDate date;
  };
  // Dates are read day first. With 1950 as the first year of the century window, 49 becomes 2049
  // while 50 becomes 1950; a four-digit year such as 1949 is taken as written. Impossible days or
  // months, a three-digit year and plain words give no date.
  const Case cases[] = {
      {"1/3/49", QDate(2049, 3, 1)},
      {"01/03/50", QDate(1950, 3, 1)},
      {"31/12/99", QDate(1999, 12, 31)},
      {"1/1/00", QDate(2000, 1, 1)},
      {"29/2/24", QDate(2024, 2, 29)},
      {"15/06/1949", QDate(1949, 6, 15)},
      {"31/02/20", QDate()},
      {"1/13/20", QDate()},
      {"1/3/123", QDate()},
      {"abc", QDate()},
  };
  for (const Case& c : cases) {
    const auto date = TwoDigitYearDateEdit::ParseDateText(c.text, 1950);
    // An invalid QDate in the table stands for "no value", so value_or turns a nullopt into the
    // same thing before comparing.
    EXPECT_EQ(date.value_or(QDate()), c.date) << c.text;
  }
}

TEST(TFormRef, TypedTwoDigitYearBecomesTheDateOfThePicker) {
  TFormRef f;
  f.wwDBDateTimePicker1->setDate(QDate(2024, 1, 31));
  EXPECT_EQ(f.wwDBDateTimePicker1->text(), "31/01/2024");
  // Typing goes through the line edit inside the picker. Text set there becomes the picker's date
  // when interpretText is called.
  auto* edit = f.wwDBDateTimePicker1->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  for (const auto& [typed, expected] :
       {std::pair{"15/6/49", QDate(2049, 6, 15)}, {"15/06/50", QDate(1950, 6, 15)}}) {
    edit->setText(typed);
    f.wwDBDateTimePicker1->interpretText();
    EXPECT_EQ(f.wwDBDateTimePicker1->date(), expected) << typed;
  }
}

TEST(TFormRef, InstanceKeepsItsEntriesFromOneShowToTheNext) {
  ui::ScriptedWindows windows;
  ui::ScopedService<ui::WindowService> guard(&windows);
  TFormRef f;
  f.wwDBDateTimePicker1->setDate(QDate(2024, 2, 29));
  f.wwDBEditRef->setText("JV0224");
  f.wwDBEditDesc->setText("Feb payroll");
  // With nothing scripted for the window, ShowModal returns Rejected, so the entries have to
  // survive a rejected show too.
  EXPECT_EQ(f.ShowModal(), QDialog::Rejected);
  EXPECT_EQ(f.ShowModal(), QDialog::Rejected);
  EXPECT_EQ(windows.Shown(), (std::vector<std::string>{"FormRef", "FormRef"}));
  EXPECT_EQ(f.wwDBDateTimePicker1->date(), QDate(2024, 2, 29));
  EXPECT_EQ(f.wwDBEditRef->text(), "JV0224");
  EXPECT_EQ(f.wwDBEditDesc->text(), "Feb payroll");
}

TEST(TFormRef, CloseButtonClosesTheWindow) {
  TFormRef f;
  f.show();
  EXPECT_EQ(f.BitBtn1->text(), "&Close");
  f.BitBtn1->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Rejected);
}

}  // namespace
