// The mapped combo box and the radio group of the dialog windows.
#include "platform/ui/controls.h"

#include <exception>

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/messages.h"

namespace ui {

// The list is not editable, so the current text is one of the items or nothing, and Value() never
// has to deal with typed text.
MappedComboBox::MappedComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void MappedComboBox::SetItems(const std::vector<MappedItem>& items) {
  clear();
  for (const MappedItem& item : items) {
    addItem(QString::fromStdString(item.text), QString::fromStdString(item.value));
  }
  // QComboBox makes the first item added to an empty list current by itself; without this reset
  // Value() would report that item before anyone chose.
  setCurrentIndex(-1);
}

std::vector<MappedItem> MappedComboBox::Items() const {
  std::vector<MappedItem> items;
  for (int i = 0; i < count(); ++i) {
    items.push_back({itemText(i).toStdString(), itemData(i).toString().toStdString()});
  }
  return items;
}

// An item mapped to an empty value reads the same here as no selection; ItemIndex() tells the two
// apart.
std::string MappedComboBox::Value() const {
  return currentIndex() < 0 ? std::string() : currentData().toString().toStdString();
}

RadioGroup::RadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  // The layout installs itself on the group box, which is why SetItems can reach it through
  // layout().
  new QVBoxLayout(this);
}

void RadioGroup::SetItems(const std::vector<std::string>& items) {
  // The buttons there are keep their place in the Tab order: only the missing ones are made, after them.
  while (buttons_.size() > items.size()) {
    group_->removeButton(buttons_.back());
    delete buttons_.back();
    buttons_.pop_back();
  }
  // An exclusive group refuses to uncheck its checked button, so a reused button would stay
  // checked under its new text.
  group_->setExclusive(false);
  for (QRadioButton* button : buttons_) button->setChecked(false);
  group_->setExclusive(true);
  for (size_t i = 0; i < items.size(); ++i) {
    const QString text = QString::fromStdString(items[i]);
    // With three buttons and five items, indexes 0 to 2 are only relabelled and 3 and 4 get new
    // buttons.
    if (i < buttons_.size()) {
      buttons_[i]->setText(text);
      continue;
    }
    auto* button = new QRadioButton(text, this);
    // The id equals the position in buttons_, and surplus buttons leave from the back, so ids stay
    // aligned and ItemIndex() can return checkedId() directly, -1 included.
    group_->addButton(button, static_cast<int>(i));
    layout()->addWidget(button);
    if (!buttons_.empty()) QWidget::setTabOrder(buttons_.back(), button);
    buttons_.push_back(button);
  }
}

std::vector<std::string> RadioGroup::Items() const {
  std::vector<std::string> items;
  for (const QRadioButton* button : buttons_) items.push_back(button->text().toStdString());
  return items;
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

// An index outside the buttons, -1 for example, clears the choice.
void RadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < static_cast<int>(buttons_.size())) {
    buttons_[static_cast<size_t>(index)]->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked; lift that to clear the choice.
  if (QAbstractButton* checked = group_->checkedButton()) {
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

// Links neighbours pair by pair: for a, b, c it sets a before b, then b before c. Later pairs
// build on earlier ones, so the calls must run in list order.
void SetTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* widget : widgets) {
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void RunShowingErrors(const std::string& caption, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ui::Messages().Error(caption, e.what());
  }
}

}  // namespace ui
