// The widgets Tab reaches in a window, in the order it reaches them.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// The widgets of window that Tab gives focus to and that are shown with it, in the order
// QWidget::nextInFocusChain walks them from the window.
std::vector<QWidget*> TabChain(QWidget* window);
// Their object names (a radio button without one: its text).
std::vector<std::string> TabChainNames(QWidget* window);

}  // namespace testsupport
