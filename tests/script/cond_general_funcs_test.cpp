/*
 * Evaluates the general condition functions: text comparison, pieces of text, conversions, times
 * and questions to the session. SessionContext supplies a session with known variables and groups;
 * passing a null context instead shows what the functions answer without one. ExpectCases takes
 * tables of expression, value and error code, and a null value marks a call that must fail. The
 * last test pins the order in which the functions are listed.
 */
#include "script/cond_func_registry.h"

#include "platform/com/com_ptr.h"
#include "script/evaluate_text.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/time14.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/scripted_client.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace script;

namespace {

using scripttest::Case;
using scripttest::Evaluate;
using scripttest::Evaluated;
using scripttest::ExpectCases;

// A context with a session whose environment and groups the cases use.
struct SessionContext {
    SessionContext() : session(CVANTRELUser::Create()) {
        context.setCU(session);
        session->GetEnvironment().set("GREETING=hello");
        // Set but empty, to show that isdefined treats such a variable as undefined.
        session->GetEnvironment().set("BLANKVAR=");
        session->GetEnvironment().set("ALL_GROUPS=ADMIN.Users");
        // Comes after ALL_GROUPS is set, because the membership cases expect the groups admin and
        // users from it.
        session->LoadGroups();
    }
    // Declared before the context, which is therefore destroyed first.
    CComPtr<CVANTRELUser> session;
    VTL_DB_WD context;
};

// comp asks whether the first text begins the second: "ab" fits "abc" but not the reverse, and an
// empty first text is an error. ncomp looks at the first n characters, so "abc" and "abd" agree
// for 2, and a negative n gives FALSE. wcomp finds its pattern anywhere inside the text: "a*c"
// covers "abyyc" in "xxabyycz", and "a?y" covers "aby".
TEST(CondGeneralFuncs, TextComparisonsAndTests) {
    SessionContext s;
    // The functions with a leading "a" compare as text, the others as numbers: "10" sorts before
    // "9" because of its first character, yet gt finds 10 larger. Byte 0xe4 must sort after "z"
    // (0x7a); as a signed char it would be negative and come first. A number counts as empty for
    // empty(), but is an error for aeq beside a text.
    ExpectCases(&s.context,
                {
                    {"comp(\"ab\", \"abc\")", "TRUE"},
                    {"comp(\"abc\", \"ab\")", "FALSE"},
                    {"comp(\"abc\", \"abc\")", "TRUE"},
                    {"comp(\"ab\", 1)", nullptr, kExprInvalidArgument},
                    {"comp(\"\", \"abc\")", nullptr, kExprInvalidArgument},
                    {"ncomp(\"abc\", \"abd\", 2)", "TRUE"},
                    {"ncomp(\"abc\", \"abd\", -1)", "FALSE"},
                    {"ncomp(\"abc\", \"abc\", 1000)", "TRUE"}, // n past both texts
                    {"ncomp(\"ab\", 2, 1)", nullptr, kExprInvalidArgument},
                    {"wcomp(\"a*c\", \"xxabyycz\")", "TRUE"},
                    {"wcomp(\"c*a\", \"xxabyycz\")", "FALSE"},
                    {"wcomp(\"a?y\", \"xxabyycz\")", "TRUE"},
                    {"wcomp(1, \"x\")", nullptr, kExprInvalidArgument},
                    {"empty(\"\")", "TRUE"},
                    {"empty(\" \t \")", "TRUE"},
                    {"empty(5)", "TRUE"},
                    {"empty(\" x\")", "FALSE"},
                    {"empty(\"\xe4\")", "FALSE"},
                    {"isdefined(\" GREETING \")", "TRUE"},
                    {"isdefined(\"BLANKVAR\")", "FALSE"},
                    {"isdefined(\"NOSUCHVAR\")", "FALSE"},
                    {"isdefined(\"\")", nullptr, kExprInvalidArgument},
                    {"aeq(\"10\", \"9\")", "FALSE"},
                    {"agt(\"10\", \"9\")", "FALSE"},
                    {"alt(\"10\", \"9\")", "TRUE"},
                    {"gt(\"10\", \"9\")", "TRUE"},
                    {"gt(10, 9)", "TRUE"},
                    {"eq(\"7\", 7)", "TRUE"},
                    {"le(2, 2) && ge(2, 2) && ne(1, 2) && lt(1, 2)", "TRUE"},
                    {"agt(\"\xe4\", \"z\")", "TRUE"}, // bytes compare unsigned
                    {"age(\"b\", \"b\") && ale(\"a\", \"b\") && ane(\"a\", \"b\")", "TRUE"},
                    {"aeq(\"a\", 1)", nullptr, kExprInvalidArgument},
                });
    // Without a session no variable is defined.
    ExpectCases(nullptr, {{"isdefined(\"GREETING\")", "FALSE"}});
}

// Positions in substr count from 0 and lengths are cut to what is there. A length of -1 means up
// to the end, a start of -4 is taken as 0, and a start at or past the end gives an empty text.
TEST(CondGeneralFuncs, PiecesOfOwnTexts) {
    SessionContext s;
    // Characters are single bytes, so two umlauts have length 2. strchr returns the text from the
    // match on; "/x" finds "/to/file" although "/x" as a whole does not occur. The literals around
    // \xe4 are split because a following "b" would be read as another hex digit. An unknown
    // variable in envprep is replaced by nothing.
    ExpectCases(&s.context, {
                                {"substr(\"abcdef\", 2, 3)", "cde"},
                                {"substr(\"abc\", 5, 1)", ""},
                                {"substr(\"abc\", 1, -1)", "bc"},
                                {"substr(\"abc\", 3, 2)", ""}, // at the end
                                {"substr(\"abc\", -4, 2)", "ab"},
                                {"substr(\"abc\", 1, 99)", "bc"},
                                {"substr(12, 0, 1)", nullptr, kExprInvalidArgument},
                                {"substr(\"abc\", 99999999999, 1)", ""},
                                {"substr(\"\xe4\xf6\xfc\", 1, 1)", "\xf6"},
                                {"strlen(\"\xe4\xf6\")", "2"},
                                {"strchr(\"a\xe4"
                                 "b\", \"\xe4x\")",
                                 "\xe4"
                                 "b"},
                                {"strlen(\"abc\")", "3"},
                                {"strlen(\"\")", "0"},
                                {"strlen(12)", nullptr, kExprInvalidArgument},
                                {"strchr(\"path/to/file\", \"/x\")", "/to/file"},
                                {"strchr(\"abc\", \"z\")", ""},
                                {"strchr(\"abc\", \"\")", ""},
                                {"strchr(\"abc\", 1)", ""},
                                {"strprep(\"plain\")", "plain"},
                                {"strprep(3)", nullptr, kExprInvalidArgument},
                                {"envprep(\"say $GREETING\")", "say hello"},
                                {"envprep(\"$NOSUCHVAR\")", ""},
                                {"envprep(3)", nullptr, kExprInvalidArgument},
                            });
    // Without a session the whole result is empty, including the plain words before the variable.
    ExpectCases(nullptr, {{"envprep(\"say $GREETING\")", ""}});
}

TEST(CondGeneralFuncs, ConversionsAndTimes) {
    // Read before the calls, to serve as the lower bound for UTCSystem below.
    const std::time_t before = std::time(nullptr);
    // INT drops the fraction, so -3.9 becomes -3, and holds a number that is too large at
    // 2147483647. A time is an unsigned 32-bit value: UTC(-1) shows as 4294967295 and DOUBLE keeps
    // that, while INT turns it back into -1. gmUTC(86400) is exactly one day after the epoch. The
    // localUTC case converts a stamp to a time and back, so the result does not depend on the time
    // zone.
    ExpectCases(nullptr, {
                             {"INT(\" 42 \")", "42"},
                             {"INT(7)", "7"},
                             {"INT(-3.9)", "-3"},
                             {"INT(1 == 1)", "1"},
                             {"INT(UTC(-1))", "-1"},
                             {"INT(\"99999999999\")", "2147483647"},
                             {"INT(\"\")", nullptr, kExprInvalidArgument},
                             {"DOUBLE(\"2.5\")", "2.500000"},
                             {"DOUBLE(7)", "7.000000"},
                             {"DOUBLE(1.25)", "1.250000"},
                             {"DOUBLE(1 == 2)", "0.000000"},
                             {"DOUBLE(UTC(-1))", "4294967295.000000"},
                             {"DOUBLE(\"\")", nullptr, kExprInvalidArgument},
                             {"UTC(-1)", "4294967295"},
                             {"strUTC(-1)", "4294967295"},
                             {"strUTC(1700000000)", "1700000000"},
                             {"gmUTC(0)", "19700101000000"},
                             {"gmUTC(UTC(86400))", "19700102000000"},
                             {"localUTC(TIME(\"20200102030405\"))", "20200102030405"},
                             {"TIME(\"\")", nullptr, kExprInvalidArgument},
                         });
    // A number is no stamp: TIME reports the argument (its result, the current time, goes with
    // the failing call).
    EXPECT_EQ(Evaluate(nullptr, "TIME(5)").code, kExprInvalidArgument);
    // INT gives plain digits for atoll. The time must lie between two clock readings, so the check
    // holds however slowly the test runs.
    const long long now = std::atoll(Evaluate(nullptr, "INT(UTCSystem())").value.c_str());
    EXPECT_GE(now, static_cast<long long>(before));
    EXPECT_LE(now, static_cast<long long>(std::time(nullptr)));
    char stamp[15];
    // Local time differs between machines, so localtime14 supplies the expected stamp.
    EXPECT_EQ(Evaluate(nullptr, "localUTC(1700000000)").value, localtime14(1700000000, stamp));
}

// The client stands in for the user's side and hands out its scripted answers in order, so the
// three numbers below must match the order of the calls: isBreakEnum twice, then
// BreakEnumDialogVisible.
TEST(CondGeneralFuncs, SessionFunctions) {
    SessionContext s;
    CComPtr<testsupport::ScriptedClient> client = testsupport::ScriptedClient::Create();
    s.session->SetUserInteraction(client);
    client->ScriptNumber("Command", 1);
    client->ScriptNumber("Command", 0);
    client->ScriptNumber("Command", 1);
    // Group lists may be separated by commas, semicolons or blanks, and case does not matter:
    // "users" finds Users. Names must match whole, so "admins" does not find ADMIN.
    ExpectCases(&s.context, {
                                {"isMemberOfGroup(\"guest, users\")", "TRUE"},
                                {"isMemberOfGroup(\"guest;other admins\")", "FALSE"},
                                {"isMemberOfGroup(\"guest admin\")", "TRUE"},
                                {"isMemberOfGroup(1)", nullptr, kExprInvalidArgument},
                                {"isBreakEnum()", "TRUE"},
                            });
    // isBreakEnum also stores the client's answer in the session: 1 here, 0 after the second call.
    EXPECT_EQ(s.session->GetBreakEnum(), 1);
    ExpectCases(&s.context, {{"isBreakEnum()", "FALSE"}, {"BreakEnumDialogVisible()", "TRUE"}});
    // Still 0 although the last answer was 1, so asking for visibility leaves the stored state
    // alone.
    EXPECT_EQ(s.session->GetBreakEnum(), 0);
    const auto calls = client->CallsOf("Command");
    ASSERT_EQ(calls.size(), 3u);
    // The first two calls ask for the state, the third for visibility; all go through the same
    // command.
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].args, (std::vector<std::string>{"ShowBreakEnumDialog",
                                                           i < 2 ? "-checkstate" : "-isvisible"}));

    // Terms joined with && expecting TRUE, or with || expecting FALSE, check every term at once. A
    // blank rights text is granted when there is a session. For an unknown function calldbpproc
    // returns its third argument, or "!" if that is empty. Wrong argument types in calldbpproc and
    // gethisat end with code 2.
    ExpectCases(&s.context, {
                                {"CR(\"  \") && crstatic(\"  \") && crdynamic(\" \")", "TRUE"},
                                {"CR(1)", "FALSE"},
                                {"calldbpproc(\"NoSuchFunction\", \"arg\", \"left\")", "left"},
                                {"calldbpproc(\"NoSuchFunction\", \"arg\", \"\")", "!"},
                                {"calldbpproc(1, \"arg\", \"left\")", nullptr, 2},
                                {"calldbpproc(\"f\", 2, \"left\")", nullptr, 2},
                                {"gethisat(1, \"#(STATUS)\")", "!"},
                                {"gethisat(1, 2)", nullptr, 2},
                                {"isReplicate() || isReplOriginal() || isReplOriginal(1)", "FALSE"},
                                {"isReplSyncOnSite(\"A\") || isReplSyncOnSite(1, \"A\")", "FALSE"},
                                {"isReplOutOfDate() || isReplTransfering()", "FALSE"},
                            });
    // Without a context the rights and groups are not there.
    ExpectCases(nullptr, {{"CR(\" \")", "FALSE"},
                          {"isMemberOfGroup(\"users\")", "FALSE"},
                          {"isBreakEnum()", "FALSE"}});
}

