// Walking a window's focus chain.
#include "support/tab_chain.h"

#include <QAbstractButton>
#include <QWidget>

namespace testsupport {

std::vector<QWidget*> TabChain(QWidget* window) {
  std::vector<QWidget*> chain;
  // The focus chain is a ring, so the walk ends on coming back to window, which is not listed
  // itself.
  for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
    // Measured against window, so a chain can be taken before the window is shown.
    if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window)) chain.push_back(w);
  }
  return chain;
}

std::vector<std::string> TabChainNames(QWidget* window) {
  std::vector<std::string> names;
  for (QWidget* w : TabChain(window)) {
    std::string name = w->objectName().toStdString();
    // Other unnamed widgets give an empty string, which keeps positions equal to TabChain's.
    if (name.empty())
      if (auto* button = qobject_cast<QAbstractButton*>(w)) name = button->text().toStdString();
    names.push_back(name);
  }
  return names;
}

}  // namespace testsupport
