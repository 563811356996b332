#include "functions/builtins/vtl_utility_options.h"

#include <cstring>
#include <strings.h>

namespace builtins {

namespace {

struct OptionRow {
    const char* word;
    std::size_t compared; // 0: the whole word
    VtlUtilityOption option;
    bool editor;
};

// The order of testing: the first row that matches wins. The "All" forms of the text
// dictionaries come before their shorter forms, which would otherwise take them.
constexpr OptionRow kOptions[] = {
    {"CTX_MONITOR", 0, VtlUtilityOption::CtxMonitor, false},
    {"__QXVSS__", 0, VtlUtilityOption::Snapshot, false},
    {"__WriteCFGRaw__", 0, VtlUtilityOption::ConfigurationRaw, false},
    {"WriteCFGRaw", 0, VtlUtilityOption::ConfigurationRaw, true},
    {"__WriteSyspar__", 0, VtlUtilityOption::Environment, false},
    {"WriteSyspar", 0, VtlUtilityOption::Environment, true},
    {"__WritePublic__", 0, VtlUtilityOption::Functions, false},
    {"WritePublic", 0, VtlUtilityOption::Functions, true},
    {"__WriteStatus__", 0, VtlUtilityOption::Status, false},
    {"WriteStatus", 0, VtlUtilityOption::Status, true},
    {"__WriteRights__", 0, VtlUtilityOption::Rights, false},
    {"WriteRights", 0, VtlUtilityOption::Rights, true},
    {"__WriteLinks__", 0, VtlUtilityOption::Links, false},
    {"WriteLinks", 0, VtlUtilityOption::Links, true},
    {"__WriteModules__", 0, VtlUtilityOption::Modules, false},
    {"WriteModules", 0, VtlUtilityOption::Modules, true},
    {"__TestCondition__", 0, VtlUtilityOption::TestCondition, false},
    {"__TestProc__", 0, VtlUtilityOption::TestProc, false},
    {"__EditFile__", 0, VtlUtilityOption::EditFile, false},
    {"__WriteSelection__", 0, VtlUtilityOption::Selection, false},
    {"WriteSelection", 0, VtlUtilityOption::Selection, true},
    {"WriteVANTREL_INI", 0, VtlUtilityOption::VantrelIni, true},
    {"Trace ", 0, VtlUtilityOption::Trace, false},
    {"writeAtomList", 8, VtlUtilityOption::AtomList, true},
    {"__WriteUtexAll__", 0, VtlUtilityOption::UtexAll, false},
    {"__WriteUtex__", 0, VtlUtilityOption::Utex, false},
    {"WriteUtexAll", 0, VtlUtilityOption::UtexAll, true},
    {"WriteUtex", 0, VtlUtilityOption::Utex, true},
};

} // namespace

VtlUtilityChoice MatchVtlUtilityOption(const char* argument) {
    VtlUtilityChoice choice;
    if (argument == nullptr)
        return choice;
    for (const OptionRow& row : kOptions) {
        const std::size_t length = row.compared != 0 ? row.compared : std::strlen(row.word);
        if (strncasecmp(argument, row.word, length) != 0)
            continue;
        const char* rest = argument + length;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        choice.option = row.option;
        choice.editor = row.editor;
        choice.rest = rest;
        return choice;
    }
    return choice;
}

bool VtlUtilityAllowedForWebServer(const VtlUtilityChoice& choice) {
    if (choice.editor)
        return false;
    switch (choice.option) {
    case VtlUtilityOption::Links:
    case VtlUtilityOption::Functions:
    case VtlUtilityOption::Rights:
    case VtlUtilityOption::Selection:
    case VtlUtilityOption::Status:
    case VtlUtilityOption::Environment:
    case VtlUtilityOption::Utex:
    case VtlUtilityOption::UtexAll:
        return true;
    case VtlUtilityOption::ConfigurationRaw:
        return choice.rest.find_first_not_of(" \t") == std::string::npos;
    default:
        return false;
    }
}

} // namespace builtins
