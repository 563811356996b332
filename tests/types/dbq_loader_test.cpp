/*
 * Exercises loading procedure files and their companion condition files into a module context. A
 * DbqWriter builds the records, Module saves and loads them, and the helpers Render, Procedures
 * and Entry turn the loaded statements and expression trees into short texts that can be compared.
 * Besides the good paths, the tests pin down the result code and log lines for damaged input, and
 * what stays in the context after a failure. Log counts need care, because they add up over the
 * cases of a test; the process-wide symbol list must be freed by the tests that fill it.
 */
#include "types/dbq_loader.h"

#include "base/product_identity.h"
#include "platform/com/com_ptr.h"
#include "script/expr_node.h"
#include "script/expr_report.h"
#include "script/expr_symbols.h"
#include "script/time14.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/dbq_writer.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "support/thread_locale.h"
#include "types/dbp_public_func.h"
#include "types/dbq_module.h"
#include "types/procedure_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using testsupport::DbqWriter;
using testsupport::LinesWithCode;
using testsupport::ReadFile;
using testsupport::WriteFile;
namespace ex = testsupport::dbqexpr;

namespace {

constexpr const char* kLog = "errlog.err";

// A statement list in a compact form: call(t,a,x) {..} if(c){..}{..} while(c){..} until(c){..}
// return(v) exit continue break, separated by ";".
std::string Render(const ProcStatementList& list) {
    std::string out;
    for (const ProcStatement& s : list) {
        if (!out.empty())
            out += ";";
        switch (s.type) {
        case kProcCall:
            out += "call(" + s.target + "," + s.argument + "," + s.text + ")";
            break;
        case kProcBlock:
            out += "{" + Render(s.body) + "}";
            break;
        case kProcIf:
            out += "if(" + s.condition + "){" + Render(s.body) + "}{" + Render(s.elseBody) + "}";
            break;
        case kProcWhile:
        case kProcUntil:
            out += std::string(s.type == kProcWhile ? "while(" : "until(") + s.condition + "){" +
                   Render(s.body) + "}";
            break;
        case kProcReturn:
            out += "return(" + s.value + ")";
            break;
        case kProcExit:
            out += "exit";
            break;
        case kProcContinue:
            out += "continue";
            break;
        case kProcBreak:
            out += "break";
            break;
        default:
            // An unexpected type is printed with its number, so it shows up in the comparison
            // instead of vanishing from the text.
            out += "?" + std::to_string(s.type);
        }
    }
    return out;
}

// name=statements of every procedure, in list order, separated by " | ".
std::string Procedures(const VTL_DB_WD& context) {
    std::string out;
    // No list at all gives an empty text, whereas a procedure without statements still gives its
    // name and an equals sign, such as P=.
    if (context.procedures == nullptr)
        return out;
    for (const Procedure& p : context.procedures->procedures) {
        if (!out.empty())
            out += " | ";
        out += p.name + "=" + Render(p.statements);
    }
    return out;
}

// The printed tree of the FUN symbol of the list (the process-wide one for null) without its
// blanks; "-" for none.
std::string Entry(const ExprSymbolList* list, const char* name) {
    const ExprNode* tree = symlist_find(list, name);
    if (tree == nullptr)
        return "-";
    std::string printed;
    expr_print_to(printed, tree);
    std::string out;
    // Dropping blanks frees the expected texts from the printer's spacing. Blanks inside string
    // constants are lost as well, so expected strings must not contain any.
    for (char c : printed) {
        if (c != ' ')
            out += c;
    }
    return out;
}

// A module context that frees what a load put into it.
struct Module {
    // All flag bits start out set, so a load has to clear the ones it is responsible for.
    Module() { context.moduleFlags = 0xFFFFFFFF; }
    // Freeing happens after failed loads too, since a load that ends with an error may already
    // have stored procedures or symbols.
    ~Module() { DbqModuleFree(&context); }
    // The file is saved under the same relative name that is then loaded. A companion with the
    // same base name in the current directory is picked up as well.
    int Load(const DbqWriter& dbq, const char* name = "mod.dbq") {
        dbq.Save(name);
        return DbqModuleLoad(&context, name);
    }
    VTL_DB_WD context;
};

// A file with one procedure, P, returning 1; the header and end record around body.
DbqWriter SmallFile() {
    DbqWriter w;
    w.Header().Procedure("P").Return("1").EndList();
    return w;
}

TEST(DbqLoader, HandTypedFileLoads) {
    // Header (version 4, producer "ZOLB-Ablage"), group G, entry E = TRUE, procedure P with
    // "return 7", description item "D", end record (8 records, 90 bytes).
    const unsigned char bytes[] = {
        0x20, 0x14, 0x00, 0x04, 0x56, 0x54, 0x4C, 0x1A, 0x04, 0x00, 0x0B, 0x5A,
        0x4F, 0x4C, 0x42, 0x2D, 0x41, 0x62, 0x6C, 0x61, 0x67, 0x65, 0x09, // header
        0x37, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x47, 0x7A,       // group
        0x67, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x45, 0xA4, 0x01, 0xA6, // entry
        0x6B, 0x07, 0x00, 0x00, 0x00, 0x50, 0x00, 0x01, 0x50, 0xED,       // procedure P
        0x6B, 0x07, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x37, 0x50,       // return 7
        0x6B, 0x05, 0x00, 0x00, 0x00, 0x40, 0x00, 0x50,                   // end of list
        0x88, 0x05, 0x00, 0x01, 0x00, 0x01, 0x44, 0x2D,                   // description
        0x21, 0x07, 0x00, 0x08, 0x00, 0x5A, 0x00, 0x00, 0x00, 0x76,       // end
    };
    WriteFile("typed.dbq", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    VTL_DB_WD context;
    // From all bits set, removing bits 16 to 31 leaves 0xFFFF, and removing 0x61 from that leaves
    // 0xFF9E. The two bits the load sets are already on here; ProducerFlag starts with them off.
    context.moduleFlags = 0xFFFFFFFF;
    EXPECT_EQ(DbqModuleLoad(&context, "typed.dbq"), 0);
    EXPECT_EQ(Procedures(context), "P=return(7)");
    EXPECT_EQ(Entry(context.symbols, "E"), "TRUE");
    EXPECT_STREQ(context.getModuleDesc(), "\"D\"");
    EXPECT_STREQ(context.getModuleName(), "typed.dbq");
    // Bits 0, 5, 6 and 16 to 31 cleared; 4 (loaded) and 1 (producer) set.
    EXPECT_EQ(context.moduleFlags, 0xFF9Eu);
    // Freeing must also reset the context's pointers and description, so that nothing in it refers
    // to released data.
    EXPECT_EQ(DbqModuleFree(&context), 0);
    EXPECT_EQ(context.procedures, nullptr);
    EXPECT_EQ(context.symbols, nullptr);
    EXPECT_STREQ(context.getModuleDesc(), "");
}

// Ties the writer used by the other tests to the table typed by hand above: the same content must
// come to 90 bytes and end in the same last byte.
TEST(DbqLoader, WriterFileMatchesHandTypedBytes) {
    DbqWriter w;
    w.Header(4, "ZOLB-Ablage").Group("G").Entry("E", ex::Bool(true));
    w.Procedure("P").Return("7").EndList().Description(1, "D").End();
    EXPECT_EQ(w.Bytes().size(), 90u);
    EXPECT_EQ(static_cast<unsigned char>(w.Bytes().back()), 0x76);
}

// The branches of an if are simply the next two statements, and a loop body is the next one. After
// If, A, Empty and N, the empty statement fills the else branch and N follows the if; without it N
// would become the else branch. A description record also uses up a branch position, which moves A
// into the else branch.
TEST(DbqLoader, StatementsOfEveryKind) {
    struct Case {
        const char* what;
        void (*write)(DbqWriter&);
        const char* want;
    };
    const Case cases[] = {
        {"call and return", [](DbqWriter& w) { w.Call("Calc(1)", "a", "t").Return("#(x)"); },
         "call(Calc(1),a,t);return(#(x))"},
        {"bare return, exit, continue, break",
         [](DbqWriter& w) { w.Statement(6, {""}).Exit().Continue().Break(); },
         "return();exit;continue;break"},
        {"block", [](DbqWriter& w) { w.Block().Call("A").Block().Exit().EndList().EndList(); },
         "{call(A,,);{exit}}"},
        {"if with else", [](DbqWriter& w) { w.If("C").Call("A").Call("B"); },
         "if(C){call(A,,)}{call(B,,)}"},
        {"if without else", [](DbqWriter& w) { w.If("C").Call("A").Empty().Call("N"); },
         "if(C){call(A,,)}{};call(N,,)"},
        {"description in a branch position",
         [](DbqWriter& w) { w.If("C").Description(1, "x").Call("A").Call("N"); },
         "if(C){}{call(A,,)};call(N,,)"},
        {"block as a branch", [](DbqWriter& w) { w.If("C").Block().Exit().EndList().Empty(); },
         "if(C){{exit}}{}"},
        {"while and until",
         [](DbqWriter& w) { w.While("W").Call("A").Until("U").Block().Break().EndList(); },
         "while(W){call(A,,)};until(U){{break}}"},
        {"unknown statement type skipped", [](DbqWriter& w) { w.Statement(12).Call("A"); },
         "call(A,,)"},
        {"field version 1",
         [](DbqWriter& w) {
             w.Statement(1, {"A", "", ""}, 1);
         },
         "call(A,,)"},
        {"next procedure ends the list", [](DbqWriter& w) { w.Call("A").Procedure("Q").Exit(); },
         "call(A,,) | Q=exit"},
    };
    for (const Case& c : cases) {
        Module m;
        DbqWriter w;
        w.Header().Procedure("P");
        // Each case writes only the inside of P. The closing EndList ends P's list or, where the
        // case has begun a second procedure, that procedure's list.
        c.write(w);
        w.EndList().End();
        EXPECT_EQ(m.Load(w), 0) << c.what;
        EXPECT_EQ(Procedures(m.context), std::string("P=") + c.want) << c.what;
    }
    // The count covers all cases together.
    EXPECT_EQ(LinesWithCode(kLog, 1), 1); // the unknown statement type
    EXPECT_NE(ReadFile(kLog).find("unknown Statement-Type 12 ignored"), std::string::npos);
}

TEST(DbqLoader, KeptTextsExpandTextIds) {
    WriteFile("tst1.tex", "001 Hallo\n002 Welt\n");
    WriteFile("qelf.tex", "212 Lesefehler\n");
    CComPtr<CVANTRELUser> session(CVANTRELUser::Create());
    Module m;
    // The texts are found through the session, so it must be in the context before the load.
    m.context.setCU(session);
    DbqWriter w;
    w.Header().Description(1, "#TxTST1001 #TxTST1002").Group("G").Entry("E", ex::Str("#TxTST1002"));
    w.Procedure("P").Call("#TxTST1001", "#TxTST1002", "#TxTST9009").EndList().Group("G");
    // There is no end record, hence -4, but what was read before the end of the file stays in the
    // context and can still be checked.
    EXPECT_EQ(m.Load(w), -4);
    EXPECT_STREQ(m.context.getModuleDesc(), "\"Hallo Welt\"");
    EXPECT_EQ(Entry(m.context.symbols, "E"), "\"Welt\"");
    EXPECT_EQ(Procedures(m.context), "P=call(Hallo,Welt,#TxTST9009)");
    // The session's texts name the error; the missing end record's first id has none.
    EXPECT_NE(ReadFile(kLog).find("DBQ-4:QELF211 ,"), std::string::npos) << ReadFile(kLog);
    // Dropping the last byte cuts the final group record short, which changes the code from -4 to
    // -5. For that code qelf.tex has a text, Lesefehler.
    WriteFile("mod.dbq", w.Bytes().substr(0, w.Bytes().size() - 1));
    EXPECT_EQ(DbqModuleLoad(&m.context, "mod.dbq"), -5);
    EXPECT_NE(ReadFile(kLog).find("DBQ-5:Lesefehler ,"), std::string::npos);
}

// Unlike repeated keys in an accelerator file, a repeated procedure name neither replaces the
// first procedure nor is refused.
TEST(DbqLoader, ProceduresOfOneNameAreAllKeptInOrder) {
    Module m;
    DbqWriter w;
    w.Header().Procedure("P").Return("1").EndList().Procedure("P").Return("2").EndList();
    w.Procedure("Q").EndList().End();
    EXPECT_EQ(m.Load(w), 0);
    EXPECT_EQ(Procedures(m.context), "P=return(1) | P=return(2) | Q=");
}

TEST(DbqLoader, EntryNodeCodes) {
    struct Case {
        std::string expression;
        const char* want; // printed tree
    };
    // Expressions are checked through their printed form. 65535 must come out positive. Operators
    // are written with their node code, for instance 193 for the sum and 179 for the logical or,
    // and unary operators print their operand in brackets.
    const Case cases[] = {
        {ex::Int(65535), "65535"},
        {ex::Long(-7), "-7"},
        {ex::Str("abc"), "\"abc\""},
        {ex::Bool(false), "FALSE"},
        {ex::Name("N"), "N"},
        {ex::Op(193, ex::Int(1), ex::Long(2)), "(1+2)"},
        {ex::Op(179, ex::Name("A"), ex::Unary(181, ex::Name("B"))), "(A||!(B))"},
        {ex::Unary(205, ex::Long(3)), "-(3)"},
        {ex::Call("f", {ex::Long(1), ex::Long(2), ex::Long(3)}), "f(1,2,3)"},
        {ex::Call("empty", {ex::Str("x")}), "empty(\"x\")"},
        {ex::Null(), "-"},
        {std::string(1, '\xA7'), "-"}, // 167 is no node type
        {std::string(1, '\x10'), "-"},
    };
    for (const Case& c : cases) {
        Module m;
        DbqWriter w;
        w.Header().Group("G").Entry("E", c.expression).End();
        // An unknown node type does not fail the load: the result is still 0, the entry merely
        // gets no tree and the type is logged.
        EXPECT_EQ(m.Load(w), 0) << c.want;
        EXPECT_EQ(Entry(m.context.symbols, "E"), c.want) << c.want;
    }
    EXPECT_NE(ReadFile(kLog).find("unbekannter OperatorType 167"), std::string::npos);
    EXPECT_NE(ReadFile(kLog).find("unbekannter OperatorType 16"), std::string::npos);
}

TEST(DbqLoader, NumberAndTimeEntries) {
    // The three characters of 2.5 and 60 zeros make 63, so the four nines lie just behind the part
    // that is converted.
    const std::string longDouble = "2.5" + std::string(60, '0') + "9999";
    struct Case {
        std::string expression;
        int type;
        double real;
        std::int64_t time;
    };
    const Case cases[] = {
        {ex::Double("1.25"), script::kExprDouble, 1.25, 0},
        // Read whole, converted from its first 63 characters.
        {ex::Double(longDouble), script::kExprDouble, 2.5, 0},
        {ex::Time("20240102030405"), script::kExprTime, 0, str14_to_time("20240102030405")},
        {ex::Int(40000), script::kExprInt, 40000, 0},
    };
    for (const Case& c : cases) {
        Module m;
        DbqWriter w;
        // The second entry shows that the reader consumed the first expression exactly. Had it
        // stopped after the 63 converted characters, the following fields would be read from the
        // wrong place.
        w.Header().Group("G").Entry("E", c.expression).Entry("After", ex::Bool(true)).End();
        ASSERT_EQ(m.Load(w), 0);
        const ExprNode* tree = symlist_find(m.context.symbols, "E");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->type, c.type);
        if (c.type == script::kExprDouble)
            EXPECT_DOUBLE_EQ(tree->value.real, c.real);
        else if (c.type == script::kExprTime)
            EXPECT_EQ(tree->value.time, c.time);
        else
            EXPECT_EQ(tree->value.integer, static_cast<int>(c.real));
        EXPECT_EQ(Entry(m.context.symbols, "After"), "TRUE");
    }
}

// Under a German locale 1,5 must be read with its comma, and 2.5 must not lose its fraction
// although the point is not that locale's decimal separator.
TEST(DbqLoader, DoubleEntriesReadTheUserDecimalSeparator) {
    testsupport::ThreadLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    Module m;
    DbqWriter w;
    w.Header().Group("G").Entry("Comma", ex::Double("1,5")).Entry("Point", ex::Double("2.5")).End();
    ASSERT_EQ(m.Load(w), 0);
    EXPECT_DOUBLE_EQ(symlist_find(m.context.symbols, "Comma")->value.real, 1.5);
    EXPECT_DOUBLE_EQ(symlist_find(m.context.symbols, "Point")->value.real, 2.5);
}

TEST(DbqLoader, GroupsEntriesAndTextEntries) {
    Module m;
    DbqWriter w;
    // Group version 2 and entry version 3 are the highest ones accepted here; BadInput shows that
    // one more gives -6.
    w.Header().Group("").Group("G1", 2).Entry("A", ex::Long(1), 0, 3);
    w.Entry("T", "", 1).Group("G2").Entry("B", ex::Name("A")).End();
    EXPECT_EQ(m.Load(w), 0);
    EXPECT_EQ(Entry(m.context.symbols, "A"), "1");
    // A name inside an entry is kept as a name and not replaced by the value of A, which is 1.
    EXPECT_EQ(Entry(m.context.symbols, "B"), "A");
    EXPECT_EQ(Entry(m.context.symbols, "T"), "-"); // text only
    int blocks = 0;
    for (const ExprSymbolBlock* b = m.context.symbols->blocks; b != nullptr; b = b->next)
        ++blocks;
    EXPECT_EQ(blocks, 2); // the empty group name adds none
}

// Several descriptions are collected into one text, each in quotes and separated by a comma. Those
// of kinds 8 and 16 and those without text leave no trace in it.
TEST(DbqLoader, Descriptions) {
    Module m;
    DbqWriter w;
    w.Header().Description(1, "first").Description(8, "no").Description(16, "no");
    w.Description(0, "").Description(2, "second").End();
    EXPECT_EQ(m.Load(w), 0);
    EXPECT_STREQ(m.context.getModuleDesc(), "\"first\", \"second\"");
}

TEST(DbqLoader, PassOverRecords) {
    Module m;
    DbqWriter w;
    // The count of 2 covers whole records, whatever they are: the procedure header and the group
    // are passed over although neither is closed. That is why no symbol list exists after the
    // load.
    w.Header().PassOver(41, 2).Procedure("Skipped").Group("Skipped");
    w.Record(40, "").Record(48, "").Record(115, "").Record(200, "");
    w.Procedure("P").EndList().End();
    EXPECT_EQ(m.Load(w), 0);
    EXPECT_EQ(Procedures(m.context), "P=");
    EXPECT_EQ(m.context.symbols, nullptr);
    EXPECT_EQ(LinesWithCode(kLog, 2007), 0);
}

TEST(DbqLoader, Declarations) {
    Module m;
    DbqWriter w;
    w.Header().Function("F", "P", "arg", "rw", 2, {"C1", "", "C3"});
    w.Function("Old", "P", "", "", 1).Function("", "P", "");
    // Only G is refused and logged. H has the target in small letters, which is not the same
    // target. Neither a refusal nor a declaration without a name fails the load.
    w.Function("G", "DBP", "fkt(x)").Function("H", "dbp", "fkt(x)");
    w.Procedure("P").EndList().End();
    EXPECT_EQ(m.Load(w), 0);
    EXPECT_EQ(Procedures(m.context), "P=");
    EXPECT_EQ(LinesWithCode(kLog, 10000), 1);
    EXPECT_NE(ReadFile(kLog).find("mod.dbq: not supported: public G,DBP fkt(x)"),
              std::string::npos);
}

// A declaration's display name names the module for a procedure target, whether the procedure
// comes before or after the declaration in the file.
TEST(DbqLoader, DeclarationNamesTheModuleInEitherOrder) {
    struct Case {
        const char* order;
        bool declarationFirst;
        const char* target;
        const char* want;
    };
    const Case kCases[] = {
        {"declaration first", true, "P1", "AB->P1[mod.dbq]"},
        {"procedure first", false, "P1", "AB->P1[mod.dbq]"},
        {"target that is no procedure", true, "P2", "AB->P2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.order);
        Module m;
        DbqWriter w;
        w.Header();
        if (c.declarationFirst)
            w.Function("AB", c.target, "");
        w.Procedure("P1").Return("1").EndList();
        if (!c.declarationFirst)
            w.Function("AB", c.target, "");
        w.End();
        ASSERT_EQ(m.Load(w), 0);
        ASSERT_NE(m.context.functions, nullptr);
        CPublicFuncVTL* function = m.context.functions->Find("AB");
        ASSERT_NE(function, nullptr);
        // The name is asked for after the load has finished, when the module's procedures are
        // known, so the order in the file makes no difference.
        EXPECT_STREQ(function->GetName(), c.want);
    }
}

TEST(DbqLoader, CompanionFile) {
    Module m;
    DbqWriter coq;
    // Only the companion's entries are taken over; its procedure is ignored, so the context has no
    // procedure list at the end.
    coq.Header(4, "").Group("G").Entry("Cond", ex::Bool(true)).Procedure("Ignored").End();
    coq.Save("mod.coq");
    DbqWriter w;
    w.Header().Group("G").Entry("Own", ex::Bool(false)).End();
    EXPECT_EQ(m.Load(w), 0);
    EXPECT_EQ(Entry(m.context.symbols, "Own"), "FALSE");
    EXPECT_EQ(Entry(m.context.symbols, "Cond"), "TRUE");
    EXPECT_EQ(m.context.procedures, nullptr);
}

TEST(DbqLoader, CompanionWithoutContextFillsProcessWideList) {
    DbqWriter coq;
    coq.Header(4, "").Group("G").Entry("Shared", ex::Long(5)).End();
    coq.Save("shared.coq");
    // The extension is exchanged, so shared.dbq leads to shared.coq. With a null context the
    // entries go to the process-wide list, which Entry reads when given null.
    EXPECT_EQ(dbq_load_coq(nullptr, nullptr, "shared.dbq"), 0);
    EXPECT_EQ(Entry(nullptr, "Shared"), "5");
    // The list outlives the test, so it is emptied here; otherwise its entries would be visible to
    // later tests in the same process.
    symlist_free(nullptr);
}

TEST(DbqLoaderThreads, ProcessWideListGrowsWhileOthersRead) {
    DbqWriter coq;
    coq.Header(4, "").Group("G").Entry("Shared", ex::Long(5)).Entry("Other", ex::Long(6)).End();
    coq.Save("shared.coq");
    // The first load comes before the readers start, so Shared exists from their first lookup on
    // and any miss counts as an error.
    ASSERT_EQ(dbq_load_coq(nullptr, nullptr, "shared"), 0);
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const ExprNode* tree = symlist_find(nullptr, "Shared");
                if (tree == nullptr || tree->value.integer != 5)
                    ++misses;
            }
        });
    }
    // Each further load adds to the list while three threads search it. Readers must keep finding
    // the value 5 without ever seeing a half-linked list.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(dbq_load_coq(nullptr, nullptr, "shared"), 0);
    done = true;
    // The readers use tree pointers into the list, so they must have ended before the list is
    // freed below.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_TRUE(symlist_hasblock(nullptr));
    symlist_free(nullptr);
    EXPECT_FALSE(symlist_hasblock(nullptr));
}

