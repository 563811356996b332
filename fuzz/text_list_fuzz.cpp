// Text-list files: any file loads or is refused, and every list it registers answers its count
// and items.
#include "base/text_list.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::WriteInput("fuzz.lst", data, size);
    if (textlist_load("fuzz.lst") == 0) {
        for (const char* name : {"A", "LIST", ""}) {
            const int id = textlist_findname("fuzz.lst", name);
            const int count = textlist_count(id);
            for (int i = 0; i < count; ++i)
                if (textlist_item(id, i) == nullptr)
                    std::abort();
            if (textlist_item(id, count) != nullptr)
                std::abort();
        }
    }
    textlist_freeall();
    return 0;
}
