// What the import run does to a row of its target as it adds and stores it, chosen by the target's name.
#pragma once

#include <string>

#include "platform/db/dataset.h"
#include "utilities/import_context.h"

namespace utilities {

// A row was added to the target (AdsTable1's new-row hook).
void AdsTable1NewRecord(ImportContext& context, db::Dataset& target);
// A row of the target is about to be stored: the rules work on the pending row, which the caller stores
// after them; what they write elsewhere belongs to the caller's savepoint.
void AdsTable1BeforePost(ImportContext& context, db::Dataset& target);

}  // namespace utilities
