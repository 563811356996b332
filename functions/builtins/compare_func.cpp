// "___Compare": a script's comparison of two texts.
#include "functions/builtins/compare_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "functions/builtins/compare_args.h"

int CCompare_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    // Split before substituting, so a ";" that a substitution brings in stays part of its text and
    // cannot move the borders.
    const builtins::CompareArgs args = builtins::ParseCompareArgs(argument);
    if (!builtins::IsCompareType(args.type)) {
        errplog(3580, "fkt58: unknown type %d", args.type);
        return -1;
    }
    // A substitution that gives nothing is an empty text.
    const CAutoCharPtr text1(heap_text_failure_as_none(Substitute(context, args.text1.c_str())));
    // Types 10 and 11 look at text1 alone; their text2 is not even substituted, so placeholders in
    // it have no effect.
    const CAutoCharPtr text2(
        builtins::ComparesBothTexts(args.type)
            ? heap_text_failure_as_none(Substitute(context, args.text2.c_str()))
            : nullptr);
    return builtins::CompareTexts(args.type, text1.text(), text2.text());
}
