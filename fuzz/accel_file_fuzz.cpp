// Accelerator files: any bytes read without a crash; a file either gives records with ids from
// the first id on, one per key combination, or (rejected) none at all.
#include "fuzz/fuzz_support.h"
#include "types/menu_commands.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::WriteInput("fuzz.acc", data, size);
    CMenuCommands table(nullptr, nullptr);
    table.ReadAcceleratorFile("fuzz.acc");
    int records = 0;
    while (table.GetCommand(table.GetFirstCommandId() + records) != nullptr)
        ++records;
    // A file holds at most one binding per line.
    int lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';
    if (records > lines)
        std::abort();
    // Menu registrations follow the file's records.
    MenuCommandDesc desc;
    desc.command = "fuzz menu command";
    if (table.RegisterCommand(desc, 0) != table.GetFirstCommandId() + records)
        std::abort();
    return 0;
}
