#include "database/relationship_choice.h"

#include "base/ansi_case.h"
#include "platform/com/code_page.h"

namespace database {

namespace {

std::string Upper(const std::u16string& text) {
    std::string ansi = platform::com::WideToAnsi(text);
    base::ansi_upper(ansi);
    return ansi;
}

} // namespace

const RelationshipTypeEntry& ChooseRelationship(int count, const FindRelationship& find,
                                                const std::u16string* id) {
    if (count <= 0)
        throw 50206;
    const RelationshipTypeEntry* chosen = nullptr;
    if (id == nullptr) {
        chosen = find(0);
    } else {
        const std::string wanted = Upper(*id);
        for (int i = 0; i < count && chosen == nullptr; ++i) {
            const RelationshipTypeEntry* entry = find(i);
            if (entry != nullptr && entry->id != nullptr && Upper(entry->id.get()) == wanted)
                chosen = entry;
        }
        if (chosen == nullptr)
            throw 50208;
    }
    if (chosen == nullptr)
        throw 50207;
    return *chosen;
}

} // namespace database
