// The lock of the demo database's drawings as the demo user sees it on both personalities: the
// rights letters, the lock's holder and the status icon of a record show a lock only while the
// record holds one, whoever holds it, also on a type that defines no rights for the user and in
// kernel-rights mode, where every other right is granted.
#include "base/kernel_rights.h"
#include "session/demo_session_on_database.h"
#include "support/query_rows.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class RecordLockShown : public logintest::DemoSessionOnDatabase,
                        public testing::WithParamInterface<bool> {
protected:
    RecordLockShown() : DemoSessionOnDatabase(GetParam()) {}

    // The rights letters, the lock's holder and the status icon of the stored element of that
    // name, substituted in kernel-rights mode when asked.
    std::string Shown(const std::string& name, bool kernel) {
        const int key = std::stoi(testsupport::QueryRows(
            Admin(), "SELECT QELKEY FROM ELEMENT WHERE NAME = '" + name + "'"));
        CComPtr<IRecordBuffer> record =
            testsupport::StoredRecord(*m_session, m_session->GetFolderByName("ELEMENT"), key);
        if (record == nullptr)
            return "no record";
        std::optional<KernelRights> guard;
        if (kernel)
            guard.emplace(m_session->GetKernelRightsCounter());
        CComBSTR out;
        EXPECT_EQ(
            record->Substitute(logintest::B("#(dynamicRights)|#(LockUser)|#(status:icon)"), &out),
            S_OK);
        return out.ToAnsi();
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, RecordLockShown, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(RecordLockShown, OnlyALockedRecordShowsItsLock) {
    // Drawings of the demo user besides the demo's own, and elements of a type that defines no
    // rights: RIGHTS 1048583 gives the owner R, W and D and everybody R; 1048711 adds the lock.
    Run("UPDATE ELEMENT SET STATUSKEY = '00001' WHERE STATUSKEY IS NULL");
    for (const char* row : {"9001, 'DEMO.DRAWING', 'Mine locked', 'demo', 1048711, '00003'",
                            "9002, 'DEMO.UNSET', 'Unset open', 'other', 1048583, '00001'",
                            "9003, 'DEMO.UNSET', 'Unset locked', 'other', 1048711, '00001'",
                            "9004, 'DEMO.UNSET', 'Unset mine locked', 'demo', 1048711, '00001'"})
        Run(std::string("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS, "
                        "STATUSKEY) VALUES (") +
            row + ")");
    struct Case {
        const char* name;
        bool kernel;
        const char* want;
    };
    const Case kCases[] = {
        {"Document demo", false, "RWD||sta00001.ico"},
        {"Lock demo", false, "R||sta00001.ico"},
        {"Locked demo", false, "RL|other|sta00001_locked.ico"},
        {"Mine locked", false, "RWDL|demo|sta00003_mylock.ico"},
        {"Unset open", false, "RWDC||sta00001.ico"},
        {"Unset locked", false, "RL|other|sta00001_locked.ico"},
        {"Unset mine locked", false, "RWDCL|demo|sta00001_mylock.ico"},
        {"Document demo", true, "RWDC||sta00001.ico"},
        {"Locked demo", true, "RWDCL|other|sta00001_locked.ico"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Shown(c.name, c.kernel), c.want) << c.name << (c.kernel ? ", kernel" : "");

    // Without a record nothing is locked: the folder's own texts take the type's rights.
    CComBSTR out;
    ASSERT_EQ(m_session->GetFolderByName("ELEMENT")->Substitute(
                  logintest::B("#(dynamicRights)|#(LockUser)"), &out),
              S_OK);
    EXPECT_EQ(out.ToAnsi(), "RWDC|");
}

} // namespace
