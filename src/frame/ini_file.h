// Read-only settings file in the Windows INI form: [SECTION] headers and KEY=value lines.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace frame {

// The whole file is read when the object is made and never written back. Sections and keys are
// matched without regard to case; a value loses the blanks around it and one pair of matching
// quotes; the first of two equal keys in a section wins; lines starting with ';' or '#' are
// comments. A file that is missing or cannot be read gives no values. Text that is not UTF-8 is
// read as Windows-1252.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(const std::filesystem::path& file);
  static IniFile FromText(std::string_view text);

  // The value of section/key, or fallback when the file has no such key.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

 private:
  void Parse(std::string_view text);
  // Upper-cased "SECTION\nKEY" -> value.
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace frame
