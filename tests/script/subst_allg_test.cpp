// The general substitution function on a session without login: its keywords, escapes, format
// letters and name case, the ini values, the session variables and text ids, and what each
// refuses, through the session's normal list and through a quiet list that holds it alone (where
// a declined call stays as written).
#include "script/subst_allg.h"

#include "base/date_text.h"
#include "base/ini_file.h"
#include "platform/os/registry.h"
#include "script/format_letters.h"
#include "script/locale_dates.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/client_view.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using testsupport::LogMessages;

// The first eight characters of the timestamp are the date, in the form that SYSDATE gives.
std::string Today() {
    char stamp[16];
    timestamp_now(stamp);
    return std::string(stamp, 8);
}

// Each test gets a fresh session and two ways into the function. The normal list drops a declined
// call in parentheses, while the quiet list keeps it, which tells "declined" from "accepted with
// an empty value".
class SubstAllg : public testing::Test {
protected:
    // The function is built with the list it is then added to. This is the list's one function, so
    // no other can answer a call that it declines.
    SubstAllg() {
        std::unique_ptr<SubstFunc> function = std::make_unique<subst_ALLG>(&m_alone);
        m_alone.add(function);
        // A registry store of the test's own.
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
    }

    // Through the session's normal list.
    std::optional<std::string> Normal(const char* text, void* context = nullptr) {
        return m_session->GetSubstFuncListNormal().Substitute(context, text);
    }
    // Through a quiet list of the general function alone: a declined call stays.
    std::optional<std::string> Alone(const char* text, void* context = nullptr) {
        return m_alone.Substitute(context, text);
    }
    // Hands the session an ini file of that text.
    void UseIni(const std::string& text) {
        testsupport::WriteFile("vantrel.ini", text);
        m_session->SetIniFile(std::make_unique<IniFile>("vantrel.ini", 1));
    }

    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    // Declared after the session because its initializer uses the session's pointer; members are
    // built in order of declaration and destroyed in reverse.
    SubstFuncList m_alone{m_session.p, true};
};

