// The session's normal substitution list over any text in the context of a record of a database
// of its own, the demo user logged in: the record's text, number and date fields, its entity
// type, and the history rows of its IDENT are there for the calls to find. Nothing may be read
// past the text, whatever the calls, their arguments and their nesting. Texts with a
// stored-procedure call are left out: that call runs its argument on the database.
#include "dataobjects/vantrel_folder.h"
#include "fuzz_session.h"
#include "fuzz_support.h"
#include "interfaces/record_buffer_interface.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The logged-in session and the record of the document "A1"; made once per process.
struct Setting {
    CVANTRELUser* session = nullptr;
    IRecordBuffer* record = nullptr;
};

Setting& TheSetting() {
    static Setting setting = [] {
        fuzzsupport::EnterWorkDirectory();
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
        Setting made;
        made.session = fuzzsupport::LoginOnDemoDatabase({
            "CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, IDENT varchar(10), "
            "REVISION varchar(4), TITLE varchar(40), PRICE numeric(10,2), RELEASED datetime, "
            "FILE_NAME varchar(12), ENTITY_TYPE varchar(40))",
            "INSERT INTO DOCS VALUES (1, 'A1', 'B', 'Pump', 12.5, '20240301', 'pump', "
            "'DEMO.DRAWING')",
            "INSERT INTO DOCS (QELKEY, IDENT, REVISION) VALUES (2, 'O''NEIL', '10')",
            "INSERT INTO HISTORY_PART VALUES (1, 'A1', 'A')",
            "INSERT INTO HISTORY_PART VALUES (2, 'A1', 'B')",
            "INSERT INTO HISTORY_DOCUMENT VALUES (3, 'A1', 'AA')",
            "INSERT INTO HISTORY_DOCUMENT VALUES (4, 'O''NEIL', '9')",
        });
        made.record = fuzzsupport::FirstRecord(made.session, "DOCS", "QELKEY = 1");
        return made;
    }();
    return setting;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setting& setting = TheSetting();
    // The list reads NUL-terminated texts: a NUL inside the bytes ends it.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));
    if (fuzzsupport::ContainsFolded(text, "yrqsfkt"))
        return 0;
    VTL_DB_WD context;
    context.setCU(setting.session);
    context.setIRecordBuffer(setting.record);
    setting.session->GetSubstFuncListNormal().Substitute(&context, text.c_str());
    return 0;
}
