// "___ResetFolder": a base table's folders read anew.
#include "functions/builtins/reset_folder_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Whether the rest of the argument is "local = true", in any spacing and case.
bool IsLocal(const char* rest) {
    // Dropping all white space first makes " Local = TRUE" into "Local=TRUE", which matches; any
    // further word, as in "local=true x", spoils the match and the reset is not local.
    std::string compact;
    for (const char* p = rest; *p != '\0'; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)))
            compact += *p;
    return strcasecmp(compact.c_str(), "local=true") == 0;
}

} // namespace

// Splits the substituted argument into the table name and the rest, which decides between a local
// and a journalled reset.
int CResetFolder_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    ISession* session = GetUser();
    if (as_vtl_db_wd(context) == nullptr || argument == nullptr || session == nullptr)
        return 1;
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(context, argument)));
    if (empty(substituted.get()))
        return 2;
    const char* start = skipspace(substituted.get());
    // For "Orders local = true" the length is 6. Without white space it is the whole text, so the
    // rest starts at the terminator and reads as not local.
    const std::size_t length = std::strcspn(start, " \t\r\n");
    const std::string table(start, length);
    if (session->ResetFolder(table, IsLocal(start + length)) != 0)
        return 3;
    return 0;
}
