// The OEM extension module's texts over any input: its identification reply read by the role
// (valid only with 550 first and a closing word of "QELOEM", the counts all 0 when that word is
// missing) and a relationship rule split into its three words, each a part of the rule.
#include "session/application_role.h"
#include "session/oem_rule.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// The input as a NUL-terminated text, read to 1023 characters as the role reads its module.
std::vector<char> ModuleText(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + std::min<size_t>(size, 1023));
    text.push_back('\0');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string whole(reinterpret_cast<const char*>(data), size);

    std::vector<char> reply = ModuleText(data, size);
    CApplicationRole role(nullptr);
    const int parsed = role.ParseOemReply(reply.data());
    Require(parsed == 0 || parsed == -1 || parsed == -2);
    if (parsed == 0)
        Require(whole.find("550") != std::string::npos &&
                whole.find("QELOEM") != std::string::npos);
    Require(role.GetOemRelationshipCount() == 0); // no module loaded

    std::vector<char> rule = ModuleText(data, size);
    std::string words[3];
    const int split = session::SplitOemRule(rule.data(), words);
    Require(split == 0 || split == 4);
    for (const std::string& word : words)
        Require(word.size() <= whole.size());
    if (split == 0)
        Require(!words[2].empty());
    return 0;
}
