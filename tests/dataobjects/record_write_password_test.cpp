// The password of the user table written through a record buffer, on both personalities: Update
// and Insert store the cipher text of the text given, never a plain text that the login would
// take for one to migrate; a password that has no stored form (a character outside the code
// page, too long, another row's cipher text) is refused with a message and the record keeps the
// text given; the record holds what the database holds after a save, and the text given again
// after a failed one.
#include "base/kernel_rights.h"
#include "base/password_cipher.h"
#include "database/session_on_database.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbtest::B;
using dbtest::Cipher;

constexpr int kLostUpdate = 301;

class RecordWritePassword : public dbtest::ConnectedSession,
                            public testing::WithParamInterface<bool> {
protected:
    RecordWritePassword() : ConnectedSession(GetParam()) {}
    void SetUp() override {
        ConnectedSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_entry->CheckSystemObjects(m_session.p, Connection());
        m_other = OpenOther();
        m_users.Attach(CVantrelFolder::CreateFolder(u"VTL_USER", m_session.p));
        ASSERT_TRUE(m_users->IsReady());
    }

    void Other(const std::string& statement) {
        m_other->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }
    std::string Stored(const std::string& user) {
        return dbtest::ValueText(m_other,
                                 "SELECT PASSWORD FROM VTL_USER WHERE USERID='" + user + "'");
    }
    // A user row written by another client with the password's cipher text; its stored record.
    CComPtr<CRecordBuffer> StoredUser(int key, const std::string& user) {
        Other("INSERT INTO VTL_USER (QELKEY, USERID, NAME, PASSWORD) VALUES (" +
              std::to_string(key) + ", '" + user + "', 'read', '" + Cipher("Old-Pass-1") + "')");
        CRecordBuffer* made = nullptr;
        EXPECT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
        CComPtr<CRecordBuffer> record(made);
        _RecordsetPtr rows = Connection()->Execute(
            B("SELECT * FROM VTL_USER WHERE QELKEY=" + std::to_string(key)), nullptr, adCmdText);
        EXPECT_FALSE(rows->GetEOF());
        EXPECT_TRUE(record->SetFolderAndInit(m_users, rows, true));
        record->SetStored();
        return record;
    }
    static void Set(CRecordBuffer* record, const char16_t* field, const CComVariant& value) {
        ASSERT_EQ(record->SetValue(CComVariant(field), value), S_OK);
    }
    static std::u16string Value(CRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        EXPECT_EQ(record->GetValue(CComVariant(field), &value), S_OK);
        if (value.vt != VT_BSTR)
            return u"(none)";
        return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
    }
    static std::u16string Wide(const std::string& text) { return platform::com::AnsiToWide(text); }

    KernelRights m_rights{m_session->GetKernelRightsCounter()};
    _ConnectionPtr m_other;
    CComPtr<CVantrelFolder> m_users;
};

INSTANTIATE_TEST_SUITE_P(Personalities, RecordWritePassword, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(RecordWritePassword, UpdateAndInsertStoreTheCipherTextOfTheTextGiven) {
    struct Case {
        const char* name;
        std::string given;
        std::string stored; // the column afterwards
    };
    const Case kCases[] = {
        {"a plain text", "New-Pass-2", Cipher("New-Pass-2")},
        {"letters of the code page",
         "Gr\xFC\xDF"
         "e-\x80",
         Cipher("Gr\xFC\xDF"
                "e-\x80")},
        {"nothing: no password", "", "(null)"},
    };
    int key = 100;
    for (const Case& c : kCases) {
        const std::string user = "user" + std::to_string(++key);
        CComPtr<CRecordBuffer> record = StoredUser(key, user);
        Set(record, u"PASSWORD", CComVariant(Wide(c.given).c_str()));
        ASSERT_EQ(record->Update(), 0) << c.name;
        EXPECT_EQ(Stored(user), c.stored) << c.name;
        if (!c.given.empty()) {
            EXPECT_EQ(Value(record, u"PASSWORD"), Wide(c.stored)) << c.name << ": as stored";
        }
        // A later save of another field leaves the password as it is.
        Set(record, u"NAME", CComVariant(u"renamed"));
        ASSERT_EQ(record->Update(), 0) << c.name;
        EXPECT_EQ(Stored(user), c.stored) << c.name;

        const std::string inserted = "new" + user;
        CComPtr<CRecordBuffer> fresh = testsupport::NewRecord(m_users);
        Set(fresh, u"USERID", CComVariant(Wide(inserted).c_str()));
        Set(fresh, u"PASSWORD", CComVariant(Wide(c.given).c_str()));
        ASSERT_EQ(fresh->Insert(), 0) << c.name;
        EXPECT_EQ(Stored(inserted), c.stored) << c.name << ": inserted";
    }
}

TEST_P(RecordWritePassword, APasswordWithoutAStoredFormIsRefusedAndTheRecordKeepsIt) {
    struct Case {
        const char* name;
        std::u16string given;
        const char* rule;
    };
    const Case kCases[] = {
        {"Cyrillic", u"\u043F\u0430\u0440\u043E\u043B\u044C", "code page 1252"},
        {"a character beyond 16 bits", u"Key\U0001F511", "code page 1252"},
        {"32 characters", std::u16string(32, u'x'), "at most 31 characters"},
        // Too long to be a password: no row takes another's password by a copy of its text.
        {"another user's cipher text", platform::com::AnsiToWide(Cipher("Someone-Elses-1")),
         "at most 31 characters"},
    };
    CComPtr<CRecordBuffer> record = StoredUser(7, "someone");
    for (const Case& c : kCases) {
        const size_t messages = m_client->CallsOf("MessageBox").size();
        Set(record, u"PASSWORD", CComVariant(c.given.c_str()));
        EXPECT_EQ(record->Update(), E_INVALIDARG) << c.name;
        EXPECT_EQ(Value(record, u"PASSWORD"), c.given) << c.name;
        const auto boxes = m_client->CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), messages + 1) << c.name;
        EXPECT_NE(boxes.back().args[0].find(c.rule), std::string::npos) << boxes.back().args[0];

        CComPtr<CRecordBuffer> fresh = testsupport::NewRecord(m_users);
        Set(fresh, u"USERID", CComVariant(u"refused"));
        Set(fresh, u"PASSWORD", CComVariant(c.given.c_str()));
        EXPECT_EQ(fresh->Insert(), E_INVALIDARG) << c.name;
        EXPECT_TRUE(fresh->IsNew()) << c.name;
    }
    EXPECT_EQ(Stored("someone"), Cipher("Old-Pass-1"));
    EXPECT_EQ(dbtest::ValueText(m_other, "SELECT COUNT(*) FROM VTL_USER"), "1");
}

TEST_P(RecordWritePassword, AFailedSaveGivesTheTextBackSoThatTheNextSaveEnciphersItOnce) {
    CComPtr<CRecordBuffer> record = StoredUser(8, "someone");
    Set(record, u"NAME", CComVariant(u"mine"));
    Set(record, u"PASSWORD", CComVariant(u"Next-Pass-3"));
    Other("UPDATE VTL_USER SET NAME = 'theirs' WHERE QELKEY = 8");
    EXPECT_EQ(record->Update(), kLostUpdate);
    EXPECT_EQ(Value(record, u"PASSWORD"), u"Next-Pass-3");
    EXPECT_EQ(Stored("someone"), Cipher("Old-Pass-1"));

    Other("UPDATE VTL_USER SET NAME = 'read' WHERE QELKEY = 8");
    ASSERT_EQ(record->Update(), 0);
    EXPECT_EQ(Stored("someone"), Cipher("Next-Pass-3"));
}

} // namespace
