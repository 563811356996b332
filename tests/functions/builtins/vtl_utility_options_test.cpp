// The options of the diagnostics utility: matched at the argument's start without regard to case,
// longer words taken by the option they start with, the first option of the fixed order winning,
// the text after the option, and the web-server role's allow-list.
#include "functions/builtins/vtl_utility_options.h"

#include <gtest/gtest.h>

namespace {

using builtins::MatchVtlUtilityOption;
using builtins::VtlUtilityAllowedForWebServer;
using builtins::VtlUtilityOption;
using O = VtlUtilityOption;

// Two tables drive the checks: each row hands a raw argument to MatchVtlUtilityOption, which
// splits it into an option, an editor flag and the remaining text. The first test compares these
// three parts. The second passes the whole result on to VtlUtilityAllowedForWebServer, so the role
// check judges a match and not the text itself. The rows share no state and can be added in any
// order.
TEST(VtlUtilityOptions, MatchByPrefixAndCaseInTheTablesOrder) {
    struct Case {
        const char* argument;
        VtlUtilityOption option;
        bool editor;
        const char* rest;
    };
    // The rest shows where a match ends: "writeAtomList" leaves "mList", so only "writeAto" is
    // matched. "WriteUtexAll" must be tried before "WriteUtex", or it would come back as Utex with
    // the rest "All". Blanks and tabs before the rest are dropped, while trailing blanks and
    // quotes stay. The editor flag marks the Write words without underscores; CTX_MONITOR and
    // Trace leave it false.
    const Case kCases[] = {
        {"CTX_MONITOR", O::CtxMonitor, false, ""},
        {"ctx_monitorX", O::CtxMonitor, false, "X"},
        {"__QXVSS__", O::Snapshot, false, ""},
        {"__WriteCFGRaw__  cfg.txt ", O::ConfigurationRaw, false, "cfg.txt "},
        {"WriteCFGRaw", O::ConfigurationRaw, true, ""},
        {"__WRITESYSPAR__ env.txt", O::Environment, false, "env.txt"},
        {"WriteSyspar", O::Environment, true, ""},
        {"__WritePublic__ f.txt", O::Functions, false, "f.txt"},
        {"writepublicity", O::Functions, true, "ity"},
        {"__WriteStatus__", O::Status, false, ""},
        {"WriteStatus s", O::Status, true, "s"},
        {"__WriteRights__", O::Rights, false, ""},
        {"WriteRights", O::Rights, true, ""},
        {"__WriteLinks__", O::Links, false, ""},
        {"WriteLinks", O::Links, true, ""},
        {"__WriteModules__ \"m.txt\"", O::Modules, false, "\"m.txt\""},
        {"WriteModules", O::Modules, true, ""},
        {"__TestCondition__", O::TestCondition, false, ""},
        {"__TestProc__ on", O::TestProc, false, "on"},
        {"__EditFile__ \tnotes.txt", O::EditFile, false, "notes.txt"},
        {"__WriteSelection__", O::Selection, false, ""},
        {"WriteSelection", O::Selection, true, ""},
        {"WriteVANTREL_INI", O::VantrelIni, true, ""},
        {"writevantrel_ini x.ini", O::VantrelIni, true, "x.ini"},
        {"Trace ON", O::Trace, false, "ON"},
        {"trace   off", O::Trace, false, "off"},
        {"writeAtomList", O::AtomList, true, "mList"},
        {"WRITEATOxyz", O::AtomList, true, "xyz"},
        {"__WriteUtex__", O::Utex, false, ""},
        {"__WriteUtexAll__ u.txt", O::UtexAll, false, "u.txt"},
        {"WriteUtex", O::Utex, true, ""},
        {"WriteUtexAll", O::UtexAll, true, ""},
        // No option.
        {"Write", O::None, false, ""},
        {"Trace", O::None, false, ""},
        {"WriteCFG", O::None, false, ""},
        {" WritePublic", O::None, false, ""},
        {"__WritePublic", O::None, false, ""},
        {"", O::None, false, ""},
        {"nothing", O::None, false, ""},
    };
    for (const Case& c : kCases) {
        const builtins::VtlUtilityChoice choice = MatchVtlUtilityOption(c.argument);
        EXPECT_EQ(choice.option, c.option) << c.argument;
        EXPECT_EQ(choice.editor, c.editor) << c.argument;
        EXPECT_EQ(choice.rest, c.rest) << c.argument;
    }
    // A null argument counts as no option, like the empty one in the table.
    EXPECT_EQ(MatchVtlUtilityOption(nullptr).option, O::None);
}

TEST(VtlUtilityOptions, TheWebServerRoleGetsTheUnderscoreDumpsOnly) {
    struct Case {
        const char* argument;
        bool allowed;
    };
    // Underscores alone are not enough, as "__WriteModules__" is refused. "__WriteCFGRaw__" is
    // allowed only with an empty rest: trailing blanks are skipped and pass, but "x" remains as
    // the rest and is refused. "__WritePublic__ f" passes with its rest.
    const Case kCases[] = {
        {"__WriteLinks__", true},     {"__WritePublic__ f", true},  {"__WriteRights__", true},
        {"__WriteSelection__", true}, {"__WriteStatus__ s", true},  {"__WriteSyspar__", true},
        {"__WriteUtex__", true},      {"__WriteUtexAll__", true},   {"__WriteCFGRaw__", true},
        {"__WriteCFGRaw__   ", true}, {"__WriteCFGRaw__ x", false}, {"WriteCFGRaw", false},
        {"WriteStatus", false},       {"WritePublic", false},       {"__WriteModules__", false},
        {"__QXVSS__", false},         {"__TestCondition__", false}, {"__TestProc__", false},
        {"__EditFile__ x", false},    {"WriteVANTREL_INI", false},  {"Trace ON", false},
        {"writeAtomList", false},     {"CTX_MONITOR", false},       {"nothing", false},
    };
    // A row without a match, such as "nothing", reaches the role check as None and must be refused
    // too.
    for (const Case& c : kCases)
        EXPECT_EQ(VtlUtilityAllowedForWebServer(MatchVtlUtilityOption(c.argument)), c.allowed)
            << c.argument;
}

} // namespace
