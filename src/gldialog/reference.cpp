// The reference window.
#include "gldialog/reference.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/ui/windows.h"

namespace {
// Builds the reference window and its date edit, which accepts years typed with two digits. Typed
// text goes through one static parser; the three QDateEdit overrides try that parser first and
// fall back to Qt's own handling when it finds no date. The window hands back no entries of its
// own: they stay in its public fields, where a caller reads them after ShowModal returns.
constexpr const char* kDateFormat = "dd/MM/yyyy";
}

TwoDigitYearDateEdit::TwoDigitYearDateEdit(QWidget* parent) : QDateEdit(parent) {
  setDisplayFormat(kDateFormat);
  setCalendarPopup(true);
}

std::optional<QDate> TwoDigitYearDateEdit::ParseDateText(const QString& text, int epoch) {
  static const QRegularExpression pattern(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})\s*$)");
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  int year = m.captured(3).toInt();
  // A two-digit year starts in the epoch's own century and moves up by one when it falls before
  // the epoch: with 1950, 24 becomes 1924 and then 2024, while 75 stays 1975.
  if (m.captured(3).size() == 2) {
    year += epoch - epoch % 100;
    if (year < epoch) year += 100;
  }
  const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
  // The pattern checks digits only, so 31/02/2024 gets this far and is refused here.
  if (!date.isValid()) return std::nullopt;
  return date;
}

QValidator::State TwoDigitYearDateEdit::validate(QString& input, int& pos) const {
  // A date outside the minimum and maximum is left to the base edit to judge.
  if (auto date = ParseDateText(input, Epoch); date && *date >= minimumDate() && *date <= maximumDate())
    return QValidator::Acceptable;
  const QValidator::State state = QDateEdit::validate(input, pos);
  // A complete date with a two-digit year that the base edit refuses is still being typed.
  return state == QValidator::Invalid && ParseDateText(input + "00", Epoch) ? QValidator::Intermediate
                                                                            : state;
}

void TwoDigitYearDateEdit::fixup(QString& input) const {
  if (auto date = ParseDateText(input, Epoch)) {
    // Writes the year out in full, so 1/3/24 becomes 01/03/2024.
    input = date->toString(kDateFormat);
    return;
  }
  QDateEdit::fixup(input);
}

QDateTime TwoDigitYearDateEdit::dateTimeFromText(const QString& text) const {
  if (auto date = ParseDateText(text, Epoch)) return QDateTime(*date, QTime(0, 0));
  return QDateEdit::dateTimeFromText(text);
}

TFormRef::TFormRef(QWidget* parent) : QDialog(parent) {
  setObjectName("FormRef");
  setWindowTitle("Reference");
  Label3 = new QLabel("Posting Date", this);
  wwDBDateTimePicker1 = new TwoDigitYearDateEdit(this);
  wwDBDateTimePicker1->setObjectName("wwDBDateTimePicker1");
  Label1 = new QLabel("Transaction Ref:", this);
  wwDBEditRef = new QLineEdit(this);
  wwDBEditRef->setObjectName("wwDBEditRef");
  wwDBEditRef->setMaxLength(10);
  Label2 = new QLabel("Description", this);
  wwDBEditDesc = new QLineEdit(this);
  wwDBEditDesc->setObjectName("wwDBEditDesc");
  wwDBEditDesc->setMaxLength(25);
  BitBtn1 = new QPushButton("&Close", this);
  BitBtn1->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label3, 0, 0);
  grid->addWidget(wwDBDateTimePicker1, 0, 1);
  grid->addWidget(Label1, 1, 0);
  grid->addWidget(wwDBEditRef, 1, 1);
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(wwDBEditDesc, 2, 1);
  grid->addWidget(BitBtn1, 3, 1, Qt::AlignRight);
  // Close ends the dialog with Rejected, the same result the scripted window gives.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormRef::ShowModal() {
  ui::DialogWindow window(*this, [] { return static_cast<int>(QDialog::Rejected); });
  return ui::Windows().ShowModal(window);
}
