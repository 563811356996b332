// Text dictionaries: any ".tex" file loads, its entries are found, and expanding a text with ids
// of its group stays a text.
#include "base/heap_text.h"
#include "base/utex_dic.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::WriteInput("fuzz.tex", data, size);
    UtexDic dictionary(".");
    for (const char* id : {"FUZZ", "FUZZ1", "FUZZ12", "FUZZ500", "FUZZ999"})
        (void)dictionary.FindOrLoad(id);
    char* expanded = dictionary.Expand("<#TxFUZZ1><#TxFUZZ500>#TxFUZZ#Tx");
    if (expanded == nullptr)
        std::abort();
    mem_free(expanded);
    return 0;
}