TEST(DbqLoader, CompanionFailures) {
    struct Case {
        const char* what;
        std::string bytes;
        int want;
    };
    DbqWriter good;
    good.Header(4, "").Group("G").Entry("E", ex::Bool(true)).End();
    // The arguments of End falsify the record count and the offset. For a companion they give -9
    // and -10, while the main file's load tolerates the same damage, as EndRecordAndCompanionEdges
    // shows.
    DbqWriter v5, count, offset, noEnd, noGroup;
    v5.Header(5, "").End();
    count.Header(4, "").End(1);
    offset.Header(4, "").End(0, -1);
    noEnd.Header(4, "").Group("G");
    noGroup.Header(4, "").Entry("E", ex::Bool(true)).End();
    const Case cases[] = {
        {"good", good.Bytes(), 0},
        {"version 5", v5.Bytes(), -6},
        {"wrong count", count.Bytes(), -9},
        {"wrong offset", offset.Bytes(), -10},
        {"no end record", noEnd.Bytes(), -4},
        {"entry before a group", noGroup.Bytes(), -2},
        {"short head", good.Bytes().substr(0, 9), -4},
        {"not a procedure file", "0123456789abcdef", -7},
    };
    // Companion errors are logged only while this mask is set. The object is shared by the
    // process, so the mask has to be put back to 0 after the cases.
    CProductIdentity::GetInstance()->SetDebugMaskForTest(1);
    for (const Case& c : cases) {
        VTL_DB_WD context;
        WriteFile("c.coq", c.bytes);
        EXPECT_EQ(dbq_load_coq(nullptr, &context, "c.dbq"), c.want) << c.what;
        DbqModuleFree(&context);
    }
    // A missing companion gives -3, unlike a missing main file, which gives -7.
    EXPECT_EQ(dbq_load_coq(nullptr, nullptr, "missing.dbq"), -3);
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0);
    // Reported with the path while the debug word is 1.
    EXPECT_NE(ReadFile(kLog).find("DBQ-9:"), std::string::npos);
    EXPECT_NE(ReadFile(kLog).find("c.coq"), std::string::npos);
    EXPECT_EQ(dbq_load_coq(nullptr, nullptr, "missing.dbq"), -3);
    // Seven of the eight cases fail and log one line each, and the missing file adds one more
    // while the mask is set, which makes 8. The last call runs with the mask cleared and adds
    // none.
    EXPECT_EQ(LinesWithCode(kLog, 1), static_cast<int>(std::size(cases)));
}