// The position in this list is the expected position in the dump, so adding, removing or moving a
// general function means changing the list as well.
TEST(CondGeneralFuncs, DumpListsTheGeneralTableInOrderBeforeTheContextTable) {
    const char* const kOrder[] = {
        "exist(arg1)",
        "comp(arg1, arg2)",
        "wcomp(arg1, arg2)",
        "ncomp(arg1, arg2, arg3)",
        "empty(arg1)",
        "isdefined(arg1)",
        "eq(arg1, arg2)",
        "gt(arg1, arg2)",
        "lt(arg1, arg2)",
        "ge(arg1, arg2)",
        "le(arg1, arg2)",
        "ne(arg1, arg2)",
        "aeq(arg1, arg2)",
        "agt(arg1, arg2)",
        "alt(arg1, arg2)",
        "age(arg1, arg2)",
        "ale(arg1, arg2)",
        "ane(arg1, arg2)",
        "xexist(arg1)",
        "fileinuse(arg1)",
        "INT(arg1)",
        "DOUBLE(arg1)",
        "TIME(arg1)",
        "UTCSystem()",
        "UTCFile(arg1)",
        "UTC(arg1)",
        "strUTC(arg1)",
        "localUTC(arg1)",
        "gmUTC(arg1)",
        "compFileSize(arg1, arg2)",
        "compFileDate(arg1, arg2)",
        "compFileBin(arg1, arg2)",
        "FileSize(arg1)",
        "FileDate(arg1)",
        "FileReadAccess(arg1)",
        "FileWriteAccess(arg1)",
        "strlen(arg1)",
        "substr(arg1, arg2, arg3)",
        "strchr(arg1, arg2)",
        "strprep(arg1)",
        "envprep(arg1)",
        "CR(arg1)",
        "calldbpproc(arg1, arg2, arg3)",
        "gethisat(arg1, arg2)",
        "crdynamic(arg1)",
        "crstatic(arg1)",
        "LastCreatedProcessRunning()",
        "LastCreatedProcessWait(arg1)",
        "isMemberOfGroup(arg1)",
        "GetDiskFreeSpace(arg1)",
        "isBreakEnum()",
        "BreakEnumDialogVisible()",
        "isReplicate()",
        "isReplOriginal()",
        "isReplSync()",
        "isReplProcessing()",
        "isReplOutOfDate()",
        "isReplOriginal(arg1)",
        "isReplSync(arg1)",
        "isReplSyncOnSite(arg1)",
        "isReplSyncOnSite(arg1, arg2)",
        "isReplConfig()",
        "isReplConfig(arg1)",
        "isReplSiteExcluded(arg1)",
        "isReplSiteExcluded(arg1, arg2)",
        "isReplOriginalOnSite(arg1)",
        "isReplSiteInDistribution(arg1)",
        "isReplTransfering()",
    };
    // Keeps the list itself from losing or gaining a line unnoticed.
    ASSERT_EQ(std::size(kOrder), 68u);
    condfunc_register_builtins();
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    condfunc_dump(stream);
    // Closing completes the buffer and its size, which are read right after; the buffer is then
    // freed by hand.
    std::fclose(stream);
    const std::vector<std::string> lines = testsupport::Lines(std::string(text, size));
    std::free(text);
    ASSERT_GE(lines.size(), 3u + std::size(kOrder));
    EXPECT_EQ(lines[2], "TRACE(arg1)");
    for (std::size_t i = 0; i < std::size(kOrder); ++i)
        EXPECT_EQ(lines[3 + i], kOrder[i]) << i;
    // chkref opens the context table, so nothing may stand between it and the last general
    // function.
    EXPECT_EQ(lines[3 + std::size(kOrder)], "chkref(arg1, arg2, arg3)");
}

} // namespace
