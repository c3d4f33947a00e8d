// The "Reference" window that asks for the posting date, transaction reference and description of a
// text upload file.
#pragma once

#include <optional>

#include <QDateEdit>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// A date edit that reads a typed two-digit year into the hundred years from its epoch (1950:
// "1/3/49" is 1 March 2049, "1/3/50" 1 March 1950). Four-digit years are taken as they are.
class TwoDigitYearDateEdit : public QDateEdit {
 public:
  explicit TwoDigitYearDateEdit(QWidget* parent = nullptr);
  int Epoch = 1950;

  // Day/month/year text ("d/m/yy" or "d/m/yyyy") as a date; nullopt when it is none.
  static std::optional<QDate> ParseDateText(const QString& text, int epoch);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  QDateTime dateTimeFromText(const QString& text) const override;
};

class TFormRef : public QDialog {
 public:
  explicit TFormRef(QWidget* parent = nullptr);

  // Shows the window modally through the window service; scripted, it closes at once and the
  // entries stay as they were set.
  int ShowModal();

  QLabel* Label3;
  TwoDigitYearDateEdit* wwDBDateTimePicker1;
  QLabel* Label1;
  QLineEdit* wwDBEditRef;
  QLabel* Label2;
  QLineEdit* wwDBEditDesc;
  QPushButton* BitBtn1;
};
