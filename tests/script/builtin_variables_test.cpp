/*
 * Runs env_setbuiltins on an empty environment and on one with earlier settings, then reads the
 * variables back.
 */
#include "script/builtin_variables.h"
#include "script/qelenv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BuiltinVariables, SetsSeparatorPlatformAndVersionExported) {
    QELENV env;
    env_setbuiltins(env);
    struct Case {
        const char* name;
        const char* value;
    };
    // Version 5.70 appears whole, as 5, as 570 without the dot, and as 70.
    const Case kCases[] = {{"_DS", "\\"},     {"_PF", "w32"},      {"_VTLVER", "5.70"},
                           {"_VTLHVER", "5"}, {"_VTLXVER", "570"}, {"_VTLLVER", "70"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(env.get(c.name).value_or("<unset>"), c.value);
        EXPECT_EQ(env.isExport(c.name), 1);
    }
}

TEST(BuiltinVariables, KeepsSetSeparatorPlatformAndReadOnlyVersions) {
    QELENV env;
    env.put("_DS=/");
    env.put("_PF=lnx");
    // The two versions differ in protection: read-only 9 stays, plain 1 becomes 70.
    env.putReadonly("_VTLHVER=9");
    env.put("_VTLLVER=1");
    env_setbuiltins(env);
    EXPECT_EQ(env.get("_DS").value_or(""), "/");
    EXPECT_EQ(env.get("_PF").value_or(""), "lnx");
    EXPECT_EQ(env.get("_VTLHVER").value_or(""), "9");
    EXPECT_EQ(env.get("_VTLLVER").value_or(""), "70") << "a plain variable is replaced";
}

} // namespace
