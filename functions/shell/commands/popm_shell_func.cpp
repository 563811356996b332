/*
 * Collects the numbered variables of a prefix from the session's environment, offers them as a
 * choice list and writes the selection to the result variable. NumberedValues gathers the values
 * by number, and Execute turns them into a list without gaps in its numbering, so that list index
 * and variable number differ by exactly one. Each check that fails returns before the user is
 * asked and before the result variable is touched.
 */
#include "functions/shell/commands/popm_shell_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The values of the set variables prefix1 to prefixCount by their number: one pass over the
// environment, however large the count.
std::map<long, std::string> NumberedValues(const QELENV& environment, const std::string& prefix,
                                           long count) {
    // The map is ordered by number, so its last key is the highest number that is set; Execute
    // sizes the list by it.
    std::map<long, std::string> values;
    // The block holds "name=value" texts one after the other, each with its terminator, and ends
    // at an empty one. The pointer frees it on return.
    const std::unique_ptr<char, void (*)(void*)> block(environment.getSortedBlock(1), mem_free);
    for (const char* text = block.get(); text != nullptr && *text != '\0';
         text += std::strlen(text) + 1) {
        // Case is ignored here, so the prefix "item" also finds "ITEM1".
        if (strncasecmp(text, prefix.c_str(), prefix.size()) != 0)
            continue;
        const char* digits = text + prefix.size();
        // The names "%s%d" gives: decimal digits without a leading 0, then "=".
        if (*digits < '1' || *digits > '9')
            continue;
        char* end = nullptr;
        // strtol reports an overflow only through errno and does not reset it, so an old value
        // would make a good number look bad.
        errno = 0;
        const long number = std::strtol(digits, &end, 10);
        // With the prefix "item", "item12=abc" gives number 12 and the value "abc", while
        // "item1x=abc" stops at the x and is skipped.
        if (*end == '=' && errno == 0 && number <= count)
            values[number] = end + 1;
    }
    return values;
}

} // namespace

int popm_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* message = GetArguments(command, arguments);
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 3);
    const std::string& prefix = shell::WordText(words, 0);
    const std::string& result = shell::WordText(words, 1);
    if (empty(prefix.c_str())) {
        errplog(3559, "Shell: popm() kein Symbol Prefix angegeben");
        return -1;
    }
    if (empty(result.c_str())) {
        errplog(3559, "Shell: popm() kein Return Symbol angegeben");
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const int mode = bounded_atoi(shell::WordText(words, 2).c_str());
    QELENV& environment = session->GetEnvironment();
    const long count = environment.getLong((prefix + "0").c_str(), 0);
    if (count <= 0)
        return -1;
    std::vector<std::string> items;
    try {
        const std::map<long, std::string> values = NumberedValues(environment, prefix, count);
        if (values.empty())
            return -1;
        // The size is the highest number found, not the count: with prefix0 at 5 and only 1 and 3
        // set, the list has three items and the second is empty. A huge count alone therefore
        // costs no memory.
        items.resize(static_cast<std::size_t>(values.rbegin()->first));
        for (const auto& [number, value] : values)
            items[static_cast<std::size_t>(number - 1)] = value;
    } catch (const std::bad_alloc&) {
        errplog(3559, "Out of Memory");
        return -1;
    }
    // These pointers lead into the strings of items, which must not change until the choice has
    // been made.
    std::vector<const char*> texts;
    for (const std::string& item : items)
        texts.push_back(item.c_str());
    const LONG chosen =
        session->UIChoice(texts.data(), static_cast<int>(texts.size()),
                          session->GetProductInfo(0).c_str(), skipspace(message), -1);
    // An index beyond the list counts as none for the stored value, though the function still
    // returns it as it came.
    const bool none = chosen < 0 || static_cast<std::size_t>(chosen) >= items.size();
    // Index 2 stores the text of the third item when the bit is set, else the number 3.
    if (mode & 1)
        environment.put(
            (result + "=" + (none ? std::string() : items[static_cast<std::size_t>(chosen)]))
                .c_str());
    else
        environment.put((result + "=" + std::to_string(none ? 0 : chosen + 1)).c_str());
    return chosen;
}
