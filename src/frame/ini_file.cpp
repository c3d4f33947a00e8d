// Read-only INI settings file.
#include "frame/ini_file.h"

#include <fstream>
#include <iterator>

#include "platform/sys/codepage.h"

namespace frame {
namespace {

// Turns INI text into one flat map that the lookups search. Parse decodes the text, walks it line
// by line while remembering the current section, and stores values under the string Key makes.
// ReadString and ValueExists build their search string through the same Key, so outer blanks and
// ASCII case cannot make the two sides differ; letters outside a-z keep their case.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// A parsed line holds no newline, so "A" with "BC" and "AB" with "C" stay different entries.
std::string Key(std::string_view section, std::string_view key) {
  return Upper(Trim(section)) + '\n' + Upper(Trim(key));
}

}  // namespace

IniFile::IniFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return;
  Parse(text);
}

IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  ini.Parse(text);
  return ini;
}

void IniFile::Parse(std::string_view raw) {
  if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
  // One invalid sequence makes the whole text count as Windows-1252, not just its line.
  const std::string text = sys::IsValidUtf8(raw) ? std::string(raw) : sys::Cp1252ToUtf8(raw);
  std::string section;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // For "[GL]" close is 3 and the name "GL"; without a ']' the rest of the line is the name.
      // Keys before the first header belong to section "".
      section =
          std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // The size test keeps a lone quote as a value. Blanks inside the quotes survive because
    // trimming came first.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    values_.emplace(Key(section, line.substr(0, eq)), std::string(value));  // first one wins
  }
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  auto it = values_.find(Key(section, key));
  return it == values_.end() ? std::string(fallback) : it->second;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return values_.count(Key(section, key)) != 0;
}

}  // namespace frame
