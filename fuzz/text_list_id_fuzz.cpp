// Text-list ids from the client: every id gets a kind, its rest is a part of the id, and the
// database, configuration and document-type splits give parts taken from the id (the first two
// non-empty) or refuse it.
#include "dataobjects/text_list_id.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string id(reinterpret_cast<const char*>(data), size);
    const TextListIdKind kind = ClassifyTextListId(id);
    if (kind.rest.size() > id.size() || id.find(kind.rest) == std::string::npos)
        std::abort();
    IsGroupTextList(kind.rest);
    if (const std::optional<TextListIdParts> parts = SplitTextListIdParts(kind.rest)) {
        if (parts->first.empty() || parts->second.empty() ||
            parts->first.size() + parts->second.size() + parts->rest.size() > kind.rest.size())
            std::abort();
        if (kind.rest.find(parts->second) == std::string::npos ||
            kind.rest.find(parts->rest) == std::string::npos)
            std::abort();
    }
    if (const std::optional<DocTypeItem> item = SplitDocTypeItem(kind.rest)) {
        if (item->name.empty() || item->name == "=" ||
            item->name.size() + item->value.size() > kind.rest.size())
            std::abort();
    }
    return 0;
}
