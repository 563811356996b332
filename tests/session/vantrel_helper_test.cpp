// The helper object through the module's class factory, plain and aggregated: complete
// substitution by a record, a folder or a session, the database-specific passes, the argument
// splitting, and the module lock it holds.
#include "session/vantrel_helper.h"

#include "interfaces/vantrel_user_interface.h"
#include "platform/com/class_factory.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "session/login_on_database.h"
#include "session/server_module.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace {

using Rule = std::function<HRESULT(const std::u16string& in, BSTR* out)>;

// Takes the length from the BSTR, so embedded null characters survive, and gives an empty text for
// null. The string is not freed; it stays with the caller.
std::u16string Text(BSTR text) {
    return {text != nullptr ? text : u"", SysStringLen(text)};
}

// Allocates the answer, which then belongs to the receiver of out. It returns S_OK so that a rule
// can end with it; a failing rule ignores that and returns its own code with the text already set.
HRESULT Answer(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

// Replaces every occurrence of from by to.
std::u16string Replaced(std::u16string text, std::u16string_view from, std::u16string_view to) {
    // Searches on behind the inserted text, so a replacement that contains the searched text is
    // not replaced again. Replacing a by aa in "ba" gives "baa", and the search goes on at
    // position 3 and ends. The searched text must not be empty.
    for (size_t at = text.find(from); at != std::u16string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A folder whose substitution is whatever rule the test passes in. The rule gets a copy of the
// input and has to set the output itself, which lets a test combine an output with a failure code.
class ScriptedFolder : public testsupport::FolderDouble {
public:
    explicit ScriptedFolder(Rule rule) : m_rule(std::move(rule)) {}
    HRESULT Substitute(BSTR in, BSTR* out) override { return m_rule(Text(in), out); }

private:
    Rule m_rule;
};

// The same for a record, so a test can give folder and record different rules and tell from the
// output which of them was asked.
class ScriptedRecord : public testsupport::RecordDouble {
public:
    explicit ScriptedRecord(Rule rule) : m_rule(std::move(rule)) {}
    HRESULT Substitute(BSTR in, BSTR* out) override { return m_rule(Text(in), out); }

private:
    Rule m_rule;
};

// An outer object that aggregates the helper; it counts its own references.
class Outer : public IUnknown {
public:
    // Refuses all interfaces, which is why the aggregated helper has to be reached through its
    // inner object and why a query made on its own interface fails.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    // Counts without deleting, since the tests keep this object on the stack or as a member.
    ULONG Release() override { return --references; }
    // The one reference is the test's own; finding 1 again at the end shows that the helper gave
    // back what it took.
    ULONG references = 1;
};

// Asks the module's entry point for the factory instead of constructing a helper directly, so the
// way a COM client takes is covered too.
CComPtr<IClassFactory> HelperFactory() {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(CLSID_VantrelHelper, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    return factory;
}

// A helper made plain, or aggregated into the outer object (held by inner then).
CComPtr<IVantrelHelper> MakeHelper(Outer* outer, CComPtr<IUnknown>& inner) {
    CComPtr<IVantrelHelper> helper;
    if (outer == nullptr) {
        EXPECT_EQ(HelperFactory()->CreateInstance(nullptr, IID_IVantrelHelper,
                                                  reinterpret_cast<void**>(&helper)),
                  S_OK);
        return helper;
    }
    // An aggregated object may be asked only for IUnknown at creation. What comes back is its
    // inner unknown, which controls its lifetime, so the caller has to keep inner for as long as
    // it uses the helper.
    EXPECT_EQ(
        HelperFactory()->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&inner)),
        S_OK);
    // Queried on the inner object, because the outer one answers no query.
    EXPECT_EQ(inner->QueryInterface(IID_IVantrelHelper, reinterpret_cast<void**>(&helper)), S_OK);
    return helper;
}

// The splitting cases and their bad inputs, on the helper given.
void CheckSplits(IVantrelHelper* helper);

TEST(VantrelHelper, IsMadePlainOrAggregatedAndHoldsTheModule) {
    // Holds only if no object of the module is alive any more, including any from tests run
    // earlier in the same process.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    IUnknown* refused = nullptr;
    Outer outer;
    // With an outer object, asking for any interface but IUnknown is refused.
    EXPECT_EQ(HelperFactory()->CreateInstance(&outer, IID_IVantrelHelper,
                                              reinterpret_cast<void**>(&refused)),
              CLASS_E_NOAGGREGATION);
    // The cast gives both list entries the type Outer*, without which the loop's list has no
    // common type.
    for (Outer* aggregating : {static_cast<Outer*>(nullptr), &outer}) {
        SCOPED_TRACE(aggregating ? "aggregated" : "plain");
        CComPtr<IUnknown> inner;
        CComPtr<IVantrelHelper> helper = MakeHelper(aggregating, inner);
        ASSERT_TRUE(helper);
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "while a helper lives";
        if (aggregating != nullptr) {
            // One reference is the test's own and one belongs to the helper interface; the inner
            // unknown does not count here.
            EXPECT_EQ(outer.references, 2u) << "its interfaces count on the outer object";
        }
        IDispatch* dispatch = nullptr;
        EXPECT_EQ(helper->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)),
                  aggregating ? E_NOINTERFACE : S_OK)
            << "the outer object answers for it";
        if (dispatch != nullptr)
            dispatch->Release();
        CComBSTR out;
        EXPECT_EQ(helper->skipspace(CComBSTR(u"  x"), &out), S_OK);
        EXPECT_EQ(Text(out), u"x");
        // Both are released by hand because the unload check below comes before the end of the
        // loop body, where the pointers would let go by themselves. The helper goes first, while
        // inner still keeps the object alive.
        helper.Release();
        inner.Release();
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
    }
    EXPECT_EQ(outer.references, 1u);
}