TEST_F(SubstAllg, KeywordsWithoutContext) {
    struct Case {
        const char* text;
        std::optional<std::string> normal;
        std::optional<std::string> alone;
    };
    // In the format s3.2 the first number is the count of characters to skip and the second the
    // count to keep: "PLXWIN32" loses "PLX", and "WI" remains of "WIN32". Inner calls are expanded
    // first, so the declined "selectioninfo ANY" call stays with PLXWIN32 already in it. A text
    // that is no call, such as "#vtlos", stays in both lists.
    const Case kCases[] = {
        {"#(VTLOS)", "PLXWIN32", "PLXWIN32"},
        {"#( VTLOS)x", "PLXWIN32x", "PLXWIN32x"},
        {"#VTLOS:x", "PLXWIN32:x", "PLXWIN32:x"},
        // The comparison is case-sensitive.
        {"#(vtlos)", "", "#(vtlos)"},
        {"#vtlos", "#vtlos", "#vtlos"},
        {"#(#)#($)#(@)", "#$@", "#$@"},
        {"##x#$y#@", "#x$y@", "#x$y@"},
        // Characters behind a keyword do not count.
        {"#(VTLOSES and more)", "PLXWIN32", "PLXWIN32"},
        {"#(VTLOS:A)", "PLXWIN32", "PLXWIN32"},
        {"#(VTLOS:a)", "plxwin32", "plxwin32"},
        {"#(VTLOS:s3.2)", "WI", "WI"},
        // Keywords without a value decline; those of features gone are accepted with nothing.
        {"a#(DBPATH)b", "ab", "a#(DBPATH)b"},
        {"#(TOPARCHIVE)", "", "#(TOPARCHIVE)"},
        {"#(SYSUSR)", "", "#(SYSUSR)"},
        {"#(SYSPADB)", "", "#(SYSPADB)"},
        {"#(semname)", "", "#(semname)"},
        {"a#(VTLFLAGS)b", "ab", "ab"},
        {"#(VW:main)", "", ""},
        {"#DTYNAME.", ".", "."},
        // Without a context the context's names decline and the counts are -1.
        {"#(DBNAME)", "", "#(DBNAME)"},
        {"#(DBQNAME)", "", "#(DBQNAME)"},
        {"#(MSKNAME)", "", "#(MSKNAME)"},
        {"#(DBView)", "", "#(DBView)"},
        {"#(numsele)#(numdisp)#(nummark)", "-1-1-1", "-1-1-1"},
        // The session keeps no named selections.
        {"#(selection:ANY)", "0", "0"},
        {"#(selection: __MARK__x)", "-1", "-1"},
        {"#(selectioninfo ANY:#(VTLOS))", "", "#(selectioninfo ANY:PLXWIN32)"},
        {"#(selectioninfo __MARK__)", "", ""},
        {"#(selectioninfo)", "", ""},
        {"#(statusdesc:NOSTATUS)", "", "#(statusdesc:NOSTATUS)"},
        {"#(YRQSFKT:qel_generate_qelkey)", "", "#(YRQSFKT:qel_generate_qelkey)"},
        {"#(MODULOPTION:NoSuchModule)", "0", "0"},
        {"#(FILETYPE:)", "0000", "0000"},
    };
    // Both lists see each text, the normal one first, which is why the messages checked below come
    // in pairs.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Normal(c.text), c.normal);
        EXPECT_EQ(Alone(c.text), c.alone);
    }
    // The status model of a session that is not logged in is the built-in one, whose "00001" is
    // named "#TxSTAT001".
    EXPECT_EQ(Normal("#(statusdesc:00001)"), m_session->GetUtexText("STAT001"));
    // The quoted part of a message starts at the keyword and runs on to the end of the text, past
    // the call itself: hence the "b" in "VTLFLAGS)b". Comparing the whole vector also shows that
    // the declined calls of the table added nothing under this number.
    EXPECT_EQ(LogMessages(4719),
              (std::vector<std::string>{
                  "#(VTLFLAGS...): #(VTLFLAGS) not supported any more \"VTLFLAGS)b\"",
                  "#(VTLFLAGS...): #(VTLFLAGS) not supported any more \"VTLFLAGS)b\"",
                  "#(VW:...): #(VW:...) not supported any more \"VW:main)\"",
                  "#(VW:...): #(VW:...) not supported any more \"VW:main)\"",
                  "#(DTYNAME...): #(DTYNAME) not supported any more \"DTYNAME.\"",
                  "#(DTYNAME...): #(DTYNAME) not supported any more \"DTYNAME.\"",
              }));
}

TEST_F(SubstAllg, DatesAndTimes) {
    struct Case {
        const char* text;
        // The expected value is a function of the day, because it is worked out for two possible
        // days.
        std::string (*want)(const std::string& today);
    };
    // Without parentheses a format is not part of the call, so "#SYSDATE:D10" gives the date
    // followed by the plain text ":D10". The format s0.4 skips nothing and keeps four characters.
    const Case kCases[] = {
        {"#(SYSDATE)", [](const std::string& today) { return today; }},
        {"#SYSDATE", [](const std::string& today) { return today; }},
        {"#SYSDATE:D10", [](const std::string& today) { return today + ":D10"; }},
        {"#(SYSDATE8)", [](const std::string& today) { return fmt_date8(today.c_str()); }},
        {"#(SYSDATE10)", [](const std::string& today) { return fmt_date10(today.c_str()); }},
        {"#(SYSDATE:D10)",
         [](const std::string& today) {
             // fmt_apply changes its argument in place, so it works on a copy of the date.
             std::string value = today;
             fmt_apply(value, "D10");
             return value;
         }},
        {"#(SYSDATE:s0.4)", [](const std::string& today) { return today.substr(0, 4); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // A day that ends during the call gives the date of either side.
        const std::string before = Today();
        const std::string got = Normal(c.text).value_or("(none)");
        const std::string after = Today();
        EXPECT_TRUE(got == c.want(before) || got == c.want(after)) << got;
    }
    // The pattern wants a leading zero in the first two forms but a blank in the third, which has
    // no colons. Five past nine and seven seconds would read "09:05:07|09:05| 90507".
    const std::string time = Normal("#(SYSTIME8)|#(SYSTIME5)|@(SYSTIME)").value_or("");
    EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\|"
                                                  "[0-2][0-9]:[0-5][0-9]\\|"
                                                  "[ 12][0-9][0-5][0-9][0-5][0-9]")))
        << time;
    // Keywords are compared with their case, so the lower-case spelling stays as written.
    EXPECT_EQ(Alone("#(sysdate)"), "#(sysdate)");
}

