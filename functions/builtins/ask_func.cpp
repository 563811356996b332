// "___Ask": a yes/no/cancel question with the script's own results.
#include "functions/builtins/ask_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/text_scan.h"
#include "functions/builtins/ask_args.h"
#include "interfaces/session.h"

int CAsk_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(context, argument)));
    builtins::AskArgs args = builtins::ParseAskArgs(substituted.get());
    if (empty(substituted.get()))
        args.question = "___Ask: no Text!";
    ISession* session = GetUser();
    // No is the default on the second button; Yes on the first.
    const int answer = session != nullptr ? session->AskYesNoCancel(args.question.c_str(),
                                                                    args.noIsDefault ? 2 : 1)
                                          : -1;
    return builtins::AskResult(args, answer);
}
