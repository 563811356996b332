// The OEM extension module of the tests, built as a shared library of its own (not part of the
// test support library): by default it identifies itself with "550 a b c d 0 0 2 0 0 QELOEM" and
// delivers two relationship rules. Environment variables of the test choose otherwise, read at
// each call:
//   OEM_TEST_REPLY       the reply, as it stands (plain or a cipher text the test made)
//   OEM_TEST_THROW_ID    when set, OEM_id throws instead of answering
//   OEM_TEST_RULES       the rules, separated by ";" (an index beyond them is refused)
//   OEM_TEST_THROW_RULE  the index at which OEM_RelationShip throws
// Built with OEM_TEST_WITHOUT_ID it exports no OEM_id. The texts handed out stay valid until the
// next call of the same entry point.
#include "interfaces/oem_extension.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

#ifndef OEM_TEST_WITHOUT_ID
constexpr const char* kDefaultReply = "550 a b c d 0 0 2 0 0 QELOEM";
#endif
constexpr const char* kDefaultRules =
    "OEM.XREF.DOC.PART QEL.DOC.ENG QEL.PART;OEM.XREF.OFF.DOC QEL.DOC.OFF QEL.DOC.ENG";

std::string g_reply;
std::string g_rule;

// The rule of that index among the ";"-separated rules; false beyond them.
bool RuleAt(const std::string& rules, std::int32_t index, std::string& rule) {
    std::size_t begin = 0;
    for (std::int32_t i = 0; i < index; ++i) {
        begin = rules.find(';', begin);
        if (begin == std::string::npos)
            return false;
        ++begin;
    }
    rule = rules.substr(begin, rules.find(';', begin) - begin);
    return true;
}

} // namespace

extern "C" {

#ifndef OEM_TEST_WITHOUT_ID
__attribute__((visibility("default"))) void OEM_id(std::int32_t*, const char** reply) {
    if (std::getenv("OEM_TEST_THROW_ID") != nullptr)
        throw std::runtime_error("no identification");
    const char* chosen = std::getenv("OEM_TEST_REPLY");
    g_reply = chosen != nullptr ? chosen : kDefaultReply;
    *reply = g_reply.c_str();
}
#endif

__attribute__((visibility("default"))) std::int32_t OEM_RelationShip(std::int32_t index,
                                                                     const char** rule) {
    const char* throwAt = std::getenv("OEM_TEST_THROW_RULE");
    if (throwAt != nullptr && std::atoi(throwAt) == index)
        throw std::runtime_error("no rule");
    const char* rules = std::getenv("OEM_TEST_RULES");
    if (!RuleAt(rules != nullptr ? rules : kDefaultRules, index, g_rule))
        return 1;
    *rule = g_rule.c_str();
    return 0;
}
}
