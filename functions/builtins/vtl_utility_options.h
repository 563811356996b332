#pragma once
// The options of "___VtlUtility": the option an argument names, matched at its start without
// regard to case over the option's length (a longer word starting with the option matches too),
// tested in the table's fixed order; and which options the web-server role may use.

#include <string>

namespace builtins {

enum class VtlUtilityOption {
    None,
    CtxMonitor,
    Snapshot,
    ConfigurationRaw,
    Environment,
    Functions,
    Status,
    Rights,
    Links,
    Modules,
    TestCondition,
    TestProc,
    EditFile,
    Selection,
    VantrelIni,
    Trace,
    AtomList,
    Utex,
    UtexAll,
};

struct VtlUtilityChoice {
    VtlUtilityOption option = VtlUtilityOption::None;
    // The form without the two underscores on both sides: the file is opened in the editor.
    bool editor = false;
    // The text after the option, leading blanks skipped.
    std::string rest;
};

// None for a null argument and for one that starts with no option.
VtlUtilityChoice MatchVtlUtilityOption(const char* argument);
// Whether the web-server role may run the choice: the dumps in their underscore forms, the raw
// configuration only without a file name.
bool VtlUtilityAllowedForWebServer(const VtlUtilityChoice& choice);

} // namespace builtins
