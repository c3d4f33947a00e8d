// Where export files go: the folder of the setting [PATH] EXPORT_FOLDER of VARDO.Ini, or a folder of the
// user's documents, never the program's folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sys/paths.h"

namespace frame {

inline constexpr const char* kExportFolderSection = "PATH";
inline constexpr const char* kExportFolderKey = "EXPORT_FOLDER";

// The export folder for the setting's value, with a trailing '/', created when missing (a folder that
// cannot be created is still returned; the write into it reports the failure). An empty setting gives
// $XDG_DOCUMENTS_DIR/GL Export, else ~/Documents/GL Export; "~/" at the start of the setting is the
// home folder, and a relative setting lies under the home folder.
std::string ExportFolder(std::string_view setting);

// A path as stored (GLPARA, a file-name edit; Windows paths too) turned into the path written here:
// mapped through the drive map; a name without a folder or a relative path lies in the export folder, and
// so does the name of a path on a drive the map does not name ("C:\KALVERIN\GL.XLS" gives
// <export folder>/GL.XLS) or at the root ("\GL.CSV"). An empty path stays empty.
std::string ExportPath(std::string_view stored, std::string_view setting, const sys::DriveMap& drives);

// The one rule for a file name built from data (tag values, company ids, descriptions): no folder
// separator and no drive colon, and a name of dots alone becomes empty, so the name stays in the folder
// it is put in whatever the data hold.
std::string FileNameInFolder(std::string_view name);

// A stored path with tags ("D:\out\GL_<#COMPANY>.txt") split at its last separator into the folder (with
// that separator, as written) and the name. expand fills each part between separators; every part is
// passed through CleanFileName, and a part that expand changed, like the name, also through
// FileNameInFolder: the folders are the setting's own and values from data only ever fill names.
std::pair<std::string, std::string> ExpandPathTemplate(
    std::string_view path, const std::function<std::string(std::string_view)>& expand);

}  // namespace frame
