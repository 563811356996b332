// The common start of the export chain's steps.
#include "exchange/export_step.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "script/vtl_db_wd.h"

namespace exchange {

std::string SubstitutedText(const CPublicFuncVTL& function, VTL_DB_WD* context,
                            const std::string& text) {
    char* substituted = function.Substitute(context, text.c_str());
    std::string result = substituted != nullptr ? substituted : "";
    str_free(&substituted);
    return result;
}

std::optional<std::string> SubstitutedStepArgument(const CPublicFuncVTL& function,
                                                   VTL_DB_WD* context, const char* argument) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || function.GetUser() == nullptr || empty(argument))
        return std::nullopt;
    char* substituted = function.Substitute(wd, argument);
    std::optional<std::string> line;
    if (substituted != nullptr && !empty(substituted))
        line = substituted;
    str_free(&substituted);
    return line;
}

std::optional<ExportCall> StepCall(const CPublicFuncVTL& function, VTL_DB_WD* context,
                                   const char* argument) {
    const std::optional<std::string> line = SubstitutedStepArgument(function, context, argument);
    return line ? ReadExportCall(*line) : std::nullopt;
}

} // namespace exchange
