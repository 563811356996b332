// Menu files: any bytes read and printed without a crash. On top of the ini reading, the menu
// reader's own keys and values must hold: menus keyed by upper-cased names and found by them,
// item ids of 1 to 23 characters, ids shorter than that unique within their menu (case ignored),
// and the separator flag exactly for func values whose first non-blank is "-".
#include "base/text_compare.h"
#include "fuzz/fuzz_support.h"
#include "types/module_mnu.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace {

bool IsBlankLike(char c) {
    return c >= 1 && c <= ' ';
}

bool StartsWithDash(const std::string& func) {
    std::size_t i = 0;
    while (i < func.size() && IsBlankLike(func[i]))
        ++i;
    return i < func.size() && func[i] == '-';
}

void Check(CModuleMnu& module) {
    for (const auto& [name, items] : module.GetMenus()) {
        std::string upper = name;
        strupr_oem(upper.data());
        if (upper != name)
            std::abort();
        const bool plainName = !name.empty() && name.find('$') == std::string::npos &&
                               !IsBlankLike(name.front()) && !IsBlankLike(name.back());
        if (plainName && !module.FindMenu(nullptr, name.c_str()))
            std::abort();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const CMnuItem& item = items[i];
            if (item.id.empty() || item.id.size() > CMnuItem::kMaxIdLength)
                std::abort();
            if (item.separator != StartsWithDash(item.func))
                std::abort();
            for (std::size_t j = 0; j < i && item.id.size() < CMnuItem::kMaxIdLength; ++j) {
                if (strcasecmp(items[j].id.c_str(), item.id.c_str()) == 0)
                    std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::WriteInput("fuzz.mnu", data, size);
    CModuleMnu module(nullptr);
    if (module.OpenMenuFile("fuzz.mnu") != 0)
        return 0;
    Check(module);
    if (std::FILE* sink = std::fopen("/dev/null", "w")) {
        module.dump(sink);
        std::fclose(sink);
    }
    return 0;
}
