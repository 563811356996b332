// The file-information text of a site link (its LONG_DESC, written by any site): the reading
// keeps ten entries, names a site whenever it says so, and what it read writes a text that reads
// back to the same sizes and times.
#include "jobs/repl_file_info.h"
#include "platform/com/code_page.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text =
        platform::com::AnsiToWide(std::string(reinterpret_cast<const char*>(data), size));
    ReplFileInfo table;
    const bool named = ConvertDBInfoToReplFileInfo(text, table);
    if (table.entries.size() != ReplFileInfo::kFileCount)
        std::abort();
    const std::u16string site = ReplFileInfoSite(text);
    if (named == site.empty())
        std::abort();
    if (!named)
        return 0;
    ReplFileInfo again;
    if (!ConvertDBInfoToReplFileInfo(ReplFileInfoText(site, table), again))
        std::abort();
    for (int n = 0; n < ReplFileInfo::kFileCount; ++n) {
        const ReplFileInfoEntry read = table.At(n);
        const ReplFileInfoEntry reread = again.At(n);
        if (read.size != reread.size || read.time != reread.time || reread.site != site)
            std::abort();
    }
    return 0;
}
