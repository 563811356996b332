/*
 * Fills a symbol list from group and entry records, decoding an entry's expression into a tree
 * where its kind has one. A named group starts a block and must come before the first entry; with
 * a context, it also creates the list if there is none. Expressions are stored in prefix order,
 * operator before operands, so dbq_read_expression can rebuild them by calling itself. Trees pass
 * upward as they are finished: an operator takes over its operands, and symlist_add receives the
 * whole tree.
 */
#include "types/dbq_symbols.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "script/expr_node.h"
#include "script/expr_symbols.h"
#include "script/time14.h"
#include "script/vtl_db_wd.h"

#include <new>
#include <string>

using namespace script;

namespace {

// Number texts are converted from at most this many characters.
constexpr std::size_t kNumberTextLimit = 63;

// The kept text of a node of type 163, 177 or 178.
int read_text_node(DbqReader* reader, int type, ExprNode** tree) {
    std::string text;
    if (dbq_get_text(reader, text) != 0)
        return kDbqShortBody;
    *tree = expr_newtext(type, text.c_str(), text.size());
    return *tree != nullptr ? 0 : kDbqNoMemory;
}

// The first 63 characters of a counted number text.
int read_number_text(DbqReader* reader, std::string& text) {
    if (dbq_get_counted(reader, text) != 0)
        return kDbqShortBody;
    if (text.size() > kNumberTextLimit)
        text.resize(kNumberTextLimit);
    return 0;
}

// A node of a number type that has no constructor of its own.
ExprNode* new_typed_node(int type) {
    // expr_newlong supplies the node; the caller then sets the value member that matches the new
    // type.
    ExprNode* node = expr_newlong(0);
    if (node != nullptr)
        node->type = type;
    return node;
}

int read_value_node(DbqReader* reader, int code, ExprNode** tree) {
    unsigned small = 0;
    std::uint32_t word = 0;
    std::string text;
    switch (code) {
    case kExprInt:
        if (dbq_get_u16(reader, small) != 0)
            return kDbqShortBody;
        *tree = new_typed_node(kExprInt);
        if (*tree != nullptr)
            (*tree)->value.integer = static_cast<std::int32_t>(small);
        break;
    case kExprLong:
        // The four bytes are taken as a signed value: 0xFFFFFFFF gives -1.
        if (dbq_get_u32(reader, word) != 0)
            return kDbqShortBody;
        *tree = expr_newlong(static_cast<std::int32_t>(word));
        break;
    case kExprBool:
        if (dbq_get_u8(reader, small) != 0)
            return kDbqShortBody;
        *tree = expr_newbool(static_cast<int>(small));
        break;
    case kExprDouble:
        if (read_number_text(reader, text) != 0)
            return kDbqShortBody;
        *tree = expr_newdouble(locale_atof(text.c_str()));
        break;
    case kExprTime:
        if (read_number_text(reader, text) != 0)
            return kDbqShortBody;
        *tree = new_typed_node(kExprTime);
        if (*tree != nullptr)
            (*tree)->value.time = str14_to_time(text.c_str());
        break;
    default:
        return read_text_node(reader, code, tree);
    }
    // The cases above leave a null tree when no node could be made; this turns it into the error
    // for all of them.
    return *tree != nullptr ? 0 : kDbqNoMemory;
}

bool is_binary(int code) {
    return code == kExprOr || code == kExprAnd || code == kExprCall || code == kExprNextArg ||
           (code >= kExprAdd && code <= kExprNotEqual);
}

bool is_unary(int code) {
    return code == kExprNot || code == kExprPlus || code == kExprMinus;
}

bool is_value(int code) {
    return (code >= kExprInt && code <= kExprTime) || code == kExprName || code == kExprFuncName;
}

// The operator node over its operands; the operands are freed when it cannot be made.
int make_operator(int code, ExprNode* left, ExprNode* right, ExprNode** tree) {
    // expr_newop takes only the first operand, so the second is set below; expr_newcall takes both
    // at once. For a unary operator right is null.
    ExprNode* node = code == kExprCall ? expr_newcall(left, right) : expr_newop(code, left);
    if (node == nullptr) {
        expr_freenode(left);
        expr_freenode(right);
        return kDbqNoMemory;
    }
    if (code != kExprCall)
        node->second = right;
    *tree = node;
    return 0;
}

} // namespace

