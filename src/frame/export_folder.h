// Where export files go: the folder of the setting [PATH] EXPORT_FOLDER of VARDO.Ini, or a folder of the
// user's documents, never the program's folder.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sys/paths.h"

namespace frame {

inline constexpr const char* kExportFolderSection = "PATH";
inline constexpr const char* kExportFolderKey = "EXPORT_FOLDER";
// [PATH] PROGRAM_FOLDER: where outside programs (the export program EXACT.exe) are started from.
inline constexpr const char* kProgramFolderKey = "PROGRAM_FOLDER";
// [SETTING] SHARED_FILES: Y opens the files and folders the program makes to others (the umask decides).
inline constexpr const char* kSharedFilesKey = "SHARED_FILES";

// Y, YES, T, TRUE or 1 in any case.
bool SettingIsOn(std::string_view value);

// Refused path built from data: the text names the path and the folder it had to stay in.
class UnsafePathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The export folder of a company for the setting's value, with a trailing '/', created when missing (a
// folder that cannot be created is still returned; the write into it reports the failure). An empty
// setting gives $XDG_DOCUMENTS_DIR/GL Export, else ~/Documents/GL Export; "~/" at the start of the
// setting is the home folder, and a relative setting lies under the home folder. Each company has a
// folder of its own there, named by its code cleaned as file names are (CompanyFolderName), so one
// company's file never replaces another's of the same name; an empty company gives the folder itself.
std::string ExportFolder(std::string_view setting, std::string_view company);

// The name of a company's folder under the export folder: its code trimmed, passed through
// CleanFileName and FileNameInFolder.
std::string CompanyFolderName(std::string_view company);

// The folder outside programs start from, with a trailing '/': the setting's absolute folder ("~/" the
// home folder), or the program's own folder when the setting is empty or relative. Never the working
// folder.
std::string ProgramFolder(std::string_view setting);

// A path as stored (GLPARA, a file-name edit; Windows paths too) turned into the path written here:
// mapped through the drive map; a name without a folder or a relative path lies in the company's export
// folder, and so does the name of a path on a drive the map does not name ("C:\KALVERIN\GL.XLS" gives
// <export folder>/<company>/GL.XLS) or at the root ("\GL.CSV"); an absolute path of this machine is
// the setting's own and stays. An empty path stays empty. A path that leads out of
// its folder after normalisation (a relative or drive path above the export folder, an absolute path
// above the folder before its first "..") is refused with UnsafePathError.
std::string ExportPath(std::string_view stored, std::string_view setting, std::string_view company,
                       const sys::DriveMap& drives);

// The one rule for a file name built from data (tag values, company ids, descriptions): no folder
// separator, no drive colon and no leading dot (a name of dots alone becomes empty, and none is
// hidden), so the name stays in the folder it is put in whatever the data hold.
std::string FileNameInFolder(std::string_view name);

// A stored path with tags ("D:\out\GL_<#COMPANY>.txt") split at its last separator into the folder (with
// that separator, as written) and the name. expand fills each part between separators; every part is
// passed through CleanFileName, and a part that expand changed, like the name, also through
// FileNameInFolder: the folders are the setting's own and values from data only ever fill names. A
// part that expand changed and that comes out empty is refused with UnsafePathError: an emptied folder
// would leave its separator behind ("/T2.XLS" at the root).
std::pair<std::string, std::string> ExpandPathTemplate(
    std::string_view path, const std::function<std::string(std::string_view)>& expand);

}  // namespace frame
