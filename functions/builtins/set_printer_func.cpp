// "___SetPrinter": the client's default printer.
#include "functions/builtins/set_printer_func.h"

#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <vector>

int CSetPrinter_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kFailed = -1;
    ISession* session = GetUser();
    if (as_vtl_db_wd(context) == nullptr || empty(argument) || session == nullptr)
        return kFailed;
    // One character beyond the argument's length leaves room for the terminator when there is
    // nothing to trim.
    std::vector<char> name(std::string(argument).size() + 1);
    trim(name.data(), argument);
    // name has to outlive printer, which may point into its buffer.
    const char* printer = unquote(name.data());
    // A pair of quotes with nothing between them passes the first check and is refused here.
    if (empty(printer))
        return kFailed;
    return session->UICommand(nullptr, nullptr, nullptr, "SetDefaultPrinter", printer) == 0
               ? 0
               : kFailed;
}
