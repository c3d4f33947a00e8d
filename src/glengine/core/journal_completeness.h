// The completeness rule beside the balance rule: payroll money a build left out or posted on no account
// holds the journal as a difference does.
#pragma once

#include <string>

namespace glengine {

class TDataGL1;

// Logs (TDataGL1::LogProblem) each line of the run user's journal that carries money on an empty account.
// Answers how many.
int CheckJournalAccounts(TDataGL1& data);

// "3 problems logged" ("1 problem logged").
std::string ProblemsText(int problems);
// Why a journal with problems is held: "The journal leaves payroll money out or posts it on no account:
// 3 problems logged (see the error listing)."
std::string ProblemsHeldText(int problems);
// What a held journal says before it is exported: why it is held, and "Export it all the same?".
std::string ProblemsExportQuestion(int problems);

}  // namespace glengine
