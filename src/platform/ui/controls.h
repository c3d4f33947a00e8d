// The two choice controls of every module's windows: a combo box whose items carry a mapped value, and a
// radio group with an item index.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace ui {

// One item of a mapped combo: the text shown and the value the program reads.
struct MappedItem {
  std::string text;
  std::string value;
  bool operator==(const MappedItem&) const = default;
};

// A drop-down list of texts, each with a mapped value (an ORDER BY list, a report type number).
class MappedComboBox : public QComboBox {
 public:
  explicit MappedComboBox(QWidget* parent = nullptr);

  // Replaces the items; none is selected afterwards.
  void SetItems(const std::vector<MappedItem>& items);
  std::vector<MappedItem> Items() const;
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index) { setCurrentIndex(index); }
  // The mapped value of the current item; empty when none is selected.
  std::string Value() const;
};

// A titled group of radio buttons, one per item, with the index of the checked one.
class RadioGroup : public QGroupBox {
 public:
  explicit RadioGroup(const QString& title, QWidget* parent = nullptr);

  // Replaces the buttons; none is checked afterwards.
  void SetItems(const std::vector<std::string>& items);
  std::vector<std::string> Items() const;
  // -1 when no button is checked.
  int ItemIndex() const;
  void SetItemIndex(int index);

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

// Tab moves through widgets in the order given (the window's reading order), whatever order they were
// made in; widgets not named keep their places after them.
void SetTabOrder(std::initializer_list<QWidget*> widgets);

// Runs a handler started from the event loop: a failure is shown as an error box with the caption,
// never thrown through Qt.
void RunShowingErrors(const std::string& caption, const std::function<void()>& handler);

}  // namespace ui