TEST_F(SubstAllg, EscapesGiveOneCharacter) {
    struct Case {
        const char* text;
        std::optional<std::string> alone;
    };
    // The doubled backslashes are C++ spelling; the function sees one backslash and a letter. A
    // hexadecimal escape reads at most two digits: "\x414" gives 0x41, the letter A, and the 4 is
    // dropped, while "\x7" does with one digit. Unknown letters, a lone backslash, and calls
    // without both parentheses stay as written.
    const Case kCases[] = {
        {"a@(\\t)b", "a\tb"},
        // A hash call loses trailing blanks only: the tab is its text.
        {"a#(\\t)b", "a\tb"},
        {"@(\\a)@(\\b)@(\\f)@(\\n)@(\\r)@(\\v)", "\a\b\f\n\r\v"},
        {"#(\\x41)#( \\x4a)#(\\x414)@(\\x7)", "AJA\x07"},
        // No digit, or the digits 0, give the byte 0: nothing is inserted.
        {"a#(\\x)b#(\\x00)c", "abc"},
        {"#(\\q)", "#(\\q)"},
        {"#(\\)", "#(\\)"},
        {"#\\t", "#\\t"},
        {"#(\\t", "#(\\t"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Alone(c.text), c.alone);
    }
}

// Without a format the folder and procedure names come out in capitals: "demoDoc" gives "DEMODOC".
// With a format the stored spelling is the starting point, so s4 skips "demo" and leaves "Doc".
// The view's name keeps its case either way.
TEST_F(SubstAllg, NamesOfTheContextFollowTheNameCaseUnlessFormatted) {
    testsupport::FolderDouble folder(std::string("demoDoc"), "");
    // The counts depend on the number of entries alone, so null records will do: three shown and
    // one selected.
    testsupport::RecordListSelection shown({nullptr, nullptr, nullptr});
    testsupport::RecordListSelection selected({nullptr});
    testsupport::ClientView view("DocList", nullptr, &selected, &shown);
    // Declared after the folder and the view whose addresses it is given, so that it is destroyed
    // before them.
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIFolder(&folder);
    context.setIView(&view);
    context.setModuleName("/opt/procs/Demo.dbq");
    struct Case {
        const char* text;
        std::optional<std::string> want;
    };
    const Case kCases[] = {
        {"#(DBNAME)", "DEMODOC"},
        {"#DBNAME.", "DEMODOC."},
        {"#(DBNAME:s4)", "Doc"},
        {"#(DBNAME:a)", "demodoc"},
        {"#(DBPNAME)|#(DBQNAME)", "/OPT/PROCS/DEMO.DBQ|/OPT/PROCS/DEMO.DBQ"},
        {"#(DBQPATH)|#(DBQFINAME)|#(DBQEXT)", "/OPT/PROCS/|DEMO|DBQ"},
        {"#(DBQFINAME:f)", "Demo"},
        {"#(MSKNAME)", "DocList"},
        {"#(numsele)/#(numdisp)/#(nummark)", "3/3/1"},
        {"#(selection:__MARK__)", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Alone(c.text, &context), c.want);
    }
    // The double keeps what it was asked with; the request for the shown records must have passed
    // the view itself.
    EXPECT_EQ(view.shownAskedWith, &view);

    // Directories and extensions of procedure files named with backslashes, and without them.
    context.setModuleName("C:\\procs\\demo");
    // The directory runs up to and including the last backslash. The name has no dot, so the
    // extension declines and its call stays, while the two calls beside it are still replaced.
    EXPECT_EQ(Alone("#(DBQPATH)|#(DBQFINAME)|#(DBQEXT)", &context), "C:\\PROCS\\|DEMO|#(DBQEXT)");
    // With no procedure file the path and name decline too, instead of giving empty text.
    context.setModuleName(nullptr);
    EXPECT_EQ(Alone("#(DBQPATH)#(DBQFINAME)", &context), "#(DBQPATH)#(DBQFINAME)");
    // A view without shown records counts -1.
    testsupport::ClientView bare("Bare", nullptr, nullptr);
    context.setIView(&bare);
    EXPECT_EQ(Alone("#(numsele)#(nummark)", &context), "-1-1");
    // Also takes the context off the bare view, which is declared after it and so is destroyed
    // first.
    context.setIView(nullptr);
    EXPECT_EQ(Alone("#(MSKNAME)", &context), "#(MSKNAME)");
}

