#include "script/expr_report.h"

#include "base/error_log.h"
#include "script/expr_error.h"
#include "script/time14.h"
#include "script/vtl_db_wd.h"

#include <cstdarg>

using namespace script;

namespace {

constexpr const char* kTraceFile = "trace_ne.log";

const char* operator_text(int type) {
    switch (type) {
    case kExprOr:
        return " || ";
    case kExprAnd:
        return " && ";
    case kExprAdd:
        return " + ";
    case kExprSub:
        return " - ";
    case kExprMul:
        return " * ";
    case kExprDiv:
        return " / ";
    case kExprMod:
        return "  % ";
    case kExprGreater:
        return " > ";
    case kExprGreaterEqual:
        return " >= ";
    case kExprLess:
        return " < ";
    case kExprLessEqual:
        return " <= ";
    case kExprEqual:
        return " == ";
    case kExprNotEqual:
        return " != ";
    default:
        return nullptr;
    }
}

void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void append_format(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    out += base::FormatText(format, args);
    va_end(args);
}

} // namespace

void expr_print_to(std::string& out, const ExprNode* tree) {
    if (tree == nullptr)
        return;
    switch (tree->type) {
    case kExprInt:
    case kExprLong:
        append_format(out, " %d ", tree->value.integer);
        return;
    case kExprString:
        out += '"';
        out += tree->text();
        out += '"';
        return;
    case kExprBool:
        out += tree->value.integer != 0 ? " TRUE " : " FALSE ";
        return;
    case kExprDouble:
        append_format(out, " %lf ", tree->value.real);
        return;
    case kExprTime: {
        char stamp[15];
        append_format(out, "TIME(\"%s\")",
                      localtime14(static_cast<std::time_t>(tree->value.time), stamp));
        return;
    }
    case kExprName:
        append_format(out, " %s ", tree->text());
        return;
    case kExprFuncName:
        append_format(out, " %s", tree->text());
        return;
    case kExprNot:
    case kExprPlus:
    case kExprMinus:
        out += tree->type == kExprNot ? " !(" : tree->type == kExprPlus ? " +(" : " -(";
        expr_print_to(out, tree->first);
        out += ')';
        return;
    case kExprCall:
        expr_print_to(out, tree->first);
        out += '(';
        expr_print_to(out, tree->second);
        out += ')';
        return;
    case kExprNextArg:
        expr_print_to(out, tree->first);
        out += ", ";
        expr_print_to(out, tree->second);
        return;
    default:
        break;
    }
    if (const char* op = operator_text(tree->type)) {
        out += '(';
        expr_print_to(out, tree->first);
        out += op;
        expr_print_to(out, tree->second);
        out += ')';
        return;
    }
    append_format(out, " (unbekannter OperatorType %d) ", tree->type);
}

void expr_print(const ExprNode* tree, std::FILE* stream) {
    if (stream == nullptr)
        return;
    std::string text;
    expr_print_to(text, tree);
    std::fputs(text.c_str(), stream);
}

void expr_reporterror(const ExprNode* node, int error) {
    const int type = node != nullptr ? node->type : kExprNull;
    errplog(1111, "BedingungsFehler %d: Operator %d (%s)", error, type, expr_typename(type));
    if (node == nullptr)
        return;
    switch (type) {
    case kExprName:
    case kExprFuncName:
        errplog(1112, "\"%s\" %s", node->text(), expr_errtext(error));
        break;
    case kExprOr:
    case kExprAnd:
    case kExprNot:
        errplog(1112, "%s", expr_errtext(error));
        break;
    case kExprCall:
        if (node->first != nullptr && node->first->text() != nullptr)
            errplog(1112, "\"%s()\" %s", node->first->text(), expr_errtext(error));
        else
            errplog(1112, "\"?[)\" %s", expr_errtext(error));
        break;
    default:
        break;
    }
}

void expr_reportcompile(VTL_DB_WD* context, int code, const char* text, int error) {
    const char* folder = context != nullptr ? context->getFolderName() : "";
    const bool named = *folder != '\0';
    errplog(code, "%s%s%s Error (%d) compiling Expression: \"%s\"", named ? "(" : "", folder,
            named ? "):" : "", error, text != nullptr ? text : "");
}

void expr_tracelog(const ExprNode* node, int code, const ExprNode* result) {
    std::string line;
    expr_print_to(line, node);
    if (code != 0) {
        append_format(line, "-> %d (%s)\n", code, expr_errtext(code));
    } else {
        line += "-> ";
        expr_print_to(line, result);
        line += '\n';
    }
    base::AppendToFile(kTraceFile, line);
}

int expr_builtin_trace(EvalState* state, const ExprNode* argument) {
    const bool numeric =
        argument != nullptr &&
        (argument->type == kExprInt || argument->type == kExprLong || argument->type == kExprBool);
    const bool on = numeric && argument->value.integer != 0;
    const bool was = g_exprTraceOn.exchange(on);
    if (on || was)
        base::AppendToFile(kTraceFile, std::string(60, '=') + "\n");
    return state->setResultInt(state, on ? 1 : 0);
}
