// Client text files of the Export Program: the BOLTAR head count, the ILDRAV files per cost centre, the
// TOZ, DRUMON and TUK journals, and DRUMON's OpenPGP step.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <QLineEdit>

#include "frame/dates.h"
#include "frame/export_folder.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/param_counter.h"
#include "platform/db/query.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/codepage.h"
#include "platform/sys/format.h"
#include "platform/sys/process.h"
#include "platform/ui/messages.h"

namespace glexport {

namespace {

using frame::TrimmedField;

constexpr const char* kPleaseWait = "Progressing... Please Wait";
constexpr const char* kGenerated = "File successfully generated";

// A field in Windows-1252 made exactly width bytes: cut, or blanks put after it (in front when right).
std::string Column(std::string_view utf8, size_t width, bool right = false) {
  // Converting first makes width count output bytes: an accented e takes two bytes in UTF-8 but
  // one in Windows-1252. Cutting after the conversion also cannot split a character.
  std::string bytes = sys::Utf8ToCp1252(utf8);
  if (bytes.size() >= width) return bytes.substr(0, width);
  // The value is shorter than width here, so the unsigned subtraction cannot wrap around.
  const std::string fill(width - bytes.size(), ' ');
  return right ? fill + bytes : bytes + fill;
}

// One record in Windows-1252. With quoting, a field holding the separator, a double quote or a line
// break is put in double quotes with its own quotes doubled, so a reader keeps the columns apart.
std::string Record(const std::vector<std::string>& fields, char separator, bool quote) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += separator;
    const std::string bytes = sys::Utf8ToCp1252(fields[i]);
    // The test looks at the converted bytes, the ones a reader will see. With quoting and a comma
    // separator, the field 5" bolt, steel is written as "5"" bolt, steel", while a field without
    // special characters stays bare. Without quoting, fields go out as they are.
    if (!quote || bytes.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
      line += bytes;
      continue;
    }
    line += '"';
    for (const char c : bytes) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

// A number for a field of width characters. Texts are cut to their fields by design; a number never is,
// since its first characters alone would say another number: a wider one refuses the file.
std::string FittingNumber(const std::string& digits, size_t width, std::string_view field,
                          std::string_view line) {
  // A value exactly as wide as the field passes; with width 7, 1234567 is accepted and 12345678
  // throws. Callers must run this before the file is committed, or the message's claim that
  // nothing was written would not hold.
  if (digits.size() > width) {
    throw std::runtime_error("The value " + digits + " does not fit the " + std::string(field) +
                             " field (width " + std::to_string(width) + ") of " + std::string(line) +
                             "; nothing was written.");
  }
  return digits;
}

// The text must already be in Windows-1252. Every line, the last one included, ends in CR LF on
// any platform.
void WriteLine(sys::AtomicFile& file, const std::string& cp1252) {
  file.Write(cp1252);
  file.Write("\r\n");
}

// No thousands separator, so an amount never brings a comma into a comma-separated record.
std::string Amount(sys::Currency value) { return sys::FormatCurrency("###0.00", value); }

// The month's short name, an apostrophe and the two-digit year: "Jan'12".
std::string MonthYear(const frame::TCallerParams& params) {
  // The remainder is padded to two digits, so 2005 gives 05 and not 5.
  return frame::MonthNameEx(params.Month, true) + "'" +
         frame::PadLeftTo(std::to_string(params.Year % 100), '0', 2);
}

// The encrypted copy gets the mode of every payroll file (the encryption program makes it by the umask);
// the plain journal beside it then goes. A copy written over the journal itself keeps it.
void RemovePlainJournal(const std::string& journal, const std::string& encrypted) {
  std::error_code ec;
  // A program that said success without writing the copy leaves the journal where it is.
  const auto size = std::filesystem::file_size(encrypted, ec);
  // Any doubt keeps the journal: a missing or empty copy, an output path that leads to the journal
  // itself, or a failed comparison. Without the equivalence test, the removal below would delete
  // the only result whenever both paths name one file.
  if (ec || size == 0 || std::filesystem::equivalent(journal, encrypted, ec) || ec) return;
  // With shared files the permissions stay as the encryption program set them; otherwise group and
  // others lose all access.
  if (!sys::SharedFiles()) {
    std::filesystem::permissions(encrypted,
                                 std::filesystem::perms::group_all | std::filesystem::perms::others_all,
                                 std::filesystem::perm_options::remove, ec);
  }
  std::filesystem::remove(journal, ec);
}

}  // namespace

// A blank path warns and throws NothingSaved. Callers ask for the path first, so a blank one ends
// the export before any query runs or a batch number is taken.
std::string TFormGLexcel2::TextFilePath(const std::string& stored) {
  if (frame::AllTrim(stored).empty()) {
    ui::Messages().Warn("Warning", "File path cannot blank");
    throw NothingSaved();
  }
  return OutputPath(frame::AllTrim(stored));
}

void TFormGLexcel2::CommitTextFile(sys::AtomicFile& file) {
  // The last check before the target is replaced: after a cancel, or when the existing file may
  // not be replaced, the throw comes before Commit. The path is added to written_ only after
  // Commit has returned.
  if (cancelled_ || !MayReplace(file.Target().string())) throw NothingSaved();
  file.Commit();
  written_.push_back(file.Target().string());
  frame::CloseProgressIfAny();
}

int64_t TFormGLexcel2::TakeBatchNumber() {
  // Each call raises the company's BATCHNO counter, so an export must call it once and reuse the
  // result in all its lines. Without a value from the counter the batch number is 0.
  return RaiseParamCounter(data_module_.AdsConnection1, state_.CompanyCode, "BATCHNO").value_or(0);
}

// Writes one fixed-width line per cost centre with its number of employees. The query decides who
// counts; the two lookups only replace the centre's code and description, and fall back to the raw
// code when nothing matches.
void TFormGLexcel2::WriteHeadcountFile() {
  const std::string path = TextFilePath(Edit1->text().toStdString());
  const sys::Date start = MonthStart();
  db::Query counts(data_module_.AdsConnection1);
  counts.Add("select cost_centre_code,count(emp_no) as KOUNT from employee");
  counts.Add("where ");
  // Someone who leaves on the start date itself still counts, someone who left the day before does
  // not. An employee without a hire date is left out, since a comparison with null is not true in
  // SQL.
  counts.Add("((termination_date is null) OR (termination_date is NOT null and termination_date >=:STDATE))");
  counts.Add("and hired_date <=:ENDDATE ");
  counts.Add("GROUP BY cost_centre_code ORDER BY cost_centre_code");
  counts.SetParam("STDATE", db::Value(start));
  counts.SetParam("ENDDATE", db::Value(frame::YearPeriodEnd(start)));
  // The table password is handed to the connection before the query that reads EMPLOYEE is opened.
  data_module_.AdsConnection1.HandTablePassword("EMPLOYEE");
  counts.Open();
  db::Dataset* centres = state_.CostCentreTable;
  // The cost centre table is optional. When present it must be indexed on CODE, because the
  // FindKey in the loop passes a code.
  if (centres != nullptr) {
    if (!centres->Active()) centres->Open();
    centres->SetIndexFields("CODE");
  }
  if (!AdsTableCode.Active()) AdsTableCode.Open();
  sys::AtomicFile file(path);
  for (; !counts.Eof(); counts.Next()) {
    const std::string code = counts.FieldByName("cost_centre_code").AsString();
    std::string centre = code;
    if (centres != nullptr && centres->FindKey({db::Value(code)}))
      centre = centres->FieldByName("COSTCTR").AsString();
    std::string desc = code;
    if (AdsTableCode.FindKey({db::Value("CST"), db::Value(code)}))
      desc = AdsTableCode.FieldByName("DESC").AsString();
    // The widths 8, 8, 50, 10, 6, 15 and 50 make 147 bytes before the line end. The two empty
    // columns hold the later ones at their positions, so a changed width shifts everything after
    // it. Descriptions may be cut, but a head count wider than 15 refuses the file.
    WriteLine(file, Column(JournalDate, 8) + Column(JournalDate, 8) + Column("", 50) + Column(centre, 10) +
                        Column("", 6) +
                        Column(FittingNumber(counts.FieldByName("KOUNT").AsString(), 15, "head count",
                                             "the line of cost centre " + frame::AllTrim(code)),
                               15, true) +
                        Column(desc, 50));
  }
  CommitTextFile(file);
  ui::Messages().Inform("Information", WithWrittenPaths("-Export Completed-"));
}

// Writes one file per cost centre description. The journal comes sorted by that description, so
// the loop changes files when the text changes; all files stay uncommitted until the loop has
// ended.
void TFormGLexcel2::DOILDRAV() {
  const std::string stored = frame::AllTrim(DirectoryEdit1->text().toStdString());
  std::filesystem::path folder = TextFilePath(stored);
  sys::MakeFolders(folder);
  const frame::TCallerParams& params = data_module_.CallerParams;
  const std::string month_year = MonthYear(params);
  // Built once and put at the top of each file. The last field joins the period and the number of
  // days in the month without a separator: period 3 with 31 days gives 331.
  const std::string header =
      Record({"001", "Payroll for the month of " + month_year,
              std::to_string(params.Period) + std::to_string(frame::DaysInMonth(params.Month, params.Year))},
             '|', false);
  const std::string date = sys::FormatDateTime("yyyymmdd", Today);

  // GLACCOUNT is the trimmed GL code followed by the cost centre's MAPCODE. COALESCE is needed
  // because joining a null would make the whole account null and lose the GL code. Ordering by
  // CST_DESC first keeps the rows of one description together.
  OpenJournal(
      "SELECT CST_DESC, DEBIT_CREDIT, GLCODE, (TRIM(GLCODE) || COALESCE((SELECT MAPCODE FROM CODE WHERE "
      "CATEGORY='CST' AND CODE=G.COST_CENTRE), '')) AS GLACCOUNT, AMOUNT FROM GLCOST G WHERE "
      "G.USERID=:USERID "
      "ORDER BY CST_DESC, DEBIT_CREDIT, GLCODE");
  db::Query lines(data_module_.AdsConnection1);
  // Only the first LINE in sort order decides, even when a GL code has several.
  lines.SetSql("SELECT DISTINCT \"LINE\" FROM GLHEADER WHERE GLCODE=:GLCODE ORDER BY \"LINE\" LIMIT 1");
  std::map<std::string, bool> whole_units;  // GL code -> its first GL line is SDF
  // Each GL code is queried once and its answer kept, whether true or false, so a long journal
  // does not repeat the query for every row.
  const auto sdf = [&](const std::string& glcode) {
    auto it = whole_units.find(glcode);
    if (it != whole_units.end()) return it->second;
    lines.Close();
    lines.SetParam("GLCODE", db::Value(glcode));
    lines.Open();
    const bool whole = !lines.Eof() && frame::AllTrim(lines.FieldByName("LINE").AsString()) == "SDF";
    return whole_units[glcode] = whole;
  };

  // Every file is kept until the last line is written: a cancel or an error leaves none of them. Two
  // descriptions that clean to one name share its file.
  std::map<std::string, std::unique_ptr<sys::AtomicFile>> files;
  // The map sorts by file name; this list keeps the order in which the files were first needed,
  // and they are committed in that order.
  std::vector<sys::AtomicFile*> order;
  sys::AtomicFile* current = nullptr;
  // Starts without a value, not as an empty text, so a first row with an empty description still
  // differs from it and opens a file. That also makes sure current is set before the first detail
  // line.
  std::optional<std::string> previous;
  frame::ShowProgress(static_cast<int>(AdsQueryGL.RecordCount()), kPleaseWait);
  for (; !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next()) {
    const std::string desc = TrimmedField(AdsQueryGL, "CST_DESC");
    if (desc != previous) {
      previous = desc;
      const std::string name = frame::FileNameInFolder(frame::CleanFileName(desc)) + "-" + date + ".csv";
      // A new name gives an empty pointer, and then the file is created and gets its header. When
      // a second description leads to a known name, its lines continue the existing file without
      // another header.
      auto& file = files[name];
      if (!file) {
        file = std::make_unique<sys::AtomicFile>(folder / name);
        order.push_back(file.get());
        WriteLine(*file, header);
      }
      current = file.get();
    }
    sys::Currency amount = AdsQueryGL.FieldByName("AMOUNT").AsCurrency();
    const std::string glcode = AdsQueryGL.FieldByName("GLCODE").AsString();
    // Dividing and multiplying by the scale drops the decimals toward zero without rounding: 12.75
    // becomes 12.00.
    if (sdf(glcode))
      amount = sys::Currency::FromRaw(amount.Raw() / sys::Currency::kScale * sys::Currency::kScale);
    const bool credit = TrimmedField(AdsQueryGL, "DEBIT_CREDIT") == "C";
    // The amount carries its side as a sign in the text: 150 on a C row is written as -150.00, on
    // any other row as 150.00.
    WriteLine(*current,
              Record({"002", "", month_year + "-Payroll", AdsQueryGL.FieldByName("GLACCOUNT").AsString(),
                      (credit ? "-" : "") + Amount(amount)},
                     '|', false));
  }
  for (sys::AtomicFile* file : order) CommitTextFile(*file);
  ui::Messages().Inform("Information", WithWrittenPaths(kGenerated));
}

// Runs the queries in turn into one file under a single title line. The fields callback is called
// once per row, with AdsQueryGL standing on that row, and must return its values in the order of
// the titles.
void TFormGLexcel2::WriteJournalRecords(const std::string& path, const std::vector<std::string>& queries,
                                        const std::vector<std::string>& titles, char separator,
                                        const std::function<std::vector<std::string>()>& fields) {
  sys::AtomicFile file(path);
  WriteLine(file, Record(titles, separator, true));
  for (const std::string& sql : queries) {
    OpenJournal(sql);
    frame::ShowProgress(static_cast<int>(AdsQueryGL.RecordCount()), kPleaseWait);
    for (; !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next()) WriteLine(file, Record(fields(), separator, true));
  }
  // Rows written before a cancel do not reach the target, because CommitTextFile throws when
  // cancelled_ is set.
  CommitTextFile(file);
}

// The two queries split the journal by whether a cost centre is filled in, so each row appears
// once: first the rows with a centre, sorted by it, then those without. The values that are the
// same on every line are worked out before the loop.
void TFormGLexcel2::DOTOZ() {
  const std::string path = TextFilePath(Edit1->text().toStdString());
  const frame::TCallerParams& params = data_module_.CallerParams;
  const std::string posting = CompanyParamText("PDATE");
  // The year has two digits but the month is not padded: January 2012 gives PAYROLL12/1.
  const std::string document = "PAYROLL" + frame::PadLeftTo(std::to_string(params.Year % 100), '0', 2) + "/" +
                               std::to_string(params.Month);
  const std::string account_type = CompanyParamText("ACCTYPE");
  // A zero becomes an empty field, so a line posted on one side shows an amount in that column
  // only.
  const auto money = [](db::Dataset& row, std::string_view field) {
    const sys::Currency value = row.FieldByName(field).AsCurrency();
    return value.IsZero() ? std::string() : Amount(value);
  };
  // An empty cost centre is stored as an empty text: both count as none.
  WriteJournalRecords(
      path,
      {"SELECT * FROM GLCOST WHERE USERID=:USERID AND COALESCE(COST_CENTRE,'')<>'' ORDER BY COST_CENTRE, "
       "GLDESC ASC",
       "SELECT * FROM GLCOST WHERE USERID=:USERID AND COALESCE(COST_CENTRE,'')='' ORDER BY GLDESC ASC"},
      {"Posting Date", "Document No.", "Account Type", "Account No.", "Description", "Debit Amount",
       "Credit Amount", "Division Code", "Department Code"},
      ',', [&]() -> std::vector<std::string> {
        const std::string centre = TrimmedField(AdsQueryGL, "COST_CENTRE");
        // The first dash parts division from department: 100-20-5 gives 100 and 20-5. Without a
        // dash the position is npos, so substr takes the whole text as division and the department
        // stays empty.
        const size_t dash = centre.find('-');
        return {posting,
                document,
                account_type,
                AdsQueryGL.FieldByName("GLCODE").AsString(),
                AdsQueryGL.FieldByName("GLDESC").AsString(),
                money(AdsQueryGL, "DEBIT"),
                money(AdsQueryGL, "CREDIT"),
                centre.substr(0, dash),
                dash == std::string::npos ? std::string() : centre.substr(dash + 1)};
      });
  ShowCompleted(frame::AllTrim(Edit1->text().toStdString()));
}

// Writes the plain journal first and then, unless CheckPrintingRpt is set, has it encrypted. The
// path is checked before the batch number is taken, so a blank path uses up no number.
void TFormGLexcel2::DODRUMON() {
  const std::string path = TextFilePath(Edit1->text().toStdString());
  const std::string taken = std::to_string(TakeBatchNumber());
  // A run number of more than 7 digits throws here, before the file is created.
  const std::string batch = frame::FitWidth(
      FittingNumber(taken, 7, "Payroll Run Number", "every journal line"), 7, false, '0', false);
  // Some titles do not match their source columns: GPID is read from CHAR2, Payroll From Date from
  // HEADER and Payroll To Date from CST_DESC. The query that fills GLCOST has to keep to that.
  WriteJournalRecords(path, {"SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY GLCODE "},
                      {"Employee No.", "Company", "Payroll Element", "Debit/Credit Indicator", "Amount",
                       "GPID", "Payroll From Date", "Payroll To Date", "Payroll Run Number", "Payroll Type"},
                      ',', [&]() -> std::vector<std::string> {
                        // COMPANY is a column only some companies' GLCOST has.
                        return {TrimmedField(AdsQueryGL, "EMPCODE"),
                                AdsQueryGL.HasField("COMPANY") ? TrimmedField(AdsQueryGL, "COMPANY") : "",
                                TrimmedField(AdsQueryGL, "GLDESC"),
                                TrimmedField(AdsQueryGL, "DEBIT_CREDIT"),
                                Amount(AdsQueryGL.FieldByName("AMOUNT").AsCurrency()),
                                TrimmedField(AdsQueryGL, "CHAR2"),
                                TrimmedField(AdsQueryGL, "HEADER"),
                                TrimmedField(AdsQueryGL, "CST_DESC"),
                                batch,
                                "S"};
                      });
  // With this setting the plain journal is the final result and encryption is skipped.
  if (state_.CheckPrintingRpt) {
    ShowCompleted(frame::AllTrim(Edit1->text().toStdString()));
    return;
  }
  EncryptJournal(path);
}

// Takes the program, recipient and output path from PGPSETUP and waits for the program to finish.
// The journal is removed only after exit code 0; each error thrown here names the journal, which
// is still in place.
void TFormGLexcel2::EncryptJournal(const std::string& journal_path) {
  db::Query setup(data_module_.AdsConnection1);
  setup.SetSql("SELECT PGPEXEPATH, CLIENTPUBLICKEYID, OUTPUTTO, SENDERPASSPHRASE FROM PGPSETUP LIMIT 1");
  setup.Open();
  if (setup.Eof()) {
    throw std::runtime_error("The journal " + journal_path +
                             " was not encrypted: the encryption setup (PGPSETUP) has no row.");
  }
  const std::string program = sys::MapStoredPath(TrimmedField(setup, "PGPEXEPATH"), Drives);
  const std::string output = OutputPath(TrimmedField(setup, "OUTPUTTO"));
  // The pass phrase travels only on descriptor 3: never in the arguments, the environment or a message.
  std::string passphrase = frame::CurrentSecrets()
                               .Find("PGP_PASSPHRASE")
                               .value_or(setup.FieldByName("SENDERPASSPHRASE").AsString());
  // --batch and --yes keep the program from asking questions and let it replace an earlier output
  // file. The loopback mode makes it take the pass phrase from the descriptor given after
  // --passphrase-fd and not from a prompt. That number must match the descriptor on which
  // RunProgramAndWait supplies the phrase.
  const std::vector<std::string> argv = {
      program,           "--batch", "--yes",     "--pinentry-mode", "loopback",
      "--passphrase-fd", "3",       "--armor",   "--recipient",     TrimmedField(setup, "CLIENTPUBLICKEYID"),
      "--output",        output,    "--encrypt", "--sign",          journal_path};
  // Everything needed from the row has been copied into strings, so the query is not held open
  // while the program runs.
  setup.Close();
  const sys::ProgramResult result =
      sys::RunProgramAndWait(argv, sys::ProgramInput{std::move(passphrase), /*CaptureErrorText=*/true});
  if (result.ExitCode == 0) {
    // The plain journal is no longer needed once its encrypted copy is complete.
    RemovePlainJournal(journal_path, output);
    return;
  }
  // The captured error text is added because the exit code alone seldom tells why encryption
  // failed.
  const std::string what = sys::ProgramFailure("encryption program", program, result) + ":";
  throw std::runtime_error(what + "\n" + frame::AllTrim(result.ErrorText) + "\nThe journal " + journal_path +
                           " was not encrypted.");
}

// Writes a tab-separated journal. Path, batch, company, currency and date are settled once before
// the loop, so all lines agree on them; the posting key is 50 for a C row and 40 for any other.
void TFormGLexcel2::DOTUK() {
  const std::string path = TextFilePath(Edit1->text().toStdString());
  const std::string batch = std::to_string(TakeBatchNumber());
  // CompanyId steps in only when the parameter is missing; one that exists but is blank gives an
  // empty company code.
  const auto company_param = CompanyParam("COMID");
  const std::string company = frame::AllTrim(company_param ? *company_param : CompanyId);
  const auto currency_param = CompanyParam("CUR");
  // SGD likewise applies only to a missing parameter, not to a blank one.
  const std::string currency = currency_param ? frame::AllTrim(*currency_param) : "SGD";
  const std::string today = sys::FormatDateTime("dd.mm.yyyy", Today);
  const std::string period = std::to_string(data_module_.CallerParams.Period);
  WriteJournalRecords(path, {"SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY GLCODE "},
                      {"Batch Number", "Document Date", "Company Code", "Currency", "Reference",
                       "Posting Key", "GL Code", "Amount in Doc Currency", "Cost Center", "Text"},
                      '\t', [&]() -> std::vector<std::string> {
                        // The same text fills Reference at 16 bytes and Text at 50, padded with
                        // blanks or cut. Overtime Allowance for 3 becomes Overtime Allowan in
                        // Reference and stays whole in Text. Column returns Windows-1252 and
                        // Record expects UTF-8, so each result is converted back; otherwise
                        // accented letters would be converted twice.
                        const std::string reference = TrimmedField(AdsQueryGL, "GLDESC") + " for " + period;
                        return {batch,
                                today,
                                company,
                                currency,
                                sys::Cp1252ToUtf8(Column(reference, 16)),
                                TrimmedField(AdsQueryGL, "DEBIT_CREDIT") == "C" ? "50" : "40",
                                TrimmedField(AdsQueryGL, "GLCODE"),
                                Amount(AdsQueryGL.FieldByName("AMOUNT").AsCurrency()),
                                TrimmedField(AdsQueryGL, "COST_CENTRE_DESC"),
                                sys::Cp1252ToUtf8(Column(reference, 50))};
                      });
  ShowCompleted(frame::AllTrim(Edit1->text().toStdString()));
}

}  // namespace glexport
