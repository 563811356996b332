#pragma once
// What every step of the export chain and the import's functions do first: a call with a
// working-data context and a session, whose argument is not empty and substitutes to a text. The
// session's calling thread.

#include "exchange/export_args.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/substitution_result.h"

#include <optional>
#include <string>

namespace exchange {

// The text substituted in the context, which the caller reads naming what a failed read in it
// means (SubstitutionResult::textOr).
SubstitutionResult SubstitutedText(const CPublicFuncVTL& function, VTL_DB_WD* context,
                                   const std::string& text);

// A text told to the user or the error log (a message, a title, a reason) substituted in the
// context: a value in it that cannot be read (logged) shows as empty, so the message is still
// told; empty when the substitution gives nothing.
std::string MessageText(const CPublicFuncVTL& function, VTL_DB_WD* context,
                        const std::string& text);

// The substituted argument; none, for which the step answers -1, without a working-data context
// or session, for an empty argument and for one that substitutes to nothing.
std::optional<std::string> SubstitutedStepArgument(const CPublicFuncVTL& function,
                                                   VTL_DB_WD* context, const char* argument);

// The substituted argument read as "name [rest]"; none for the calls SubstitutedStepArgument
// refuses and for an argument without a name.
std::optional<ExportCall> StepCall(const CPublicFuncVTL& function, VTL_DB_WD* context,
                                   const char* argument);

// The step's answer for the calls SubstitutedStepArgument and StepCall refuse.
inline constexpr int kStepRefused = -1;

} // namespace exchange
