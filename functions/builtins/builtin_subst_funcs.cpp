// The makers of the built-ins' substitution functions for the session's normal list.
#include "functions/builtins/builtin_subst_funcs.h"

#include "functions/builtins/subst_call_string_func.h"
#include "functions/builtins/subst_named_map.h"
#include "functions/builtins/subst_record_buffer.h"

namespace {

template <class Func> std::unique_ptr<SubstFunc> make(SubstFuncList* owner) {
    return std::make_unique<Func>(owner);
}

} // namespace

SubstFuncMakers BuiltinSubstFuncMakers() {
    SubstFuncMakers makers;
    makers.namedMap = &make<substNamedMap>;
    makers.recordBuffer = &make<substRecordBuffer>;
    makers.callStringFunc = &make<SubstCallStringFunc>;
    return makers;
}
