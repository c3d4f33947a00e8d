// Calling the journal-export entry of libPO8VAK.so the way the GL run does: load, find, call.
#pragma once

#include <filesystem>
#include <string>

#include "frame/caller_params.h"

namespace glexport {

// Loads the library (default: libPO8VAK.so in the program's folder), hands over this process's
// message and window services and calls POVAK8 with the run parameters, the connect path and the
// client code. The entry shows its own failures; a library that cannot be loaded or lacks the entry
// raises std::runtime_error saying which. The library stays loaded for the life of the process.
void CallPOVAK8(const frame::TCallerParams& params, const std::string& connect_path,
                const std::string& client_code, const std::filesystem::path& library = {});

}  // namespace glexport
