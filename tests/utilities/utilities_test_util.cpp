// Shared set-up of the utilities' tests.
#include "utilities_test_util.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/db/query.h"

namespace utiltest {

// The member initialisers run before this body, so the database is open and the scripted messages
// and windows are already registered when the form is built. FormMsg is also set first, so the
// form never sees it unset.
UtilitiesEnv::UtilitiesEnv(std::string_view rows_sql)
    : db(db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", rows_sql)) {
  frame::FormMsg = &progress;
  form = std::make_unique<utilities::TFormReadFile>(connection());
}

// The form goes first, while FormMsg, the registered services and the connection it was given
// still exist. Clearing FormMsg afterwards leaves no pointer to the dying progress member.
UtilitiesEnv::~UtilitiesEnv() {
  form.reset();
  frame::FormMsg = nullptr;
}

std::string UtilitiesEnv::Rows(const std::string& sql) {
  db::Query q(connection());
  q.SetSql(sql);
  q.Open();
  std::string out;
  for (q.First(); !q.Eof(); q.Next()) {
    // The row separator depends on text already collected, so no rows gives "" and the rows (a,
    // empty) and (b, c) give "a|;b|c".
    if (!out.empty()) out += ";";
    for (int i = 0; i < q.FieldCount(); ++i) out += (i ? "|" : "") + q.Field(i).AsString();
  }
  return out;
}

// A query of several columns still comes back joined by '|', which callers may compare as one
// string.
std::string UtilitiesEnv::Value(const std::string& sql) { return Rows(sql); }

void UtilitiesEnv::AddOptionalColumn(const std::string& table, const std::string& column) {
  const std::string wanted = "ALTER TABLE " + table + " ADD COLUMN \"" + column + "\"";
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::SourceDir() / "schema")) {
    if (entry.path().extension() != ".sql") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const std::string prefix = "-- optional: ";
      // The match is on exact text, including the quotes around the column name. The first match
      // ends the search.
      if (line.starts_with(prefix) && line.find(wanted) != std::string::npos) {
        connection().ExecScript(line.substr(prefix.size()));
        return;
      }
    }
  }
  throw std::logic_error("no optional line adds " + table + "." + column);
}

std::filesystem::path UtilitiesEnv::Workbook(const std::string& name, const std::string& sheets_literal) {
  const auto path = dir / name;
  // The literal is pasted into the script as Python source: [[['a', 1]]] gives one sheet with 'a'
  // in A1 and 1 in B1. None leaves its cell unwritten.
  const std::string script =
      "import datetime, sys, xlwt\n"
      "b = xlwt.Workbook()\n"
      "dated = xlwt.easyxf(num_format_str='DD/MM/YYYY')\n"
      "for n, rows in enumerate(" +
      sheets_literal +
      "):\n"
      "    s = b.add_sheet('Sheet%d' % (n + 1))\n"
      "    for r, row in enumerate(rows):\n"
      "        for c, v in enumerate(row):\n"
      "            if isinstance(v, datetime.date): s.write(r, c, v, dated)\n"
      "            elif v is not None: s.write(r, c, v)\n"
      "b.save(sys.argv[1])\n";
  std::string out;
  if (testsupport::RunProgram({"/usr/bin/python3", "-c", script, path.string()}, &out) != 0)
    throw std::runtime_error("xlwt could not write " + path.string());
  return path;
}

void CheckGrab(QWidget& window) {
  window.show();
  QCoreApplication::processEvents();
  const QImage image = window.grab().toImage();
  // A failed ASSERT returns from this function only, so the calling test carries on.
  ASSERT_FALSE(image.isNull());
  int dark = 0;
  // Every second pixel both ways is sampled, about a quarter of the image, so the threshold of 100
  // stands for roughly 400 dark pixels.
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      if (qGray(image.pixel(x, y)) < 100) ++dark;
    }
  }
  EXPECT_GT(dark, 100);
  window.hide();
}

}  // namespace utiltest
