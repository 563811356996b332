// Procedure files as the loader meets them: the first two bytes of an input (little-endian) give
// the length of its ".dbq" part, the rest is its ".coq" companion. Every pair must load or fail
// with a loader code, never crash, hang or read out of bounds, and be freed again.
#include "fuzz_support.h"
#include "script/vtl_db_wd.h"
#include "types/dbq_module.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    size_t dbqSize = data[0] | size_t{data[1]} << 8;
    data += 2;
    size -= 2;
    if (dbqSize > size)
        dbqSize = size;
    fuzzsupport::WriteInput("fuzz.dbq", data, dbqSize);
    fuzzsupport::WriteInput("fuzz.coq", data + dbqSize, size - dbqSize);
    VTL_DB_WD context;
    const int result = DbqModuleLoad(&context, "fuzz.dbq");
    if (result > 0 || result < -11)
        std::abort();
    if (DbqModuleFree(&context) != 0)
        std::abort();
    return 0;
}