TEST_F(SubstAllg, KeywordErrorsShowTheCallFromTheKeywordOn) {
    // 73 characters, longer than the 60 that a message quotes. The excerpt is therefore "Tx:" with
    // 57 letters, followed by three dots.
    const std::string longCall = "Tx:" + std::string(70, 'a');
    const std::string text = "#" + longCall;
    struct Case {
        std::string text;
        std::string logged;
    };
    // The part before the colon names the keyword and the part behind it the reason. The quoted
    // text leaves out the "#" or "#(" in front of the keyword.
    const Case kCases[] = {
        {"#Tx:abc", "#(Tx:...): #(Tx:...) needs () !  \"Tx:abc\""},
        {text, "#(Tx:...): #(Tx:...) needs () !  \"" + longCall.substr(0, 60) + "...\""},
        {"#selection:x", "#(selection...): #(selection:...) needs () !  \"selection:x\""},
        {"#selectioninfo x", "#(selectioninfo...): #(selectioninfo ...) needs () !  "
                             "\"selectioninfo x\""},
        {"#YRQSFKT:x", "#(YRQSFKT:...): #(YRQSFKT:...) needs () !  \"YRQSFKT:x\""},
        {"#(YRQSFKT:)", "#(YRQSFKT:...): #(YRQSFKT:...) argument missing !  \"YRQSFKT:)\""},
        {"#statusdesc:x", "#(statusdesc:...): #(statusdesc:...) needs () !  \"statusdesc:x\""},
        {"#(statusdesc:)",
         "#(statusdesc:...): #(statusdesc:...) needs Argument!  \"statusdesc:)\""},
        {"#(INI:A:B", "#(INI:...): Parenthesis () neccesary or not balanced!  \"INI:A:B\""},
        {"#(INI:)", "#(INI:...): Out of Memory \"INI:)\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The log keeps the messages of earlier cases, so each case is measured by growth: exactly
        // one new line, which must then be the last.
        const std::size_t before = LogMessages(4719).size();
        // A refused call must also leave its text untouched in the quiet list.
        EXPECT_EQ(Alone(c.text.c_str()), c.text);
        const std::vector<std::string> lines = LogMessages(4719);
        // Fatal on purpose, since back() on an empty vector would be undefined behaviour.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.logged);
    }
}

TEST_F(SubstAllg, IniValuesComeFromTheSectionsOfTheIniFile) {
    // REF mixes a variable and a call, to show that an ini value is expanded after it is read.
    // EMPTY has no text, and SELF calls itself for the recursion check at the end.
    UseIni("[CONNECT]\nCOMMANDTIMEOUT=30\nNAME=abc\nEMPTY=\nREF=$(V)-#(VTLOS)\n"
           "[S]\nSELF=x#(INI:S:SELF)\n");
    m_session->GetEnvironment().put("V=vee");
    // Lets a section name come from a variable.
    m_session->GetEnvironment().put("SEC=CONNECT");
    struct Case {
        const char* text;
        std::optional<std::string> want;
    };
    // Blanks around the section and key do not count, and colons, blanks and tabs may separate
    // them. A format works on the value found: s1 turns "abc" into "bc". In the nested case the
    // inner call becomes "plxwin32" first; no such section exists, so the outer call stays with
    // that name in it.
    const Case kCases[] = {
        {"#(INI:CONNECT:COMMANDTIMEOUT)", "30"},
        {"#(INI: CONNECT : COMMANDTIMEOUT )", "30"},
        {"#(INI CONNECT COMMANDTIMEOUT)", "30"},
        {"#(INI\tCONNECT\tCOMMANDTIMEOUT)", "30"},
        {"#(INI CONNECT:COMMANDTIMEOUT)", "30"},
        {"#(INI :CONNECT:COMMANDTIMEOUT)", "30"},
        {"#(I:CONNECT:COMMANDTIMEOUT)", "30"},
        {"#(I CONNECT COMMANDTIMEOUT)", "30"},
        {"#(INI:$(SEC):NAME)", "abc"},
        {"#(INI:CONNECT:REF)", "vee-PLXWIN32"},
        // The format follows the second colon, in the blank and tab forms the first.
        {"#(INI:CONNECT:NAME:A)", "ABC"},
        {"#(INI:CONNECT:NAME:s1)", "bc"},
        {"#(INI CONNECT NAME:A)", "ABC"},
        {"#(INI\tCONNECT\tNAME:A)", "ABC"},
        {"#(INI:#(VTLOS:a):NAME:A)", "#(INI:plxwin32:NAME:A)"},
        // An empty value: the call vanishes.
        {"a#(INI:CONNECT:EMPTY)b", "ab"},
        // Missing values, and the "DB" forms without a context, decline.
        {"#(INI:CONNECT:MISSING)", "#(INI:CONNECT:MISSING)"},
        {"#(I:NOSECTION:NAME)", "#(I:NOSECTION:NAME)"},
        {"#(DBI:NAME)", "#(DBI:NAME)"},
        {"#(DBINI:NAME)", "#(DBINI:NAME)"},
        {"#INI:CONNECT:NAME", "#INI:CONNECT:NAME"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Alone(c.text), c.want);
    }
    // Only the "INI" forms report a missing value.
    EXPECT_EQ(LogMessages(4715),
              (std::vector<std::string>{"vantrel.ini:[plxwin32]\"NAME\" not definied",
                                        "vantrel.ini:[CONNECT]\"MISSING\" not definied"}));
    // The "DBINI" call without a context is declined without being reported as a missing
    // attribute.
    EXPECT_TRUE(LogMessages(4716).empty());

    // A value that calls itself stops at the tenth level: the innermost call vanishes.
    EXPECT_EQ(Normal("#(INI:S:SELF)"), std::string(10, 'x'));
    // Each accepted level contributes one x, so ten of them precede the refused call, and that
    // refusal is the last message logged.
    EXPECT_EQ(LogMessages(4719).back(), "#(INI:...): recursive use not allowed!  \"INI:S:SELF)\"");
}

TEST_F(SubstAllg, VariablesAreSubstitutedOnceEach) {
    QELENV& environment = m_session->GetEnvironment();
    // A refers to a variable and a keyword, and both are resolved when A is inserted: "x", then
    // "1", then "PLXWIN32".
    environment.put("A=x$(B)#(VTLOS)");
    environment.put("B=1");
    // R contains a call of itself between two letters, so the letters show what is left when the
    // inner call is refused.
    environment.put("R=a#(subst:R)b");
    environment.put("EMPTY=");
    // Exactly as long as a name may be. The call below adds "XYZ", 34 characters in all, and still
    // finds this variable because the surplus is cut off.
    const std::string name31(31, 'N');
    environment.put((name31 + "=thirty-one").c_str());
    struct Case {
        std::string text;
        std::optional<std::string> normal;
    };
    // The lower-case name in "#(subst:a)" finds A, whereas an "a" behind a second colon is a
    // format and lowers the whole result. Without parentheses the name is still read, but the text
    // ":A" also stays behind the value. Unset and empty variables cannot be told apart here, as
    // both give empty text.
    const Case kCases[] = {
        {"#(subst:A)", "x1PLXWIN32"},
        {"#(subst A)", "x1PLXWIN32"},
        {"#(subst: A :a)", "x1plxwin32"},
        {"#(subst:a)", "x1PLXWIN32"},
        {"#subst:A", "x1PLXWIN32:A"},
        {"#(subst:UNSET)", ""},
        {"#(subst:EMPTY)", ""},
        // A name is at most 31 characters long.
        {"#(subst:" + name31 + "XYZ)", "thirty-one"},
        // The inner call of the same variable is refused, and vanishes.
        {"#(subst:R)", "ab"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Normal(c.text.c_str()), c.normal);
    }
    // One message for the one refused inner call; the other variables, unset and empty ones
    // included, log nothing under this number.
    EXPECT_EQ(LogMessages(4713), std::vector<std::string>{"#(subst:R): recursive definition!"});
}

TEST_F(SubstAllg, TextIdsGiveTheirTextOrTheIdWithTheDefault) {
    m_session->GetEnvironment().put("V=vee");
    VTL_DB_WD context;
    // The session is all this context is given: expanding the calls in a default needs a context,
    // but no folder or view.
    context.setCU(m_session.p);
    // The id with ":-" takes 11 characters, so with 755 letters the argument is 766 long, the most
    // that is accepted. The last case adds one letter and is refused.
    const std::string longest = "TxJOBS599:-" + std::string(755, 'd');
    struct Case {
        std::string text;
        void* context;
        std::optional<std::string> alone;
    };
    // An id with a text gives that text and ignores the default. An id without one gives "#", the
    // id and, if there is a default, "->" and the default.
    const Case kCases[] = {
        {"#(Tx:TxMSG1600:-default)", nullptr, "Ein Datenbankfehler ist aufgetreten !"},
        {"#(Tx:TxJOBS599:-Jobs)", nullptr, "#TxJOBS599->Jobs"},
        {"#(Tx:TxJOBS599)", nullptr, "#TxJOBS599"},
        // Without a working-data context only the references of the default are expanded.
        {"#(Tx:TxJOBS599:-$(V)#(VTLOS))", nullptr, "#TxJOBS599->vee#(VTLOS)"},
        {"#(Tx:TxJOBS599:-$(V)#(VTLOS))", &context, "#TxJOBS599->veePLXWIN32"},
        {"#(Tx:TxMSG1600:-a:-b)", &context, "Ein Datenbankfehler ist aufgetreten !"},
        // A text id call inside another one is refused.
        {"#(Tx:TxJOBS599:-#(Tx:TxMSG1600))", &context, "#TxJOBS599->#(Tx:TxMSG1600)"},
        {"#(Tx:" + longest + ")", nullptr, "#TxJOBS599->" + std::string(755, 'd')},
        {"#(Tx:" + longest + "d)", nullptr, "#(Tx:" + longest + "d)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(Alone(c.text.c_str(), c.context), c.alone);
    }
    const std::vector<std::string> lines = LogMessages(4719);
    // Fatal, because the two lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    // The excerpt ends with one parenthesis although the source text has two: the default was cut
    // out of the outer call before it was expanded.
    EXPECT_EQ(lines[0], "#(Tx:...): recursive use of #(Tx:...) not allowed!  \"Tx:TxMSG1600)\"");
    // "Tx:TxJOBS599:-" has 14 characters, so 46 letters fill the excerpt of 60.
    EXPECT_EQ(lines[1],
              "#(Tx:...): argument too long !  \"Tx:TxJOBS599:-" + std::string(46, 'd') + "...\"");
}

TEST_F(SubstAllg, ModuleOptionsNameTheHighestInstalledVersion) {
    // The versions are created out of order, and 2.10 must win over 2.9. Compared as text, "2.9"
    // would come out higher, so the parts have to be compared as numbers.
    for (const char* version : {"2.9", "2.10", "1.99.5"}) {
        HKEY key = nullptr;
        const std::string path = std::string("SOFTWARE\\Qel systems GmbH\\Viewer\\") + version;
        // Creating the key is enough: no value is written below it, so the version is taken from
        // the key's name.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The result is "1," and the version; the format s2 skips those first two characters and
    // leaves the version alone.
    EXPECT_EQ(Normal("#(MODULOPTION:Viewer)|#(MODULOPTION Viewer:s2)|#(MODULOPTION: Viewer )"),
              "1,2.10|2.10|1,2.10");
    // An overlong module name counts as a module that is not installed.
    EXPECT_EQ(Normal(("#(MODULOPTION:" + std::string(300, 'v') + ")").c_str()), "0");
}

TEST_F(SubstAllg, FileTypesOfDrawingFiles) {
    // The answer depends on how the file begins: "AC1015" gives "AC15", and a file without such a
    // mark gives "KRTX".
    testsupport::WriteFile("release.dwg", "AC1015 and the rest of the drawing");
    testsupport::WriteFile("other.dwg", "no release mark at the start");
    m_session->GetEnvironment().put("DIR=.");
    // A missing file gives "0000". The spelling "other.DWG" gets the same answer as "other.dwg",
    // so the case of the extension makes no difference.
    EXPECT_EQ(Normal("#(FILETYPE:release.dwg)|#(FILETYPE:$(DIR)/other.dwg)|#(FILETYPE:none)|"
                     "#(FILETYPE:other.DWG)"),
              "AC15|KRTX|0000|KRTX");
    // Without parentheses the call is no call.
    EXPECT_EQ(Alone("#FILETYPE:release.dwg"), "#FILETYPE:release.dwg");
}

TEST_F(SubstAllg, LongAndUnbalancedCallsAreReadWithinTheirText) {
    // The section and key exist, so the unclosed INI call at the end of the table fails for want
    // of its parenthesis and not for want of a value.
    UseIni("[CONNECT]\nNAME=abc\n");
    // One mebibyte of the letter a, far beyond the name and argument limits seen in the other
    // tests. The letter is also a hexadecimal digit, which the escape case uses.
    const std::string big(1 << 20, 'a');
    struct Case {
        std::string text;
        std::optional<std::string> alone;
    };
    // Depending on the keyword, an overlong argument is refused and the call stays, or it counts
    // as an unknown name and gives "0" or "0000". The escape reads the first two letters as 0xaa
    // and skips the rest. The unclosed VTLOS call is replaced up to its keyword, and the blank and
    // the letters follow unchanged.
    const Case kCases[] = {
        {"#(INI:CONNECT:" + big + ")", "#(INI:CONNECT:" + big + ")"},
        {"#(subst:" + big + ")", "#(subst:" + big + ")"},
        {"#(Tx:" + big + ")", "#(Tx:" + big + ")"},
        {"#(MODULOPTION:" + big + ")", "0"},
        {"#(selection:" + big + ")", "0"},
        {"#(FILETYPE:" + big + ")", "0000"},
        {"#(\\x" + big + ")", "\xaa"},
        // Without its closing parenthesis a call ends with its keyword.
        {"#(VTLOS " + big, "PLXWIN32 " + big},
        {"#(INI:CONNECT:NAME " + big, "#(INI:CONNECT:NAME " + big},
    };
    for (const Case& c : kCases) {
        // Shortened so that a failure does not print a megabyte of text.
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(Alone(c.text.c_str()), c.alone);
    }
}

} // namespace