// Gives each test a logged-in demo session and two helpers, one plain and one aggregated into
// m_outer, so the same case can be run on both.
class VantrelHelperOnDatabase : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        LoginOnDatabase::SetUp();
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, "demo", m_made.demo_password), S_OK);
        m_helper = MakeHelper(nullptr, m_inner);
        m_aggregated = MakeHelper(&m_outer, m_innerOfOuter);
    }
    // Lets go of the helpers and the session before the base class cleans up. The aggregated
    // interface is released ahead of the inner unknown that keeps its object alive.
    void TearDown() override {
        m_helper.Release();
        m_aggregated.Release();
        m_innerOfOuter.Release();
        m_session.Release();
        LoginOnDatabase::TearDown();
    }

    // Hands out the pointer without a new reference; the case tables may store it because
    // m_session is held until TearDown.
    IVantrelUser* User() { return m_session.p; }

    CComPtr<CVANTRELUser> m_session;
    // Stays null, since MakeHelper sets it just for an aggregated helper.
    CComPtr<IUnknown> m_inner;
    CComPtr<IVantrelHelper> m_helper;
    // Declared before the pointers to the aggregated helper, so it is destroyed after them:
    // releasing m_aggregated counts down on this object.
    Outer m_outer;
    CComPtr<IUnknown> m_innerOfOuter;
    CComPtr<IVantrelHelper> m_aggregated;
};

