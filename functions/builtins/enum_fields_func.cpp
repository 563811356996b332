// "___EnumFields": one call of a function per field of the context's folder.
#include "functions/builtins/enum_fields_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <new>
#include <string>

// Describes each field of the context in one line and passes it to the named function until a call
// answers other than 0. The name is trimmed inside the string's own buffer, so the string is then
// resized to its new terminator. A numeric field PRICE of length 12 with 2 decimals is passed as
// "PRICE N 12 2 0". Each field name is heap text freed in every pass, also after the call that
// ends the loop; fields with an empty name are skipped.
int CEnumFields_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    constexpr int kRefused = -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || empty(argument) || session == nullptr)
        return kRefused;
    std::string function;
    try {
        function = argument;
    } catch (const std::bad_alloc&) {
        errplog(3740, "Out of Memory");
        return kRefused;
    }
    trim(function.data(), function.c_str());
    function.resize(std::char_traits<char>::length(function.c_str()));

    int result = 0;
    const int count = wd->getFieldCount();
    for (int n = 0; n < count && result == 0; ++n) {
        char* name = wd->getFieldName(n);
        if (!empty(name)) {
            // "%s %c %d %d %d": name, type letter, length, decimals and 0.
            const std::string description = std::string(name) + ' ' + wd->getFieldTypeLetter(n) +
                                            ' ' + std::to_string(wd->getFieldLen(n)) + ' ' +
                                            std::to_string(wd->getFieldDec(n)) + " 0";
            result = session->DispatchFunction(wd, function.c_str(), description.c_str(), text);
        }
        str_free(&name);
    }
    return result;
}
