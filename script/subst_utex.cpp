#include "script/subst_utex.h"

#include "interfaces/session.h"
#include "script/subst_scan.h"

#include <cstring>
#include <string>

namespace {

// "Tx" and the four characters of the group.
constexpr std::size_t kGroupEnd = 6;
constexpr std::size_t kMaxDigits = 3;

} // namespace

SubstResult subst_UTEX::Substitute(void*, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    ISession* session = getUser();
    // "Tx" and at least five characters more: the group and one behind it.
    if (text == nullptr || session == nullptr || std::strncmp(text, "Tx", 2) != 0 ||
        strnlen(text, kGroupEnd + 1) < kGroupEnd + 1)
        return SubstResult::declined();
    std::size_t length = kGroupEnd;
    while (length < kGroupEnd + kMaxDigits && text[length] >= '0' && text[length] <= '9')
        ++length;
    const std::string id = "#" + std::string(text, length);
    std::optional<std::string> expanded = take_heap_text(session->ExpandUtexTexts(id.c_str()));
    // An id the dictionaries do not know stays as written: given back as the id, it would lose
    // its sign ("@") and, through the trimming of "#" results, a blank of its group ("#TxJb) x").
    if (!expanded || *expanded == id)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(length);
    return SubstResult::replaced(*expanded);
}