TEST_F(VantrelHelperOnDatabase, SubstitutesCompletelyThroughTheFirstObjectGiven) {
    // Folder and record both resolve @F, but to different words, so the output names the object
    // that was used.
    ScriptedFolder folder([](const std::u16string& in, BSTR* out) {
        return Answer(Replaced(in, u"@F", u"folder"), out);
    });
    ScriptedRecord record([](const std::u16string& in, BSTR* out) {
        return Answer(Replaced(Replaced(in, u"@F", u"record"), u"@R", u"$(USERID)"), out);
    });
    // Sets an output and fails as well, to show that both the code and the partial text come
    // through to the caller.
    ScriptedRecord failing([](const std::u16string&, BSTR* out) {
        Answer(u"part", out);
        return E_FAIL;
    });
    const CComPtr<CVANTRELUser> loggedOut = CVANTRELUser::Create();
    struct Case {
        const char* name;
        IVantrelUser* user;
        IVantrelFolder* folder;
        IRecordBuffer* record;
        std::optional<std::u16string> input; // none: a null BSTR
        HRESULT result;
        std::u16string output;
    };
    // S_FALSE goes with an output that still holds a mark. The record turns @R into $(USERID),
    // which it cannot resolve itself, and without a session given the text stays at that.
    const Case kCases[] = {
        {"no marks", User(), nullptr, nullptr, u"plain text", S_OK, u"plain text"},
        {"the user id", User(), nullptr, nullptr, u"<$(USERID)>", S_OK, u"<demo>"},
        {"folder before user", User(), &folder, nullptr, u"@F", S_OK, u"folder"},
        {"record before folder", User(), &folder, &record, u"@F", S_OK, u"record"},
        {"more passes", nullptr, nullptr, &record, u"@R", S_FALSE, u"$(USERID)"},
        {"an unresolved mark", User(), &folder, nullptr, u"#(NoSuch) @X", S_FALSE, u"#(NoSuch) @X"},
        {"a failing pass", User(), nullptr, &failing, u"@A", E_FAIL, u"part"},
        {"a session that is not logged in", loggedOut.p, nullptr, nullptr, u"$(USERID)",
         E_ACCESSDENIED, u""},
        {"no object", nullptr, nullptr, nullptr, u"x", E_INVALIDARG, u""},
        {"null input", User(), nullptr, nullptr, std::nullopt, E_INVALIDARG, u""},
    };
    for (const Case& c : kCases) {
        for (IVantrelHelper* helper : {m_helper.p, m_aggregated.p}) {
            SCOPED_TRACE(std::string(c.name) + (helper == m_helper.p ? "" : ", aggregated"));
            // No value becomes a null BSTR, which is refused, and is not the same as an empty
            // string.
            const CComBSTR input =
                c.input ? CComBSTR(static_cast<UINT>(c.input->size()), c.input->data())
                        : CComBSTR();
            CComBSTR output;
            EXPECT_EQ(helper->SubstituteComplete(c.user, c.folder, c.record, input, &output),
                      c.result);
            EXPECT_NE(output.m_str, nullptr) << "an output in every case";
            EXPECT_EQ(Text(output), c.output);
        }
    }
    EXPECT_EQ(m_helper->SubstituteComplete(User(), nullptr, nullptr, CComBSTR(u"x"), nullptr),
              E_INVALIDARG);
}

