// Qt form of the desktop service.
#include "platform/ui/desktop.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace ui {

Desktop& CurrentDesktop() { return CurrentSlot<Desktop, QtDesktop>::Get(); }
Desktop* SetCurrent(Desktop* service) { return CurrentSlot<Desktop, QtDesktop>::Set(service); }

bool QtDesktop::OpenWithDefaultApp(const std::string& path) {
  // fromLocalFile builds the URL from a plain path, so a character such as # in a file name stays
  // part of the name instead of starting a fragment.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool OpenWithDefaultApp(const std::string& path) { return CurrentDesktop().OpenWithDefaultApp(path); }

}  // namespace ui
