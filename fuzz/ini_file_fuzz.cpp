// Ini files: any bytes load without a crash, and every entry the walk shows can be read back
// through its key.
#include "base/ini_file.h"
#include "base/ini_iterator.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::WriteInput("fuzz.ini", data, size);
    IniFile ini("fuzz.ini", 1);
    if (!ini.IsValid())
        return 0;
    std::vector<std::string> sections;
    IniIterator walk(&ini);
    while (const char* section = walk.Next())
        sections.emplace_back(section);
    for (const std::string& section : sections) {
        IniIterator entries(&ini, section.c_str());
        while (entries.Next() != nullptr) {
            const std::string key = entries.Key() ? entries.Key() : "";
            // A key the walk shows is found again (the first of duplicate keys answers).
            if (!key.empty() && ini.Get(section.c_str(), key.c_str()) == nullptr)
                std::abort();
        }
    }
    return 0;
}