TEST_F(VantrelHelperOnDatabase, DatabaseSpecificPassesRunTheFolderFirst) {
    // The blank at the end belongs to the marker, so cutting off its length leaves exactly the
    // text behind it.
    constexpr std::u16string_view kMarker = u"#DB_SPECIFIC_ONLY ";
    std::vector<std::u16string> folderSaw;
    ScriptedFolder folder([&](const std::u16string& in, BSTR* out) {
        folderSaw.push_back(in);
        // Resolves only its own token; a text without one comes back as it was, marked.
        const std::u16string resolved = Replaced(in, u"#(LEN)", u"LEN(");
        // Cutting relies on the marker being at the front of the text; a shorter input would make
        // substr throw.
        return Answer(resolved == in ? in : resolved.substr(kMarker.size()), out);
    });
    // The session's folders answer with the marker kept.
    ScriptedFolder keeping([](const std::u16string& in, BSTR* out) {
        return Answer(Replaced(in, u"#(LEN)", u"LEN("), out);
    });
    // Makes a second pass necessary: the folder finds nothing in @T, the record turns it into
    // #(LEN)TITLE), and the folder's next turn makes LEN(TITLE) of that.
    ScriptedRecord record([](const std::u16string& in, BSTR* out) {
        return Answer(Replaced(in, u"@T", u"#(LEN)TITLE)"), out);
    });
    // Never settles, since each pass adds one character, so the helper has to stop by itself.
    // After 64 passes the single @ has grown to 65 characters.
    ScriptedRecord growing(
        [](const std::u16string& in, BSTR* out) { return Answer(in + u"@", out); });
    ScriptedFolder failing([](const std::u16string&, BSTR* out) {
        Answer(u"left", out);
        return E_UNEXPECTED;
    });
    struct Case {
        const char* name;
        IVantrelUser* user;
        IVantrelFolder* folder;
        IRecordBuffer* record;
        std::u16string input;
        HRESULT result;
        std::u16string output;
    };
    // The outputs are the same for a folder that drops the marker and one that keeps it, so the
    // helper has to take off a marker that is left.
    const Case kCases[] = {
        {"record, two passes", User(), &folder, &record, u"@T", S_OK, u"LEN(TITLE)"},
        {"user", User(), &folder, nullptr, u"#(LEN)$(USERID))", S_OK, u"LEN(demo)"},
        {"no marks", User(), &folder, nullptr, u"plain", S_OK, u"plain"},
        {"a folder that keeps the marker", User(), &keeping, nullptr, u"#(LEN)$(USERID))", S_OK,
         u"LEN(demo)"},
        {"the marker kept, record", nullptr, &keeping, &record, u"@T", S_OK, u"LEN(TITLE)"},
        {"a failing folder", User(), &failing, nullptr, u"x", E_UNEXPECTED, u"left"},
        {"a text that keeps growing", nullptr, &folder, &growing, u"@", S_FALSE,
         u"@" + std::u16string(64, u'@')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CComBSTR output;
        EXPECT_EQ(m_helper->SubstituteComplete_DBSpec(
                      c.user, c.folder, c.record,
                      CComBSTR(static_cast<UINT>(c.input.size()), c.input.data()), &output),
                  c.result);
        EXPECT_EQ(Text(output), c.output);
    }
    // The first entry comes from the first row's first pass and shows the marker put before the
    // text, with @T not yet touched by the record.
    EXPECT_EQ(folderSaw.front(), u"#DB_SPECIFIC_ONLY @T");
    // Just the growing text is cut short, so one such line is expected; it quotes the start of the
    // text and not the whole.
    const std::vector<std::string> lines = testsupport::LogMessages(4713);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "repeated substitution stopped after 64 passes at 65 characters: "
                         "\"@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@...\""),
              1);

    // An address that is no string, used to see whether the call writes to it, so it must not be
    // freed. Unlike SubstituteComplete, this method leaves the output alone when it refuses its
    // arguments: no folder, neither user nor record, or a null input.
    BSTR untouched = reinterpret_cast<BSTR>(&folderSaw);
    EXPECT_EQ(
        m_helper->SubstituteComplete_DBSpec(User(), nullptr, nullptr, CComBSTR(u"x"), &untouched),
        E_INVALIDARG);
    EXPECT_EQ(
        m_helper->SubstituteComplete_DBSpec(nullptr, &folder, nullptr, CComBSTR(u"x"), &untouched),
        E_INVALIDARG);
    EXPECT_EQ(m_helper->SubstituteComplete_DBSpec(User(), &folder, nullptr, nullptr, &untouched),
              E_INVALIDARG);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(&folderSaw)) << "left untouched";
    EXPECT_EQ(
        m_helper->SubstituteComplete_DBSpec(User(), &folder, nullptr, CComBSTR(u"x"), nullptr),
        E_INVALIDARG);
}

TEST(VantrelHelper, SplitsArgumentsAsTheServersFunctionsDo) {
    Outer outer;
    for (Outer* aggregating : {static_cast<Outer*>(nullptr), &outer}) {
        SCOPED_TRACE(aggregating ? "aggregated" : "plain");
        // Declared before the helper and so released after it, as the aggregated object needs.
        CComPtr<IUnknown> inner;
        const CComPtr<IVantrelHelper> helper = MakeHelper(aggregating, inner);
        CheckSplits(helper);
    }
}

