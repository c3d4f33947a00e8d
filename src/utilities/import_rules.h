// What the import run does to a row of its target as it adds and stores it, chosen by the target's name.
#pragma once

#include <string>

#include "platform/db/dataset.h"
#include "utilities/import_context.h"

namespace utilities {

// Raises the engine's not-built error for a target whose row rules are not written yet, so that an import
// into it stops before anything changes. target is upper case.
void RequireRowRules(const std::string& target);

// A row was added to the target (AdsTable1's new-row hook).
void AdsTable1NewRecord(ImportContext& context, db::Dataset& target);
// A row of the target is about to be stored.
void AdsTable1BeforePost(ImportContext& context, db::Dataset& target);

}  // namespace utilities