TEST(DbqLoader, FormatVersions) {
    struct Case {
        int version;
        int want;
    };
    for (const Case& c : {Case{0, 0}, Case{4, 0}, Case{5, -6}}) {
        Module m;
        DbqWriter w;
        w.Header(c.version).Procedure("P").EndList().End();
        EXPECT_EQ(m.Load(w), c.want) << c.version;
        // A format that is too new is refused at the header, before any procedure is stored.
        EXPECT_EQ(m.context.procedures != nullptr, c.want == 0) << c.version;
    }
}

TEST(DbqLoader, EndRecordAndCompanionEdges) {
    DbqWriter coq;
    coq.Header(4, "").Group("G").Entry("Cond", ex::Bool(true)).End();
    {
        // Without an end record: -4 after the procedures, no companion.
        coq.Save("mod.coq");
        Module m;
        DbqWriter w = SmallFile();
        EXPECT_EQ(m.Load(w), -4);
        EXPECT_EQ(Procedures(m.context), "P=return(1)");
        EXPECT_EQ(Entry(m.context.symbols, "Cond"), "-");
    }
    {
        // A wrong count in the end record is not passed on.
        Module m;
        DbqWriter w = SmallFile();
        // Both the count and the offset are wrong here, yet the load returns 0 and goes on to the
        // companion.
        w.End(3, 7);
        EXPECT_EQ(m.Load(w), 0);
        EXPECT_EQ(Entry(m.context.symbols, "Cond"), "TRUE");
    }
    {
        // Without a companion the load succeeds and has no entries.
        std::filesystem::remove("mod.coq");
        Module m;
        DbqWriter w = SmallFile();
        w.End();
        EXPECT_EQ(m.Load(w), 0);
        EXPECT_EQ(m.context.symbols, nullptr);
    }
}

