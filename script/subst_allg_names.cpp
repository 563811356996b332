// subst_ALLG's names of the context: its folder ("DBNAME"), its procedure file ("DBPNAME",
// "DBQNAME" and the parts "DBQPATH", "DBQFINAME", "DBQEXT") and its view ("MSKNAME").
#include "base/path_text.h"
#include "script/subst_allg_call.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <string>

namespace {

// The procedure file's name held by the context, or "".
const char* module_name(const AllgCall& call) {
    // Stands in for a missing working-data context with an empty text, so the callers test a
    // single case, the empty name, and need no null check.
    return call.wd != nullptr ? call.wd->getModuleName() : "";
}

} // namespace

// The keyword table sets nameCase for this call, so the caller adjusts the upper or lower case of
// the result unless format letters were applied.
SubstResult allg_folder_name(AllgCall& call, int) {
    const char* name = call.wd != nullptr ? call.wd->getFolderName() : "";
    if (*name == '\0')
        return SubstResult::declined();
    return SubstResult::replaced(name);
}

SubstResult allg_procedure_name(AllgCall& call, int) {
    const char* name = module_name(call);
    if (*name == '\0')
        return SubstResult::declined();
    return SubstResult::replaced(name);
}

SubstResult allg_procedure_directory(AllgCall& call, int) {
    const char* name = module_name(call);
    if (*name == '\0')
        return SubstResult::declined();
    // Both ends of the range point into the same text, so the result is whatever precedes the base
    // name. A bare file name gives an empty range, which still replaces the call with nothing
    // instead of declining.
    return SubstResult::replaced(std::string(name, static_cast<const char*>(basename_ptr(name))));
}

SubstResult allg_procedure_file_name(AllgCall& call, int) {
    std::string file = basename_ptr(module_name(call));
    strip_ext(file.data(), file.c_str());
    // strip_ext works inside the string's buffer and leaves its size unchanged; the size is cut to
    // the new terminator before empty() is asked.
    file.resize(std::strlen(file.c_str()));
    if (file.empty())
        return SubstResult::declined();
    return SubstResult::replaced(file);
}

SubstResult allg_procedure_extension(AllgCall& call, int) {
    const char* extension = file_ext(module_name(call));
    if (*extension == '\0')
        return SubstResult::declined();
    return SubstResult::replaced(extension);
}

SubstResult allg_view_name(AllgCall& call, int) {
    const std::optional<std::string> name =
        take_heap_text(call.wd != nullptr ? call.wd->getViewName() : nullptr);
    // Only an absent name declines here; there is no test for an empty one as in the folder and
    // procedure names.
    if (!name)
        return SubstResult::declined();
    return SubstResult::replaced(*name);
}
