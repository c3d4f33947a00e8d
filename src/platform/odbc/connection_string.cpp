// Parsing and rewriting of ODBC and ADO connection strings.
#include "platform/odbc/connection_string.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/odbc/error.h"
#include "platform/odbc/text.h"

namespace odbc {
namespace {

using detail::EqualNoCase;
using detail::Trim;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Reads a value that starts at text[pos] with `open`, up to `close` (doubled close = literal).
// Returns the position after the closing character, or npos when it is missing.
size_t ReadQuoted(std::string_view text, size_t pos, char close, std::string* value) {
  // pos is the index of the opening character, so reading starts one after it. For "{a}}b};" the
  // doubled brace adds one '}', the value is "a}b" and the result is 6, the index of the
  // semicolon.
  for (size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] != close) {
      value->push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == close) {
      value->push_back(close);
      ++i;
    } else {
      return i + 1;
    }
  }
  // The closing character is missing: SplitPairs raises an error for this, while MaskPasswords
  // falls back to the next semicolon.
  return std::string_view::npos;
}

// Splits "k=v;k2=v2" where values may be quoted by one of `quotes` (ODBC: braces; ADO: " and ').
std::vector<std::pair<std::string, std::string>> SplitPairs(std::string_view text, bool ado,
                                                            const char* what) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eq = text.find('=', pos);
    size_t semi = text.find(';', pos);
    // A semicolon before the next '=' means that the '=' belongs to a later segment. In "A;B=1"
    // the word "A" becomes a key with an empty value, while blank segments add no pair.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A segment without '=' (or an empty one) carries nothing.
      if (!Trim(text.substr(pos, semi == std::string_view::npos ? text.npos : semi - pos)).empty())
        pairs.emplace_back(std::string(Trim(text.substr(pos, semi - pos))), std::string());
      if (semi == std::string_view::npos) break;
      pos = semi + 1;
      continue;
    }
    std::string key(Trim(text.substr(pos, eq - pos)));
    size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    std::string value;
    char open = v < text.size() ? text[v] : '\0';
    // Each form knows only its own quotes: a brace is plain text in ADO, and so are " and ' in
    // ODBC. '\0' stands for an unquoted value.
    char close = open == '{' && !ado ? '}' : (ado && (open == '"' || open == '\'')) ? open : '\0';
    if (close != '\0') {
      size_t end = ReadQuoted(text, v, close, &value);
      if (end == std::string_view::npos)
        throw Error(what, "the value of " + key + " is not closed with " + std::string(1, close));
      // The search starts after the closing quote, so semicolons inside the value do not split it.
      // Only blanks may stand between the quote and the next semicolon.
      semi = text.find(';', end);
      if (!Trim(text.substr(end, semi == text.npos ? text.npos : semi - end)).empty())
        throw Error(what, "unexpected text after the value of " + key);
    } else {
      // An unquoted value runs to the next semicolon and keeps any further '=': "k=a=b" gives the
      // value "a=b".
      semi = text.find(';', v);
      value = std::string(Trim(text.substr(v, semi == text.npos ? text.npos : semi - v)));
    }
    if (!key.empty()) pairs.emplace_back(std::move(key), std::move(value));
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  return pairs;
}

// Picks the values that would read back differently if written bare: blanks at the ends would be
// trimmed, a leading '{' would open a quoted value and ';' would end it. An empty value needs no
// braces.
bool NeedsBraces(std::string_view value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.back() == ' ' || value.front() == '{') return true;
  return value.find_first_of(";={}") != std::string_view::npos;
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
  ConnectionString cs;
  cs.pairs_ = SplitPairs(text, false, "connection string");
  return cs;
}

bool ConnectionString::Has(std::string_view key) const { return Get(key).has_value(); }

std::optional<std::string> ConnectionString::Get(std::string_view key) const {
  // With duplicate keys the first pair wins, the same one that Set changes.
  for (const auto& [k, v] : pairs_)
    if (EqualNoCase(k, key)) return v;
  return std::nullopt;
}

void ConnectionString::Set(std::string_view key, std::string_view value) {
  for (auto& [k, v] : pairs_) {
    if (EqualNoCase(k, key)) {
      v = std::string(value);
      return;
    }
  }
  pairs_.emplace_back(std::string(key), std::string(value));
}

void ConnectionString::Remove(std::string_view key) {
  // Removes every pair with the key, not just the first as Set would change, so no duplicate UID
  // or PWD stays behind in TranslateAdoSettings.
  std::erase_if(pairs_, [&](const auto& p) { return EqualNoCase(p.first, key); });
}

// Writes what Parse can read back: the value "a;b}" comes out as "{a;b}}};", its brace doubled
// inside the enclosing pair.
std::string ConnectionString::ToString() const {
  std::string out;
  for (const auto& [k, v] : pairs_) {
    out += k;
    out += '=';
    if (NeedsBraces(v)) {
      out += '{';
      for (char c : v) {
        out += c;
        if (c == '}') out += '}';
      }
      out += '}';
    } else {
      out += v;
    }
    out += ';';
  }
  return out;
}

