#include "functions/builtins/vtl_utility_condition.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "interfaces/session.h"
#include "script/expr_error.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"

#include <new>
#include <string>
#include <vector>

namespace builtins {

namespace {

// A definition longer than this is cut to kShownDefinition characters and "...".
constexpr std::size_t kDefinitionLimit = 803;
constexpr std::size_t kShownDefinition = 800;

// The symbol's definition as the message shows it; the name when it has none.
std::string DefinitionText(const ExprSymbolList* list, const std::string& name) {
    char* definition = dumpfun(list, name.c_str());
    std::string text = definition != nullptr ? definition : name;
    str_free(&definition);
    if (text.size() > kDefinitionLimit)
        text = text.substr(0, kShownDefinition) + "...";
    return text;
}

} // namespace

int TestConditions(ISession& session, VTL_DB_WD* context) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const ExprSymbolList* moduleList = wd != nullptr ? wd->symbols : nullptr;
    std::vector<std::string> names;
    std::vector<const char*> items;
    try {
        if (moduleList != nullptr)
            symlist_names(moduleList, names);
        symlist_names(nullptr, names);
        for (const std::string& name : names)
            items.push_back(name.c_str());
    } catch (const std::bad_alloc&) {
        errplog(10000, "Out of Memory");
        return 0;
    }
    if (items.empty())
        return 0;
    // Nothing is preselected at first; then the condition tested last.
    LONG start = -1;
    for (;;) {
        const LONG chosen =
            session.UIChoice(items.data(), static_cast<int>(items.size()), "condition", "", start);
        if (chosen < 0 || chosen >= static_cast<LONG>(items.size()))
            return 0;
        start = chosen;
        const std::string& name = names[static_cast<std::size_t>(chosen)];
        const std::string shown = DefinitionText(moduleList, name);
        const int result = fun_eval(wd, moduleList, name.c_str());
        if (result == 1)
            session.InfoMessageF("%s -> TRUE", shown.c_str());
        else if (result == 0)
            session.InfoMessageF("%s -> FALSE", shown.c_str());
        else
            session.InfoMessageF("%s -> ERROR (%d) %s", shown.c_str(), result,
                                 expr_errtext(result));
    }
}

} // namespace builtins
