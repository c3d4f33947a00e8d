// Opening a file with the desktop's default application, behind a service with a Qt and a recording form.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/service.h"

namespace ui {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Hands the file to the application the desktop associates with it; false when the desktop refused.
  virtual bool OpenWithDefaultApp(const std::string& path) = 0;
};

Desktop& CurrentDesktop();
Desktop* SetCurrent(Desktop* service);

// QDesktopServices::openUrl on the file's local URL.
class QtDesktop : public Desktop {
 public:
  bool OpenWithDefaultApp(const std::string& path) override;
};

// Records the paths instead of opening them (tests and batch runs).
class ScriptedDesktop : public Desktop {
 public:
  bool OpenWithDefaultApp(const std::string& path) override {
    opened_.push_back(path);
    return true;
  }
  const std::vector<std::string>& Opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

// The current service's OpenWithDefaultApp.
bool OpenWithDefaultApp(const std::string& path);

}  // namespace ui