// The type tells how many operands follow, so no lengths or brackets are needed. For the bytes
// kExprMinus, kExprInt, 5, 0 the outer call reads the operator and calls itself; the inner call
// reads kExprInt and the value 5; right stays null and make_operator puts the minus over the 5.
// Each further level costs a byte, so the record's size bounds the depth.
int dbq_read_expression(DbqReader* reader, ExprNode** tree) {
    *tree = nullptr;
    unsigned code = 0;
    if (dbq_get_u8(reader, code) != 0)
        return kDbqShortBody;
    const int type = static_cast<int>(code);
    // A null tree with result 0 is valid, also as an operand, so callers must test the result and
    // not the pointer.
    if (type == kExprNull)
        return 0;
    if (is_value(type))
        return read_value_node(reader, type, tree);
    if (!is_unary(type) && !is_binary(type)) {
        errplog(1, "unbekannter OperatorType %d", type);
        return 0;
    }
    ExprNode* left = nullptr;
    int result = dbq_read_expression(reader, &left);
    if (result != 0)
        return result;
    ExprNode* right = nullptr;
    if (is_binary(type)) {
        result = dbq_read_expression(reader, &right);
        if (result != 0) {
            // The failed call left right null, so only the finished left operand needs freeing.
            expr_freenode(left);
            return result;
        }
    }
    return make_operator(type, left, right, tree);
}

int dbq_read_group(DbqReader* reader, VTL_DB_WD* context) {
    unsigned skipped = 0;
    unsigned version = 0;
    std::string name;
    if (dbq_get_u16(reader, skipped) != 0 || dbq_get_u16(reader, version) != 0)
        return kDbqShortBody;
    if (version > 2)
        return kDbqTooNew;
    if (dbq_get_text(reader, name) != 0)
        return kDbqShortBody;
    if (name.empty())
        return 0;
    ExprSymbolList* list = nullptr;
    if (context != nullptr) {
        if (context->symbols == nullptr)
            context->symbols = new (std::nothrow) ExprSymbolList{};
        if (context->symbols == nullptr)
            return kDbqNoMemory;
        list = context->symbols;
    }
    return symlist_addblock(list, name.c_str()) == 0 ? 0 : kDbqNoMemory;
}

int dbq_read_entry(DbqReader* reader, VTL_DB_WD* context) {
    ExprSymbolList* list = context != nullptr ? context->symbols : nullptr;
    // A context without a list is refused first, because a null list stands for the process-wide
    // one, whose blocks must not answer for the context.
    if ((context != nullptr && list == nullptr) || !symlist_hasblock(list))
        return kDbqInternal;
    unsigned version = 0;
    unsigned kind = 0;
    std::string name;
    if (dbq_get_u16(reader, version) != 0)
        return kDbqShortBody;
    if (version > 3)
        return kDbqTooNew;
    if (dbq_get_u8(reader, kind) != 0 || dbq_get_text(reader, name) != 0)
        return kDbqShortBody;
    ExprNode* tree = nullptr;
    // Other kinds have no expression read and are added with a null tree.
    if (kind == kExprSymbolFun) {
        const int result = dbq_read_expression(reader, &tree);
        if (result != 0)
            return result;
    }
    // The list refuses (and frees) an entry with a blank name, which no condition could name.
    if (symlist_add(list, name.c_str(), static_cast<unsigned char>(kind), tree) != 0 &&
        !empty(name.c_str()))
        return kDbqNoMemory;
    return 0;
}
