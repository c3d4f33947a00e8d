// The openers the batch entry window calls for "Setup" and "Import".
#include "utilities/entry_windows.h"

#include "batchentry/data_entry.h"
#include "utilities/excel_template.h"
#include "utilities/import_excel_dialog.h"

namespace utilities {

void ConnectEntryWindows() {
  TDataEntry::OpenTemplates = [](TDataEntry& entry) {
    TFormExcelTemplate form(entry.DataModule().AdsConnection1, &entry);
    form.TemplateName = "OT1";
    form.ShowModal();
  };
  TDataEntry::OpenImport = [](TDataEntry& entry) {
    TFormImportExcel form(entry.DataModule().AdsConnection1, entry.Model(), &entry);
    form.CycleCode = entry.Model().CycleCode;
    form.ShowModal();
  };
}

}  // namespace utilities