TEST(DbqLoader, FindsTheFile) {
    std::filesystem::create_directory("sub");
    SmallFile().End().Save("sub/lib.dbq");
    SmallFile().End().Save("here.dbq");
    struct Case {
        const char* name;
        const char* want;
    };
    // Surrounding blanks are trimmed and the last extension is replaced by .dbq; a dot in a folder
    // name does not count as one. If the path does not exist, the bare file name is tried in the
    // current directory, so sub.d/here leads to here.dbq. For sub/lib.x.dbq neither place has a
    // file, and the result is empty.
    const Case cases[] = {
        {"sub/lib.txt", "sub/lib.dbq"},
        {"  sub/lib  ", "sub/lib.dbq"},
        {"sub/lib.x.dbq", ""},
        {"nodir/here.txt", "here.dbq"}, // the file name in the current directory
        {"sub.d/here", "here.dbq"},
        {"missing", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbq_findfile(c.name), c.want) << c.name;
    Module m;
    EXPECT_EQ(DbqModuleLoad(&m.context, "sub/lib.txt"), 0);
    // The context takes the path that was found, not the name that was asked for.
    EXPECT_STREQ(m.context.getModuleName(), "sub/lib.dbq");
    EXPECT_EQ(Procedures(m.context), "P=return(1)");
}

TEST(DbqLoader, ProducerFlag) {
    struct Case {
        const char* producer;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"ZOLB-Ablage", 0x12}, {"ZOLB-Ablage 2.1", 0x12}, {"ZOLB-Ablag", 0x10}, {"", 0x10}};
    for (const Case& c : cases) {
        Module m;
        // The load clears the high bit and 0x61 and keeps 0x80, then adds 0x10 for loaded. The
        // producer bit 0x02 is added when the header's text begins with the expected name: a
        // version number after it does no harm, one letter less does. A match therefore ends at
        // 0x92, any other at 0x90.
        m.context.moduleFlags = 0x10000 | 0x80 | 0x61;
        DbqWriter w;
        w.Header(4, c.producer).End();
        EXPECT_EQ(m.Load(w), 0) << c.producer;
        EXPECT_EQ(m.context.moduleFlags, 0x80 | c.want) << c.producer;
    }
}

