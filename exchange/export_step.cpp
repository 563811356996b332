// The common start of the export chain's steps.
#include "exchange/export_step.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "script/vtl_db_wd.h"

namespace exchange {

SubstitutionResult SubstitutedText(const CPublicFuncVTL& function, VTL_DB_WD* context,
                                   const std::string& text) {
    return function.Substitute(context, text.c_str());
}

std::string MessageText(const CPublicFuncVTL& function, VTL_DB_WD* context,
                        const std::string& text) {
    return SubstitutedText(function, context, text).textOr("").value_or("");
}

std::optional<std::string> SubstitutedStepArgument(const CPublicFuncVTL& function,
                                                   VTL_DB_WD* context, const char* argument) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || function.GetUser() == nullptr || empty(argument))
        return std::nullopt;
    // An argument whose values could not be read is refused as one that gives nothing.
    std::optional<std::string> line = function.Substitute(wd, argument).textOr(std::nullopt);
    if (line && line->empty())
        return std::nullopt;
    return line;
}

std::optional<ExportCall> StepCall(const CPublicFuncVTL& function, VTL_DB_WD* context,
                                   const char* argument) {
    const std::optional<std::string> line = SubstitutedStepArgument(function, context, argument);
    return line ? ReadExportCall(*line) : std::nullopt;
}

} // namespace exchange
