/*
 * Checks the functions that repeat an object's Substitute until its text holds no marker (@, $ or
 * #), for a record, a folder and a session. Each case supplies a Rule, which run puts into a fresh
 * double; the function under test then calls the double's Substitute, and Scripted::Run counts the
 * call and lets the rule answer. The same table of cases goes through all three objects by way of
 * kObjects. Compared are the HRESULT, the final text, the number of passes and the lines added to
 * the error log, which is counted before and after because it carries over from case to case.
 */
#include "script/substitute_complete.h"

#include "interfaces/vantrel_user_interface.h"
#include "platform/com/com_bstr.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One pass of a double's Substitute: the text in, the HRESULT and the text out.
using Rule = std::function<HRESULT(const std::u16string& in, BSTR* out)>;

// The scripted Substitute shared by the three doubles; it counts its calls.
struct Scripted {
    // Must be set before Substitute is called: calling an empty std::function throws.
    Rule rule;
    int calls = 0;

    // A null BSTR counts as an empty text. The length comes from SysStringLen, so characters
    // behind an embedded null are kept.
    HRESULT Run(BSTR in, BSTR* out) {
        ++calls;
        return rule(std::u16string(in != nullptr ? in : u"", SysStringLen(in)), out);
    }
};

// A session of which only Substitute does any work. AddRef and Release count nothing and delete
// nothing, so the double can live on the stack.
class UserDouble : public IVantrelUser, public Scripted {
public:
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Substitute(BSTR in, BSTR* out) override { return Run(in, out); }
    HRESULT get_Application(IVantrelApplication**) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFolder(BSTR, IVantrelFolder**) override { return E_NOTIMPL; }
    HRESULT GetConfiguration(CONFIGTYPE, IConfigurationComponent**) override { return E_NOTIMPL; }
    HRESULT Trace(LONG, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT SetEnv(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT GetEnv(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ActiveGroup(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_AllGroups(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_AdditionalGroups(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_UserID(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsAdmin(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_UserInteractionCallback(IUserInteraction*) override { return E_NOTIMPL; }
    HRESULT ChangePassword(BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT ChangeDbPassword(BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT CheckAccess(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT isConnected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT CallFunction(BSTR, BSTR, BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT CallStrFunction(BSTR, BSTR, BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetText(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT DbDatasync() override { return E_NOTIMPL; }
    HRESULT GetNamedRecord(BSTR, IRecordBuffer**) override { return E_NOTIMPL; }
    HRESULT CopyToNamedRecord(IRecordBuffer*, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetRootRecord(IRecordBuffer*) override { return E_NOTIMPL; }
    HRESULT SetParentRecord(IRecordBuffer*) override { return E_NOTIMPL; }
};

class FolderDouble : public testsupport::FolderDouble, public Scripted {
public:
    HRESULT Substitute(BSTR in, BSTR* out) override { return Run(in, out); }
};

class RecordDouble : public testsupport::RecordDouble, public Scripted {
public:
    HRESULT Substitute(BSTR in, BSTR* out) override { return Run(in, out); }
};

// Runs one of the three repeated substitutions over a double that follows the rule.
template <class Double, HRESULT (*Complete)(Double*, BSTR, BSTR*)>
HRESULT run(const Rule& rule, BSTR in, BSTR* out, int* calls) {
    // Made without arguments and anew for each run, so the count of calls starts at 0.
    Double object;
    object.rule = rule;
    const HRESULT result = Complete(&object, in, out);
    *calls = object.calls;
    return result;
}

// A function pointer given as a template argument must match the parameter's type exactly. This
// wrapper and the two below therefore take the double's own type and leave the pointer conversion
// to the call inside.
HRESULT complete_rec(RecordDouble* o, BSTR in, BSTR* out) {
    return SubstituteCompleteRec(o, in, out);
}
HRESULT complete_folder(FolderDouble* o, BSTR in, BSTR* out) {
    return SubstituteCompleteFolder(o, in, out);
}
HRESULT complete_user(UserDouble* o, BSTR in, BSTR* out) {
    return SubstituteCompleteUser(o, in, out);
}

struct Object {
    const char* name;
    HRESULT (*run)(const Rule&, BSTR, BSTR*, int*);
};
const Object kObjects[] = {
    {"record", run<RecordDouble, complete_rec>},
    {"folder", run<FolderDouble, complete_folder>},
    {"session", run<UserDouble, complete_user>},
};

// Allocates the answer, which the caller of Substitute then owns. The old value of *out is
// overwritten without being freed.
HRESULT answer(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

// Counts the 04713 entries in the whole error log, so callers must compare two counts.
int runaway_lines() {
    const std::string log = testsupport::ReadFile("errlog.err");
    int count = 0;
    for (size_t at = log.find(":(04713)"); at != std::string::npos;
         at = log.find(":(04713)", at + 1))
        ++count;
    return count;
}

TEST(SubstituteComplete, RepeatsUntilNoMarkerIsLeftAndStopsRunaways) {
    // Takes out one marker per pass: "a$b#c@d", "ab#c@d", "abc@d", "abcd", three calls. On a text
    // without a marker erase would throw, so a pass too many cannot go unnoticed.
    const Rule dropFirstMarker = [](const std::u16string& in, BSTR* out) {
        std::u16string text = in;
        text.erase(text.find_first_of(u"@$#"), 1);
        return answer(text, out);
    };
    const Rule unchanged = [](const std::u16string& in, BSTR* out) { return answer(in, out); };
    // Also used for the texts without a marker, where a needless pass would show as E_FAIL.
    const Rule failing = [](const std::u16string&, BSTR*) { return E_FAIL; };
    // Changes the text on every pass and always leaves a marker, so only the limit of passes ends
    // it: one "$" and 64 more make 65.
    const Rule growByOne = [](const std::u16string& in, BSTR* out) {
        return answer(in + u"$", out);
    };
    // Reaches the limit of length long before 64 passes: 2 characters doubled 23 times are
    // 16777216, or 2 to the power of 24.
    const Rule doubling = [](const std::u16string& in, BSTR* out) { return answer(in + in, out); };
    struct Case {
        const char* name;
        std::u16string in;
        const Rule& rule;
        HRESULT want;
        std::u16string out;
        int calls;
        bool runaway;
    };
    // The result is S_OK when no marker is left and 1 when the repetition stops with markers
    // remaining. A failing pass hands on its own HRESULT and no text, while a runaway still
    // returns the last text and logs one line.
    const Case kCases[] = {
        {"no marker", u"plain text", failing, S_OK, u"plain text", 0, false},
        {"empty", u"", failing, S_OK, u"", 0, false},
        {"until none is left", u"a$b#c@d", dropFirstMarker, S_OK, u"abcd", 3, false},
        {"nothing changes", u"#(x)", unchanged, 1, u"#(x)", 1, false},
        {"a failing pass", u"$A", failing, E_FAIL, u"", 1, false},
        {"64 passes", u"$", growByOne, 1, std::u16string(65, u'$'), 64, true},
        {"16M characters", u"$x", doubling, 1, u"", 23, true},
    };
    for (const Object& object : kObjects) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(object.name) + ": " + c.name);
            const int before = runaway_lines();
            CComBSTR in(static_cast<UINT>(c.in.size()), c.in.data());
            CComBSTR out;
            int calls = 0;
            EXPECT_EQ(object.run(c.rule, in, &out, &calls), c.want);
            EXPECT_EQ(calls, c.calls);
            // Picks out the doubling case by its 23 calls and compares the length alone; its
            // expected text in the table is not used. Another case with 23 calls would land here
            // too.
            if (c.calls == 23)
                EXPECT_EQ(out.Length(), UINT{1} << 24);
            else
                EXPECT_EQ(std::u16string(out.m_str ? out.m_str : u"", out.Length()), c.out);
            EXPECT_EQ(runaway_lines() - before, c.runaway ? 1 : 0);
        }
    }
}

TEST(SubstituteComplete, NullObjectOrOutIsRefused) {
    CComBSTR in(u"$A");
    BSTR out = nullptr;
    EXPECT_EQ(SubstituteCompleteUser(nullptr, in, &out), E_POINTER);
    EXPECT_EQ(out, nullptr);
    // Has no rule, so the null check on the out pointer must come before any pass.
    UserDouble user;
    EXPECT_EQ(SubstituteCompleteUser(&user, in, nullptr), E_POINTER);
    EXPECT_EQ(user.calls, 0);
}

} // namespace
