// Loads libPO8VAK.so and calls its journal-export entry with the run parameters.
#include "glexport/povak8_loader.h"

#include <dlfcn.h>
#include <stdexcept>

#include "frame/secrets.h"
#include "glexport/povak8_abi.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"

namespace glexport {

// Works in the order load, find, hand over services, call, take services back. A failed load or
// lookup throws before anything in the library is run through its two named functions.
void CallPOVAK8(const frame::TCallerParams& params, const std::string& connect_path,
                const std::string& client_code, const std::filesystem::path& library) {
  const std::filesystem::path path = library.empty() ? frame::ExecutableDir() / POVAK8_LIBRARY_NAME : library;
  // Never unloaded: Qt keeps pointers into a library that made widgets.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is read once and kept, and a null result gets a
    // text of its own.
    const char* why = ::dlerror();
    throw std::runtime_error("The journal export library " + path.string() +
                             " cannot be loaded: " + (why != nullptr ? why : "unknown reason"));
  }
  auto* entry = reinterpret_cast<POVAK8Function*>(::dlsym(handle, POVAK8_ENTRY_NAME));
  if (entry == nullptr) {
    ::dlclose(handle);
    throw std::runtime_error("The journal export library " + path.string() +
                             " has no entry " POVAK8_ENTRY_NAME);
  }
  auto* services = reinterpret_cast<POVAK8HostServicesFunction*>(::dlsym(handle, POVAK8_HOST_SERVICES_NAME));
  // The services function is optional: a library without it is still called.
  if (services != nullptr) {
    PO8VAKHostServices mine{&ui::Messages(), &ui::Windows()};
    services(&mine);
  }
  const auto& p = params;
  // The order must match POVAK8Function argument for argument. Many neighbours share a type, so
  // the compiler would accept two swapped texts. The c_str pointers stay valid because the strings
  // outlive the call.
  entry(p.AppHandle, p.PrinterIndex, p.HideWageMode.c_str(), p.SpareFlag, p.FilterFlag.c_str(),
        p.EmpFilterSQL.c_str(), p.EmpFilterSQL2.c_str(), p.FilterCaption.c_str(), p.SpareText.c_str(),
        p.CustomFilterSQL.c_str(), p.UserId.c_str(), p.Year, p.Month, p.Spare1, p.Spare2, p.RunFlag.c_str(),
        p.CompanyId.c_str(), p.Period, p.CycleSelector, p.SystemName.c_str(), connect_path.c_str(),
        client_code.c_str());
  if (services != nullptr) services(nullptr);
  ::dlclose(handle);
}

}  // namespace glexport
