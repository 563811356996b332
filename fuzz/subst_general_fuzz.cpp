// The session's normal and database-specific substitution lists over any text, without a context
// and in the context of a folder on a database of its own: nothing is read past the text, and
// the database-specific list, which only knows its tokens and needs a folder, leaves a text
// without references unchanged when it has no folder or the text names none of its tokens. Texts
// with a stored-procedure call are not substituted in the folder's context: that call runs its
// argument on the database.
#include "base/ini_file.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "fuzz_session.h"
#include "fuzz_support.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "tools/database_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// A session on a database of its own, and its folder DEMO_DOCUMENT; made once per process.
struct Setting {
    CVANTRELUser* session = nullptr;
    CVantrelFolder* folder = nullptr;
};

Setting& TheSetting() {
    static Setting setting = [] {
        fuzzsupport::EnterWorkDirectory();
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
        tools::DatabaseSetup setup;
        setup.folder = "db";
        const auto database = tools::CreateDatabase(setup);
        setenv("VANTREL_KEYFILE", database.key_file.c_str(), 1);

        Setting made;
        made.session = CVANTRELUser::Create().Detach();
        CVANTRELUser* session = made.session;
        session->SetIniFile(std::make_unique<IniFile>(database.ini_file.c_str(), 1));
        session->GetDatabaseAccessItem().SetIniFile(session->GetIniFile());
        CConnectionList& connections = session->GetConnectionHandles();
        connections.AddConnection(CConnectionFactory::GetInstance().CreateConnection(
                                      session, database::kDefaultConnectionName),
                                  database::kDefaultConnectionName);
        CConnectionBase* entry = connections.GetConnectionById(0);
        entry->ReadConnectString(session);
        entry->ReadDBUserFromIni(session);
        made.folder = CVantrelFolder::CreateFolder(u"DEMO_DOCUMENT", session);
        if (made.folder == nullptr || !made.folder->IsReady())
            std::abort();
        return made;
    }();
    return setting;
}

// The database-specific list leaves the text as it is (none for an empty one).
void CheckUnchanged(const std::string& text, const std::optional<std::string>& result) {
    const std::optional<std::string> unchanged =
        text.empty() ? std::nullopt : std::optional<std::string>(text);
    if (result != unchanged)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setting& setting = TheSetting();
    SubstFuncList& normal = setting.session->GetSubstFuncListNormal();
    SubstFuncList& databaseSpecific = setting.session->GetSubstFuncListDBSpec();
    // The lists read NUL-terminated texts: a NUL inside the bytes ends it.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));
    const bool references = text.find('$') != std::string::npos;

    normal.Substitute(nullptr, text.c_str());
    const std::optional<std::string> alone = databaseSpecific.Substitute(nullptr, text.c_str());
    if (!references)
        CheckUnchanged(text, alone);

    if (fuzzsupport::ContainsFolded(text, "yrqsfkt"))
        return 0;
    VTL_DB_WD context;
    context.setIFolder(setting.folder);
    normal.Substitute(&context, text.c_str());
    const std::optional<std::string> inFolder = databaseSpecific.Substitute(&context, text.c_str());
    if (!references && !fuzzsupport::ContainsFolded(text, "dbspec_"))
        CheckUnchanged(text, inFolder);
    return 0;
}