TEST(DbqLoader, RefusesOpening) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
        int want;
        const char* line;
    };
    // Cutting this file at 7 bytes ends it within the head and gives -4; at 12 bytes the head is
    // complete but the body is not, which gives -5.
    const std::string good = SmallFile().End().Bytes();
    std::string badMagic = good;
    badMagic[4] = 'X';
    const Case cases[] = {
        {"missing file", "", "nothing.dbq", -7, "DBQ-7"},
        {"bad magic", badMagic, "mod.dbq", -7, "DBQ-7"},
        {"short head", good.substr(0, 7), "mod.dbq", -4, "DBQ-4"},
        {"short header body", good.substr(0, 12), "mod.dbq", -5, "DBQ-5"},
        {"version 5", DbqWriter().Header(5).End().Bytes(), "mod.dbq", -6, "DBQ-6:neues Format"},
        {"header check byte", DbqWriter().Header().BreakCheckByte(0).Bytes(), "mod.dbq", -8,
         "DBQ-8:falsche Datei"},
    };
    for (const Case& c : cases) {
        Module m;
        if (!c.bytes.empty())
            WriteFile("mod.dbq", c.bytes);
        // The log grows over the cases, so only the part added by this load is searched.
        const std::string before = ReadFile(kLog);
        EXPECT_EQ(DbqModuleLoad(&m.context, c.name), c.want) << c.what;
        const std::string lines = ReadFile(kLog).substr(before.size());
        EXPECT_NE(lines.find(c.line), std::string::npos) << c.what << "\n" << lines;
        EXPECT_EQ(m.context.procedures, nullptr) << c.what;
        // The file must not be left over, because a later case could then load it by accident.
        std::filesystem::remove("mod.dbq");
    }
    EXPECT_EQ(DbqModuleLoad(nullptr, "mod.dbq"), -2);
    // Failures while opening happen before the loop over the records, so none of them writes the
    // line that names a record type.
    EXPECT_EQ(LinesWithCode(kLog, 2008), 0);
}

