// The parser of view creation texts: any text read from the database is parsed or refused
// (its log line) without reading outside it.
#include "database/db_obj_def_view.h"
#include "fuzz/fuzz_support.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A definition without a folder reads no text of its own; the input is parsed into it.
    CDBObjDefView view(CComBSTR(u"FUZZ_VIEW"), nullptr);
    (void)view.parse_view(CComBSTR(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
