// The key conditions of the change journal as the folder reads them into a record-key blob
// ("PARTNO='O''A' AND REV=1"): any text, as the database may hold it, packs the folder's three key
// fields (a text, a number, a text) into a blob that reads back as exactly three values, and is
// never read past its end.
#include "base/ini_file.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/rec_id_key_helper.h"
#include "dataobjects/vantrel_folder.h"
#include "fuzz_support.h"
#include "session/vantrel_user.h"
#include "tools/database_setup.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kKeyFields = 3;

// A session on a database of its own and the folder of the table JOURNALED, whose key is
// PARTNO (text), REV (number) and A (text); made once per process.
CVantrelFolder& TheFolder() {
    static CVantrelFolder* folder = [] {
        fuzzsupport::EnterWorkDirectory();
        tools::DatabaseSetup setup;
        setup.folder = "db";
        const auto database = tools::CreateDatabase(setup);
        setenv("VANTREL_KEYFILE", database.key_file.c_str(), 1);
        sqlite3* db = nullptr;
        sqlite3_open_v2(database.database_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE JOURNALED (PARTNO VARCHAR(20) NOT NULL, REV DECIMAL(5,0) NOT "
                     "NULL, A VARCHAR(10) NOT NULL, PRIMARY KEY (PARTNO, REV, A))",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);

        CVANTRELUser* session = CVANTRELUser::Create().Detach();
        session->SetIniFile(std::make_unique<IniFile>(database.ini_file.c_str(), 1));
        session->GetDatabaseAccessItem().SetIniFile(session->GetIniFile());
        CConnectionList& connections = session->GetConnectionHandles();
        connections.AddConnection(CConnectionFactory::GetInstance().CreateConnection(
                                      session, database::kDefaultConnectionName),
                                  database::kDefaultConnectionName);
        CConnectionBase* entry = connections.GetConnectionById(0);
        entry->ReadConnectString(session);
        entry->ReadDBUserFromIni(session);
        CVantrelFolder* made = CVantrelFolder::CreateFolder(u"JOURNALED", session);
        if (made == nullptr || !made->IsReady() ||
            made->GetKeyCount() != static_cast<int>(kKeyFields))
            std::abort();
        return made;
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CVantrelFolder& folder = TheFolder();
    // The journal's texts end at their first 0 byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    RecIdKeyHelper key;
    // Values are parts of the text, so a text well below the blob's size always fits.
    if (!folder.BuildSyncWhere(text.c_str(), key)) {
        if (size < RecIdKeyHelper::kCapacity / 2)
            std::abort();
        return 0;
    }
    if (key.Index() != kKeyFields)
        std::abort();

    BSTR blob = nullptr;
    if (key.ToBstr(&blob) != RecIdKeyHelper::kOk)
        std::abort();
    RecIdKeyHelper reader;
    reader.AttachBlob(blob);
    const bool number[kKeyFields] = {false, true, false};
    for (const bool isNumber : number) {
        const char* value = reader.NextString();
        if ((value != nullptr) == isNumber)
            std::abort();
        if (value == nullptr)
            reader.NextDouble();
        else if (std::strlen(value) > size)
            std::abort();
    }
    if (reader.NextString() != nullptr || reader.NextDouble() != -1.0)
        std::abort();
    SysFreeString(blob);
    return 0;
}