// Scans the text character by character instead of splitting it into pairs, because the text may
// be a driver message with a connection string somewhere inside. "UID=a;PWD=b;DSN=c" becomes
// "UID=a;PWD=***;DSN=c".
std::string MaskPasswords(std::string_view text) {
  static constexpr std::array<std::string_view, 2> kKeys = {"pwd", "password"};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // A key counts only at the start or after one of these characters, so "mypwd=" is left alone.
    // Quotes and braces are among them to find a key that opens a nested string, such as the
    // extended properties.
    bool at_boundary = i == 0 || std::string_view(" ;\"'{\t\n").find(text[i - 1]) != std::string_view::npos;
    size_t value_start = std::string_view::npos;
    if (at_boundary) {
      for (std::string_view key : kKeys) {
        if (!StartsWithNoCase(text.substr(i), key)) continue;
        size_t j = i + key.size();
        while (j < text.size() && text[j] == ' ') ++j;
        // Without an '=' the word is ordinary text, so "password expired" is copied unchanged.
        if (j < text.size() && text[j] == '=') value_start = j + 1;
        break;
      }
    }
    if (value_start == std::string_view::npos) {
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, value_start - i));
    size_t j = value_start;
    std::string ignored;
    char open = j < text.size() ? text[j] : '\0';
    size_t end = std::string_view::npos;
    if (open == '{') end = ReadQuoted(text, j, '}', &ignored);
    if (open == '"' || open == '\'') end = ReadQuoted(text, j, open, &ignored);
    // A value without quotes runs to the next semicolon or to the end of the text, so words that
    // follow it in a message are hidden with it.
    if (end == std::string_view::npos) {
      end = text.find(';', j);
      if (end == std::string_view::npos) end = text.size();
    }
    out += "***";
    // Scanning goes on behind the value; its semicolon is copied in the next pass and then serves
    // as the boundary for the next key.
    i = end;
  }
  return out;
}

// First sorts the keys by meaning, then merges them, so the result does not depend on where the
// extended properties stand among the other keys.
AdoTranslation TranslateAdoSettings(std::string_view ado) {
  static constexpr std::array<std::string_view, 12> kAdoOnlyKeys = {"Persist Security Info",
                                                                    "Mode",
                                                                    "Connect Timeout",
                                                                    "Prompt",
                                                                    "Location",
                                                                    "Locale Identifier",
                                                                    "Workstation ID",
                                                                    "Packet Size",
                                                                    "Application Name",
                                                                    "Auto Translate",
                                                                    "Cursor Location",
                                                                    "Use Procedure for Prepare"};
  const char* what = "connection settings";
  auto pairs = SplitPairs(ado, true, what);
  AdoTranslation result;
  ConnectionString odbc_string;
  std::string data_source, catalog;
  std::vector<std::pair<std::string, std::string>> pass_through;
  for (auto& [key, value] : pairs) {
    if (EqualNoCase(key, "Provider")) {
      // "MSDASQL" has seven characters, so only a version suffix may follow: "MSDASQL.1" passes
      // and "MSDASQLX" is refused.
      if (!StartsWithNoCase(value, "MSDASQL") || (value.size() > 7 && value[7] != '.'))
        throw Error(what, "the connection provider '" + value +
                              "' is not supported: only ODBC data sources (Provider=MSDASQL) can be reached");
    } else if (EqualNoCase(key, "Extended Properties")) {
      // This replaces the whole string, which is why the other keys wait in pass_through and the
      // local variables until the loop is done.
      odbc_string = ConnectionString::Parse(value);
    } else if (EqualNoCase(key, "Data Source")) {
      data_source = value;
    } else if (EqualNoCase(key, "Initial Catalog")) {
      catalog = value;
    } else if (EqualNoCase(key, "User ID")) {
      result.user = value;
    } else if (EqualNoCase(key, "Password")) {
      // Only the fact that there was a password is kept; its value goes no further.
      result.had_password = true;
    } else if (std::none_of(kAdoOnlyKeys.begin(), kAdoOnlyKeys.end(),
                            [&](std::string_view k) { return EqualNoCase(k, key); })) {
      pass_through.emplace_back(key, value);
    }
  }
  // Keys from the extended properties take precedence, and of repeated pass-through keys the first
  // one stays.
  for (const auto& [key, value] : pass_through)
    if (!odbc_string.Has(key)) odbc_string.Set(key, value);
  // The data source is used only when no DSN, driver or file DSN already says where to connect.
  if (!data_source.empty() && !odbc_string.Has("DSN") && !odbc_string.Has("DRIVER") &&
      !odbc_string.Has("FILEDSN"))
    odbc_string.Set("DSN", data_source);
  if (!catalog.empty() && !odbc_string.Has("DATABASE")) odbc_string.Set("DATABASE", catalog);
  // A "User ID" outranks the UID, but the UID is removed either way, since the user is handed over
  // separately.
  if (auto uid = odbc_string.Get("UID")) {
    if (result.user.empty()) result.user = *uid;
    odbc_string.Remove("UID");
  }
  // Catches a password that came by the extended properties or as a pass-through PWD.
  if (odbc_string.Has("PWD")) {
    result.had_password = true;
    odbc_string.Remove("PWD");
  }
  result.connection_string = odbc_string.ToString();
  return result;
}

}  // namespace odbc
