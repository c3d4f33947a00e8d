// Report templates: our own line-oriented text format that lays out bands and components and binds
// handlers by name (described in docs/report.md).
#pragma once

#include <map>
#include <string>

#include "platform/report/model.h"

namespace report {

// Handlers a template may bind by name.
struct Handlers {
  std::map<std::string, GetTextHandler, std::less<>> get_text;
  std::map<std::string, BeforeGenerateHandler, std::less<>> before_generate;
};

// Replaces the layout of report (page set-up, bands, groups, components) by the template in path. A
// file that cannot be read or parsed raises ReportError naming the file (and the line); the report's
// layout is then left as it was.
void LoadTemplate(Report& report, const std::string& path, const Handlers& handlers = {});
// The same from text; file_name is used in error messages.
void LoadTemplateText(Report& report, const std::string& text, const std::string& file_name,
                      const Handlers& handlers = {});

}  // namespace report