// Damages after the header: the code, the 2008 line naming the record type, the loader's
// message, and what was read before the bad record.
TEST(DbqLoader, BadInput) {
    struct Case {
        const char* what;
        std::string bytes;
        int want;
        const char* line2008;
        const char* kept;
    };
    // Procedure A is complete before the damage, so A= in the result shows that earlier procedures
    // survive a later error.
    auto base = [] {
        DbqWriter w;
        w.Header().Procedure("A").EndList();
        return w;
    };
    const std::string truncated = base().Group("G").Bytes();
    const std::string inProcedure = base().Procedure("B").EndList().Bytes();
    // The type in the log line is that of the last record read. A file without an end record thus
    // reports 0x6B, the procedure record, and passing over three records where only the end record
    // follows reports 0x21. In the field case the name claims nine bytes but only two are there.
    const Case cases[] = {
        {"missing end record", base().Bytes(), -4, "DBQ_ERR 0x6B: -4", "A="},
        {"short body", truncated.substr(0, truncated.size() - 2), -5, "DBQ_ERR 0x37: -5", "A="},
        // Inside a procedure every read failure fails the procedure's statement list.
        {"short body in a procedure", inProcedure.substr(0, inProcedure.size() - 2), -2,
         "DBQ_ERR 0x6B: -2", "A="},
        {"length below 5", base().Group("G").SetLength(-1, 4).End().Bytes(), -5, "DBQ_ERR 0x37: -5",
         "A="},
        {"record over 8192 bytes", base().Group("G").SetLength(-1, 8190).End().Bytes(), -5,
         "DBQ_ERR 0x37: -5", "A="},
        {"wrong check byte", base().Group("G").BreakCheckByte(-1).End().Bytes(), -8,
         "DBQ_ERR 0x37: -8", "A="},
        {"field past the check byte",
         base()
             .Record(55, DbqWriter::U16(0) + DbqWriter::U16(0) + std::string(1, '\x09') + "ab")
             .End()
             .Bytes(),
         -5, "DBQ_ERR 0x37: -5", "A="},
        {"entry before a group", base().Entry("E", ex::Bool(true)).End().Bytes(), -2,
         "DBQ_ERR 0x67: -2", "A="},
        {"zero pass-over count", base().PassOver(65, 0).End().Bytes(), -2, "DBQ_ERR 0x41: -2",
         "A="},
        {"pass-over past the end", base().PassOver(41, 3).End().Bytes(), -4, "DBQ_ERR 0x21: -4",
         "A="},
        {"statement version 2", base().Statement(80, {"B"}, 2).End().Bytes(), -6,
         "DBQ_ERR 0x6B: -6", "A="},
        {"group version 3", base().Group("G", 3).End().Bytes(), -6, "DBQ_ERR 0x37: -6", "A="},
        {"entry version 4", base().Group("G").Entry("E", ex::Null(), 0, 4).End().Bytes(), -6,
         "DBQ_ERR 0x67: -6", "A="},
        {"declaration version 3", base().Function("F", "T", "", "", 3).End().Bytes(), -6,
         "DBQ_ERR 0x6A: -6", "A="},
        {"statement without header", base().Call("X").End().Bytes(), -2, "DBQ_ERR 0x6B: -2", "A="},
        {"header without name", base().Procedure("").End().Bytes(), -2, "DBQ_ERR 0x6B: -2", "A="},
        {"bad statement list", base().Procedure("B").Block().Statement(3, {"C"}, 2).End().Bytes(),
         -2, "DBQ_ERR 0x6B: -2", "A="},
        {"second header skipped", base().Header().Procedure("B").EndList().End().Bytes(), 0,
         nullptr, "A= | B="},
    };
    for (const Case& c : cases) {
        Module m;
        WriteFile("mod.dbq", c.bytes);
        const std::string before = ReadFile(kLog);
        EXPECT_EQ(DbqModuleLoad(&m.context, "mod.dbq"), c.want) << c.what;
        const std::string lines = ReadFile(kLog).substr(before.size());
        // Only the repeated header has no expected line: it is skipped as an unknown type with a
        // message, and the load succeeds with both procedures.
        if (c.line2008 != nullptr) {
            EXPECT_NE(lines.find(c.line2008), std::string::npos) << c.what << "\n" << lines;
            EXPECT_NE(lines.find("DBQ" + std::to_string(c.want)), std::string::npos) << c.what;
        } else {
            EXPECT_NE(lines.find("unknown DBQRECTYP  0x20? (32)"), std::string::npos) << c.what;
        }
        EXPECT_EQ(Procedures(m.context), c.kept) << c.what;
    }
    EXPECT_NE(ReadFile(kLog).find("PRODEF-Record without ProcName"), std::string::npos);
    EXPECT_NE(ReadFile(kLog).find("PRODEF-Record with empty ProcName"), std::string::npos);
    EXPECT_NE(ReadFile(kLog).find("ProcName:\"B\" Error in Statementlist"), std::string::npos);
}

