// "Mapexist" with one and with two arguments.
#include "functions/builtins/named_map_conditions.h"

#include "functions/builtins/named_map.h"
#include "functions/builtins/named_map_text.h"
#include "script/cond_arg_text.h"
#include "script/cond_func_registry.h"
#include "script/vtl_db_wd.h"

namespace {

int mapexist(EvalState* state, const ExprNode* name, const ExprNode* key) {
    state->setResultBool(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    const NamedMap* maps = context != nullptr ? NamedMap::ForUser(context->getCU()) : nullptr;
    const std::optional<std::string> mapName = cond_string_value(state, name, false);
    if (maps == nullptr || !mapName)
        return 0;
    const std::string upper = builtins::MapName(mapName->c_str());
    if (key == nullptr)
        return state->setResultBool(state, maps->FindMap(upper) != nullptr);
    const std::optional<std::string> keyText = cond_string_value(state, key, false);
    return state->setResultBool(state, keyText && maps->KeyExists(upper, *keyText));
}

int mapexist1(EvalState* state, const ExprNode* name) {
    return mapexist(state, name, nullptr);
}

int mapexist2(EvalState* state, const ExprNode* name, const ExprNode* key) {
    return mapexist(state, name, key);
}

} // namespace

void RegisterMapexist() {
    condfunc_register("Mapexist", 1, cond_handler(&mapexist1));
    condfunc_register("Mapexist", 2, cond_handler(&mapexist2));
}
