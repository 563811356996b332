// "___EnumToken": a function called for each token of a text.
#include "functions/builtins/enum_token_func.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/qel_token.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <string>

// Takes a token text and a function name from the argument and dispatches the function for each
// token in order, stopping at the first nonzero answer. With the words "A*2" and "F", F is called
// with "A", "*" and "2".
int CEnumToken_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    constexpr int kNoArgument = -2;
    constexpr int kNothingPrepared = -1;
    constexpr int kNoTokenOrFunction = -3;
    if (empty(argument))
        return kNoArgument;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    std::string line;
    if (wd != nullptr && std::strpbrk(argument, "#@") != nullptr) {
        char* substituted = heap_text_failure_as_none(Substitute(wd, argument));
        if (substituted == nullptr)
            return kNothingPrepared;
        line = substituted;
        str_free(&substituted);
    } else {
        line = argument;
    }

    // Both words point into the buffer of the local string, which therefore has to stay unchanged
    // until the walk ends.
    char* cursor = skipspace(line.data());
    const char* tokens = getnextarg(&cursor);
    const char* function = getnextarg(&cursor);
    ISession* session = GetUser();
    if (empty(tokens) || empty(function) || session == nullptr)
        return kNoTokenOrFunction;
    QEL_TOKEN scanner(tokens, static_cast<unsigned>(std::strlen(tokens)), 0);
    if (scanner.length() == 0)
        return kNoTokenOrFunction;
    do {
        // The scanner gives a position and a length within the text, so the token is copied to get
        // a terminated string of its own.
        const std::string token(scanner.current(), scanner.length());
        const int result = session->DispatchFunction(wd, function, token.c_str(), text);
        if (result != 0)
            return result;
        scanner.next();
    } while (scanner.length() != 0);
    return 0;
}