TEST(DbqLoader, NestingLimit) {
    struct Case {
        int depth;
        int want;
    };
    // The procedure's own list counts as the first level, so the loops add one block less than the
    // depth: 1023 blocks reach 1024, the deepest nesting accepted. The last case goes far beyond
    // the limit to show that the reader stops there and does not follow the input down.
    for (const Case& c : {Case{1024, 0}, Case{1025, -2}, Case{100000, -2}}) {
        Module m;
        DbqWriter w;
        w.Header().Procedure("P");
        for (int i = 1; i < c.depth; ++i)
            w.Block();
        w.Exit();
        for (int i = 1; i < c.depth; ++i)
            w.EndList();
        w.EndList().Procedure("Q").EndList().End();
        EXPECT_EQ(m.Load(w), c.want) << c.depth;
        // Neither P, whose list failed, nor Q, which comes after it, is stored.
        EXPECT_EQ(m.context.procedures != nullptr, c.want == 0) << c.depth;
    }
    EXPECT_EQ(LinesWithCode(kLog, 1), 4); // two procedure failures, each with its message
    EXPECT_NE(ReadFile(kLog).find("ProcName:\"P\" Error in Statementlist"), std::string::npos);
}

// A file with every kind of record the loader reads.
DbqWriter RichFile() {
    DbqWriter w;
    w.Header(4, "ZOLB-Ablage").Description(1, "desc").Group("G");
    w.Entry("E", ex::Op(180, ex::Name("A"), ex::Call("f", {ex::Double("1.5"), ex::Int(3)})));
    w.Entry("T", ex::Time("20240101000000")).Function("F", "P", "a", "rwx");
    // The pass-over record covers exactly the one record after it, so the procedure that follows
    // is still read.
    w.PassOver(42, 1).Record(40, "xx").Procedure("P").Call("Q", "a", "t").If("E").Block();
    w.While("E").Break().EndList().Empty().Until("T").Continue().Return("1").EndList();
    w.Procedure("Q").Exit().EndList().End();
    return w;
}

