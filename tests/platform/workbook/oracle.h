// Helpers of the workbook tests: what third-party readers (xlrd, LibreOffice) see in a file we wrote.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace wbtest {

// The output of one of this folder's python scripts run on a file; the failure when the script fails.
inline std::string ScriptOn(const char* script, const char* what, const std::filesystem::path& file) {
  std::string out;
  const auto path = testsupport::SourceDir() / "tests/platform/workbook" / script;
  const int rc = testsupport::RunProgram({testsupport::kSystemPython, path.string(), file.string()}, &out);
  if (rc != 0) return std::string(what) + " failed with exit code " + std::to_string(rc) + ":\n" + out;
  return out;
}

// xlrd's reading of a .xls file, one fact per line (see xlrd_dump.py); fails the test when xlrd fails.
inline std::string XlrdDump(const std::filesystem::path& file) {
  return ScriptOn("xlrd_dump.py", "xlrd", file);
}

// Where LibreOffice is installed; tests that recalculate with it skip without it.
inline bool HaveLibreOffice() { return std::filesystem::exists("/usr/bin/soffice"); }

// The cells of a .xls file whose value LibreOffice, recalculating every formula, finds different from the
// value stored in the file, one "Sheet!A1 file=... libreoffice=..." line each, then "compared N".
inline std::string LibreOfficeDisagreements(const std::filesystem::path& file) {
  return ScriptOn("libreoffice_check.py", "LibreOffice check", file);
}

// The workbook saved again by LibreOffice as `format` ("xlsx", "xls") into `dir`: every formula computed and
// its result stored. Empty when the conversion fails.
inline std::filesystem::path LibreOfficeSaved(const std::filesystem::path& file, const std::string& format,
                                              const std::filesystem::path& dir) {
  const int rc = testsupport::RunProgram(
      {"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
       "--convert-to", format, "--outdir", dir.string(), file.string()},
      nullptr);
  const auto saved = dir / file.filename().replace_extension(format);
  return rc == 0 && std::filesystem::exists(saved) ? saved : std::filesystem::path();
}

// The text of the workbook::Error (or other exception) that `work` throws; "no error" when it throws none.
inline std::string ErrorText(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// Runs a small python program with arguments; returns its output (or the failure).
inline std::string Python(const std::string& code, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv = {testsupport::kSystemPython, "-c", code};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  const int rc = testsupport::RunProgram(argv, &out);
  if (rc != 0) return "python failed with exit code " + std::to_string(rc) + ":\n" + out;
  return out;
}

// A workbook saved by openpyxl: `lines` of python fill its active sheet `s`. Returns "ok\n" or the failure.
inline std::string OpenpyxlSaved(const std::filesystem::path& path, const std::string& lines) {
  return Python("import sys, openpyxl\nb = openpyxl.Workbook()\ns = b.active\n" + lines +
                    "b.save(sys.argv[1])\nprint('ok')\n",
                {path.string()});
}

// An .xlsx package of one sheet "S" with the given sheet XML, defined names (the inside of definedNames)
// and shared strings (the inside of sst), as a spreadsheet program saves it with cached results, which
// openpyxl cannot write. A sheet too large for a program argument is given as a python expression
// (`sheet_python`) instead. Returns "ok\n" or the failure.
inline std::string HandMadeXlsx(const std::filesystem::path& path, const std::string& sheet_xml,
                                const std::string& names_xml = {}, const std::string& strings_xml = {},
                                const std::string& sheet_python = "sys.argv[2]") {
  return Python(
      "import sys, zipfile\n"
      "main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
      "z.writestr('[Content_Types].xml', '<Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>')\n"
      "z.writestr('xl/workbook.xml', '<workbook xmlns=\"' + main + '\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
      "<definedNames>' + sys.argv[3] + '</definedNames></workbook>')\n"
      "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
      "if sys.argv[4]:\n"
      "    z.writestr('xl/sharedStrings.xml', '<sst xmlns=\"' + main + '\">' + sys.argv[4] + '</sst>')\n"
      "z.writestr('xl/worksheets/sheet1.xml', " +
          sheet_python +
          ")\n"
          "z.close()\n"
          "print('ok')\n",
      {path.string(), sheet_xml, names_xml, strings_xml});
}

}  // namespace wbtest
