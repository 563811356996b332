// A record's calls of the system's functions by name: the record as the call's current record,
// null texts passed on as null, unknown names, the string result, and the log lines of failed
// calls.
#include "dataobjects/record_buffer.h"

#include "dataobjects/folder_com_fixture.h"
#include "platform/com/code_page.h"
#include "support/log_lines.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using testsupport::LinesWithCode;
using testsupport::RecordObject;

// A BSTR argument for a case: null for a null text.
CComBSTR Arg(const char* text) {
    return text != nullptr ? CComBSTR(std::string_view(text)) : CComBSTR();
}

class RecordCallsTest : public foldercom::LoggedInFolder {
protected:
    void SetUp() override {
        LoggedInFolder::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        CComPtr<IRecordBuffer> buffer;
        ASSERT_EQ(Folder()->CreateBuffer(&buffer), S_OK);
        m_record = RecordObject(buffer);
        ASSERT_NE(m_record, nullptr);
    }
    void TearDown() override {
        m_record.Release();
        LoggedInFolder::TearDown();
    }

    CComPtr<CRecordBuffer> m_record;
};

TEST_F(RecordCallsTest, TheFunctionRunsWithTheRecordAsItsCurrentRecord) {
    IRecordBuffer* seenRecord = nullptr;
    IVantrelFolder* seenFolder = nullptr;
    m_probe->body = [&](foldercom::ProbeFunc& probe, VTL_DB_WD* context, const char*, const char*) {
        seenRecord = context->getIRecordBuffer();
        seenFolder = context->getIFolder();
        return probe.result;
    };
    struct Case {
        const char* name;
        const char* argument;
        const char* text;
        LONG ret;
        const char* seenArgument; // what the function saw; null: not called
        const char* seenText;
    } cases[] = {
        {"___Probe", "a", "t", 7, "a", "t"},
        {"___Probe", nullptr, nullptr, 7, "(null)", "(null)"},
        // A null name stays null and is refused as such; an unknown one answers 99.
        {nullptr, "a", "t", -1, nullptr, nullptr},
        {"NoSuchFunction", "a", "t", 99, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        m_probe->seen.clear();
        seenRecord = nullptr;
        LONG ret = 0;
        EXPECT_EQ(m_record->CallFunction(Arg(c.name), Arg(c.argument), Arg(c.text), &ret), S_OK);
        EXPECT_EQ(ret, c.ret);
        if (c.seenArgument == nullptr) {
            EXPECT_TRUE(m_probe->seen.empty());
            continue;
        }
        ASSERT_EQ(m_probe->seen.size(), 1u);
        EXPECT_EQ(m_probe->seen[0].argument, c.seenArgument);
        EXPECT_EQ(m_probe->seen[0].text, c.seenText);
        EXPECT_EQ(seenRecord, static_cast<IRecordBuffer*>(m_record.p));
        EXPECT_EQ(seenFolder, static_cast<IVantrelFolder*>(Folder()));
    }
}

TEST_F(RecordCallsTest, TheStringCallGivesAnEmptyTextUntilAFunctionLeavesOne) {
    struct Case {
        const char* name;
        int probeCalls;
    } cases[] = {{"___Probe", 1}, {"NoSuchFunction", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_probe->seen.clear();
        BSTR text = nullptr;
        EXPECT_EQ(m_record->CallStrFunction(Arg(c.name), Arg("x"), Arg(nullptr), &text), S_OK);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(SysStringLen(text), 0u);
        SysFreeString(text);
        EXPECT_EQ(m_probe->seen.size(), static_cast<size_t>(c.probeCalls));
    }
    // A function that leaves a text with ___ReturnString hands it back; the next call that leaves
    // none does not show it.
    m_probe->body = [](foldercom::ProbeFunc& probe, VTL_DB_WD* context, const char* argument,
                       const char*) {
        return probe.CallPublic(context, "___ReturnString", argument, nullptr);
    };
    BSTR text = nullptr;
    EXPECT_EQ(
        m_record->CallStrFunction(Arg("___Probe"), Arg("left by $(USERID)"), Arg(nullptr), &text),
        S_OK);
    EXPECT_EQ(platform::com::BstrToAnsi(text), "left by " + m_session->GetEnvString("USERID"));
    SysFreeString(text);
    text = nullptr;
    EXPECT_EQ(m_record->CallStrFunction(Arg("NoSuchFunction"), Arg("x"), Arg(nullptr), &text),
              S_OK);
    EXPECT_EQ(SysStringLen(text), 0u);
    SysFreeString(text);
    for (const int code : {2053, 2054, 2055})
        EXPECT_EQ(LinesWithCode("errlog.err", code), 0) << code << ": no call failed";
}

TEST_F(RecordCallsTest, MissingOutParametersAndAnEndedSessionAreRefused) {
    EXPECT_EQ(m_record->CallFunction(Arg("___Probe"), nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(m_record->CallStrFunction(Arg("___Probe"), nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_TRUE(m_probe->seen.empty());

    // A record without folder cannot call anything.
    CRecordBuffer* made = nullptr;
    ASSERT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
    CComPtr<CRecordBuffer> loose(made);
    LONG ret = 5;
    BSTR text = nullptr;
    EXPECT_EQ(loose->CallFunction(Arg("___Probe"), nullptr, nullptr, &ret), E_UNEXPECTED);
    EXPECT_EQ(loose->CallStrFunction(Arg("___Probe"), nullptr, nullptr, &text), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);

    // A folder whose session has ended: the string call's first call fails and is logged.
    CComPtr<CVantrelFolder> ended;
    ended.Attach(CVantrelFolder::CreateFolder(u"DEMO_DOCUMENT", m_session.p));
    CComPtr<IRecordBuffer> buffer;
    ASSERT_EQ(ended->CreateBuffer(&buffer), S_OK);
    ended->ReleaseResources();
    EXPECT_EQ(buffer->CallStrFunction(Arg("___Probe"), nullptr, nullptr, &text), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(LinesWithCode("errlog.err", 2053), 1);
    EXPECT_EQ(LinesWithCode("errlog.err", 2054), 0);
    EXPECT_TRUE(m_probe->seen.empty());
}

} // namespace