// No prefix of the file may load, because the end record comes last. A cut between records lacks
// that record, and a cut inside one leaves it short. Both must give a negative code, and the
// partly filled context must still be freed.
TEST(DbqLoader, EveryTruncationFailsCleanly) {
    const std::string bytes = RichFile().Bytes();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Module m;
        WriteFile("mod.dbq", bytes.substr(0, n));
        const int result = DbqModuleLoad(&m.context, "mod.dbq");
        EXPECT_LT(result, 0) << n;
    }
    Module m;
    EXPECT_EQ(m.Load(RichFile()), 0);
    EXPECT_EQ(Procedures(m.context),
              "P=call(Q,a,t);if(E){{while(E){break}}}{};until(T){continue};return(1) | Q=exit");
}

TEST(DbqLoader, SingleByteCorruptionsFail) {
    const std::string bytes = RichFile().Bytes();
    // The masks change the lowest bit, the highest bit and all eight bits of one byte at a time,
    // over the whole length of the file.
    for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ mask);
            Module m;
            WriteFile("mod.dbq", damaged);
            const int result = DbqModuleLoad(&m.context, "mod.dbq");
            // A changed byte changes its record's sum, or how the file splits into records.
            EXPECT_LT(result, 0) << i << " " << int{mask};
        }
    }
    // A whole corrupted record with its check byte set right again loads or fails by its codes.
    for (int type = 0; type < 256; ++type) {
        Module m;
        DbqWriter w;
        // Where a field takes a 7 as its one-byte length, it asks for more than is left of the six
        // bytes. The record itself is well formed, so -8 for a wrong check byte is not among the
        // accepted results.
        w.Header().Record(type, DbqWriter::U16(1) + std::string(6, '\x07'));
        w.Procedure("P").EndList().End();
        const int result = m.Load(w);
        EXPECT_TRUE(result == 0 || result == -2 || result == -4 || result == -5 || result == -6)
            << type << " " << result;
    }
}

TEST(DbqLoader, ModuleFreeRefusesUntaggedContext) {
    // The buffer has the size of a context but only zero bytes. Freeing must notice the missing
    // tag and return -1 before it follows any pointer in it.
    char notAContext[sizeof(VTL_DB_WD)] = {};
    EXPECT_EQ(DbqModuleFree(reinterpret_cast<VTL_DB_WD*>(notAContext)), -1);
    EXPECT_EQ(LinesWithCode(kLog, 2510), 1);
    EXPECT_NE(ReadFile(kLog).find("DbqModuleFree():no VTL_DB_WD struct"), std::string::npos);
}

TEST(DbqLoader, ErrorTexts) {
    struct Case {
        int code;
        const char* name;
        const char* want; // the line's text after the prefix and code
    };
    const Case cases[] = {
        {-1, "f.dbq", "DBQ-1:No Memory\n "},
        {-2, nullptr, "DBQ-2:Internal Error\n "},
        {-6, "f.dbq", "DBQ-6:neues Format\n f.dbq"},
        {-9, "f.dbq", "DBQ-9:falsche Datei\n f.dbq"},
        {-11, "f.dbq", "DBQ-11:falsche Datei\n f.dbq"},
        {-7, "f.dbq", "DBQ-7:keine Datei\n f.dbq"},
    };
    for (const Case& c : cases) {
        const std::string before = ReadFile(kLog);
        // The error number can become part of the text, as the -3 call below shows with its (2),
        // so a value left by earlier calls is cleared first.
        errno = 0;
        dbq_errortext(nullptr, c.code, c.name);
        // The search begins at the old end of the log, so a line written by an earlier case cannot
        // satisfy this one.
        EXPECT_NE(ReadFile(kLog).find(c.want, before.size()), std::string::npos) << c.code;
    }
    errno = 2;
    dbq_errortext(nullptr, -3, "f.dbq");
    EXPECT_NE(ReadFile(kLog).find("DBQ-3(2):IO-Error\n f.dbq"), std::string::npos);
    dbq_errortext(nullptr, -12, "f.dbq");
    dbq_errortext(nullptr, 0, "f.dbq");
    // The six cases and the -3 call log one line each, which makes 7. The codes -12 and 0 have no
    // text and must log nothing.
    EXPECT_EQ(LinesWithCode(kLog, 1), static_cast<int>(std::size(cases)) + 1);
}

} // namespace