// Both splitting methods have the same signature, so each row picks one through a member pointer.
// The first parameter goes in as the text and comes back as the rest.
void CheckSplits(IVantrelHelper* helper) {
    using Split = HRESULT (IVantrelHelper::*)(BSTR*, BSTR*);
    struct Case {
        const char* name;
        Split split;
        std::optional<std::u16string> input; // none: null
        std::optional<std::u16string> argument;
        std::optional<std::u16string> rest;
    };
    const Split plain = &IVantrelHelper::getnextarg;
    const Split quoted = &IVantrelHelper::getnextVarg;
    // A rest of null means that nothing but blanks was left. Blanks alone give an empty argument,
    // while a null input gives a null one. An unclosed quote takes the whole text, but an unclosed
    // parenthesis still splits at the blank. Characters that code page 1252 lacks become one ?
    // each, whereas the euro sign survives.
    const Case kCases[] = {
        {"two words", plain, u"  one two", u"one", u"two"},
        {"a quoted phrase", plain, u"\"one two\" three", u"one two", u"three"},
        {"a quoted phrase kept", quoted, u"\"one two\" three", u"\"one two\"", u"three"},
        {"one word", plain, u"single", u"single", std::nullopt},
        {"one word and blanks", plain, u"single  \t", u"single", std::nullopt},
        {"blanks only", plain, u"   ", u"", std::nullopt},
        {"null", plain, std::nullopt, std::nullopt, std::nullopt},
        {"parentheses", plain, u"(a b) c", u"(a b)", u"c"},
        {"an unbalanced quote", plain, u"\"a b c", u"\"a b c", std::nullopt},
        {"an unbalanced parenthesis", plain, u"(a b c", u"(a", u"b c"},
        {"code page 1252", plain, u"\u20ACuro x", u"\u20ACuro", u"x"},
        {"outside code page 1252", plain, u"\u4E2D\u6587 x", u"??", u"x"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Has to be an allocated string of its own, because the call replaces it with the rest;
        // what is left in the variable is freed at the end of the round.
        BSTR input = c.input
                         ? SysAllocStringLen(c.input->data(), static_cast<UINT>(c.input->size()))
                         : nullptr;
        // An address that is no string, so the call must set the argument in each case, null
        // included, before it is compared and freed.
        BSTR argument = reinterpret_cast<BSTR>(1);
        EXPECT_EQ((helper->*c.split)(&input, &argument), S_OK);
        EXPECT_EQ(argument != nullptr, c.argument.has_value());
        // A failed EXPECT does not end the test, so both sides are checked again before they are
        // read.
        if (argument != nullptr && c.argument) {
            EXPECT_EQ(Text(argument), *c.argument);
        }
        EXPECT_EQ(input != nullptr, c.rest.has_value());
        if (input != nullptr && c.rest) {
            EXPECT_EQ(Text(input), *c.rest);
        }
        SysFreeString(argument);
        SysFreeString(input);
    }
    BSTR argument = nullptr;
    BSTR input = nullptr;
    // A null address is refused, unlike the null string behind a valid address in the table above.
    EXPECT_EQ(helper->getnextarg(nullptr, &argument), E_INVALIDARG);
    EXPECT_EQ(helper->getnextVarg(&input, nullptr), E_INVALIDARG);

    struct Skip {
        std::u16string input;
        std::u16string output;
    };
    // Tabs and line ends count as blanks at the front, while blanks further on stay: " \t\r\nx y "
    // becomes "x y ".
    const Skip kSkips[] = {{u" \t\r\nx y ", u"x y "}, {u"   ", u""}, {u"", u""}, {u"x", u"x"}};
    for (const Skip& s : kSkips) {
        CComBSTR out;
        EXPECT_EQ(
            helper->skipspace(CComBSTR(static_cast<UINT>(s.input.size()), s.input.data()), &out),
            S_OK);
        EXPECT_EQ(Text(out), s.output);
    }
    CComBSTR out;
    // A null string is an error here, although the splitting methods accept one.
    EXPECT_EQ(helper->skipspace(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(helper->skipspace(CComBSTR(u"x"), nullptr), E_INVALIDARG);
}

} // namespace
