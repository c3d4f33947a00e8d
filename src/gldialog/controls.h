// The choice controls of the dialog windows: the ones every module's windows share (platform/ui), named
// here as the dialog's code has always named them.
#pragma once

#include "frame/strings.h"
#include "platform/ui/controls.h"

namespace gldialog {

using frame::IsOneOf;
using ui::MappedComboBox;
using ui::MappedItem;
using ui::RadioGroup;
using ui::RunShowingErrors;
using ui::SetTabOrder;

}  // namespace gldialog
