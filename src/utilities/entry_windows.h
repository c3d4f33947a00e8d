// The batch entry's "Setup" and "Import" windows, which live here, above the batch entry library.
#pragma once

namespace utilities {

// Installs the openers of the template window ("OT1"), of the import dialog (on the entry's model
// and pay run) and of the overtime and allowance report in TDataEntry. Idempotent.
void ConnectEntryWindows();

}  // namespace utilities
