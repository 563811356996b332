#include "script/expr_relations.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/expr_recursion.h"
#include "script/expr_report.h"
#include "script/folder_type_symbol.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

using namespace script;

namespace {

constexpr int kNoValue = 1;

// The trimmed text of the record field of that name; empty when there is none.
std::string field_text(VTL_DB_WD& context, const char* name) {
    char* value = context.getFieldValueAt(context.getFieldNo(name));
    std::string text;
    if (value != nullptr) {
        trim(value, value);
        text = value;
        str_free(&value);
    }
    return text;
}

// Walks the attribute's characters: at each "$" the session variable named like the name is
// taken; the first that is not empty is the value.
std::string variable_fallback(VTL_DB_WD& context, const std::string& attribute, const char* name) {
    ISession* session = context.getCU();
    if (session == nullptr)
        return {};
    for (const char c : attribute) {
        if (c != '$')
            continue;
        const std::optional<std::string> value = session->GetEnvironment().get(name);
        if (value && !value->empty())
            return *value;
    }
    return {};
}

int attribute_relation(EvalState* state, VTL_DB_WD& context, const char* name) {
    IRecordBuffer* record = context.getIRecordBuffer();
    if (recstack_check(name, &context, record, kRecursionAttribute) != 0) {
        errplog(4722, "(%s)Recursion in Expression \"%s\"", context.getFolderName(), name);
        return -2;
    }
    std::string value = field_text(context, name);
    if (value.empty()) {
        const std::optional<std::string> attribute = getFolderTypeSymbol(&context, "AttributeRela");
        if (!attribute)
            return kNoValue;
        const RecursionScope scope(name, &context, record, kRecursionAttribute);
        value = variable_fallback(context, *attribute, name);
    }
    if (value.empty())
        return kNoValue;
    const RecursionScope scope(name, &context, record, kRecursionAttribute);
    ExprNode* tree = nullptr;
    int code = expr_compile(value.c_str(), value.size(), &tree);
    if (code != kExprOk)
        expr_reportcompile(&context, 4727, name, code);
    else
        code = expr_evalnode(state, tree);
    expr_free(&tree);
    return code;
}

// The variable-relation step; none when the folder type has no "VariablenRela".
std::optional<int> variable_relation(EvalState* state, VTL_DB_WD& context, const char* name) {
    const std::optional<std::string> attribute = getFolderTypeSymbol(&context, "VariablenRela");
    if (!attribute)
        return std::nullopt;
    IRecordBuffer* record = context.getIRecordBuffer();
    if (recstack_check(name, &context, record, kRecursionVariable) != 0) {
        errplog(4723, "(%s)Recursion in Expression \"%s\"", context.getFolderName(), name);
        return -2;
    }
    const RecursionScope scope(name, &context, record, kRecursionVariable);
    const std::string value = variable_fallback(context, *attribute, name);
    if (value.empty())
        return kNoValue;
    return state->setResultString(state, value.c_str(), 0);
}

} // namespace

int expr_resolve_relation(EvalState* state, const char* name) {
    VTL_DB_WD* context = as_vtl_db_wd(state->block.context);
    if (context == nullptr || context->getIRecordBuffer() == nullptr || name == nullptr)
        return -1;
    const int code = attribute_relation(state, *context, name);
    if (code == kExprOk)
        return code;
    return variable_relation(state, *context, name).value_or(code);
}
