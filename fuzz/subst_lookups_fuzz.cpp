// The session's normal substitution list over any text in the context of a record of a database
// of its own, the demo user logged in, for the lookups of the record's surroundings: its links in
// XREF_ELEMENT and the history rows of its IDENT (positions, revisions, parts), a registry store,
// a small directory tree with a link back to its root, the configuration attributes of its types
// and the session's role and rights. Then the revision successor over the same text in a range
// the first byte picks. Nothing may be read past the text, and nothing may run away. Texts with a
// stored-procedure call are left out (it runs its argument on the database), and file lists are
// run only on literal arguments, so that a listing never leaves the working directory.
#include "dataobjects/vantrel_folder.h"
#include "fuzz_session.h"
#include "fuzz_support.h"
#include "interfaces/named_maps.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/os/registry.h"
#include "script/revision_keys.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "types/object_model.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void SetRegistryValue(HKEY root, const char* keyPath, const char* name, DWORD type,
                      const std::string& data) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        std::abort();
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

void MakeTree() {
    fs::create_directories("tree/sub/deeper");
    for (const char* file : {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deeper/c.dat"})
        std::ofstream(file) << "x";
    fs::create_directory_symlink("..", "tree/sub/loop");
}

void MakeRegistry() {
    setenv("VANTREL_REGISTRY", (fs::current_path() / "registry").c_str(), 1);
    const std::string text("value\0", 6);
    SetRegistryValue(HKEY_CURRENT_USER, "Software\\Fuzz", "Name", REG_SZ, text);
    SetRegistryValue(HKEY_CURRENT_USER, "Software\\Fuzz", nullptr, REG_SZ, text);
    SetRegistryValue(HKEY_CURRENT_USER, "Software\\Fuzz", "Word", REG_DWORD,
                     std::string("\x01\0\0\0", 4));
    SetRegistryValue(HKEY_CURRENT_USER, "Software\\Fuzz", "Path", REG_EXPAND_SZ,
                     std::string("%HOME%/x\0", 9));
    SetRegistryValue(HKEY_CLASSES_ROOT, ".fz", nullptr, REG_SZ, text);
    SetRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fuzz", "Name", REG_SZ, text);
    SetRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Fuzz", "Other", REG_SZ, text);
}

// The logged-in session and the record of the document "A1"; made once per process.
struct Setting {
    CVANTRELUser* session = nullptr;
    IRecordBuffer* record = nullptr;
};

Setting& TheSetting() {
    static Setting setting = [] {
        fuzzsupport::EnterWorkDirectory();
        MakeRegistry();
        MakeTree();
        Setting made;
        made.session = fuzzsupport::LoginOnDemoDatabase({
            "CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, IDENT varchar(10), "
            "REVISION varchar(10), FILE_NAME varchar(12), FILE_TYPE varchar(20), "
            "ENTITY_TYPE varchar(40), OWNER varchar(30), OWNER_GROUP varchar(30), RIGHTS int)",
            "INSERT INTO DOCS VALUES (1, 'A1', 'B', 'pump', 'DWG', 'DEMO.DRAWING', 'DEMO', NULL, "
            "NULL)",
            "INSERT INTO DOCS VALUES (2, 'A1', 'C', NULL, NULL, 'DEMO.DRAWING', NULL, NULL, NULL)",
            "INSERT INTO HISTORY_PART VALUES (1, 'A1', 'A')",
            "INSERT INTO HISTORY_PART VALUES (2, 'A1', 'Z')",
            "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
            "POSITION, NUMBER1) VALUES (1, 1, 5, 'QEL.XREF.DOC.PART', '10', 1)",
            "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
            "POSITION, NUMBER1) VALUES (2, 1, 6, 'QEL.XREF.PART', '100', 2)",
            "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
            "POSITION, NUMBER1) VALUES (3, 9, 1, 'QEL.XREF.PART', '25', NULL)",
        });
        CObjectModel* model = made.session->GetObjectModel();
        const std::pair<const char*, const char*> kSymbols[] = {
            {"BaseFolder", "DOCS"},
            {"HIS_KeyGenRange", "X"},
            {"HIS_StartKey", "#(IDENT)"},
            {"ExportA", "#(IDENT)-#(CFGAttribute ExportB)"},
            {"ExportB", "#(CFGAttribute ExportA)"},
        };
        for (const auto& [name, value] : kSymbols)
            if (model == nullptr || !model->WriteTypeSymbol("DEMO.DRAWING", name, value, 0))
                std::abort();
        made.record = fuzzsupport::FirstRecord(made.session, "DOCS", "QELKEY = 1");
        return made;
    }();
    return setting;
}

std::string Folded(const std::string& text) {
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

// Whether the text may run: no stored-procedure call, and a file list only as the text's one call
// with literal arguments that name no other directory.
bool MayRun(const std::string& text) {
    const std::string folded = Folded(text);
    if (folded.find("yrqsfkt") != std::string::npos)
        return false;
    if (folded.find("listfiles") == std::string::npos)
        return true;
    const auto signs = std::count_if(text.begin(), text.end(),
                                     [](char c) { return c == '#' || c == '@' || c == '$'; });
    return signs == 1 && text.find_first_of("/\\") == std::string::npos;
}

// Removes the anonymous maps the calls made, so that a long run does not gather them.
void RemoveAnonymousMaps(INamedMaps& maps) {
    static long first = -1;
    const std::string next = maps.CreateAnonymous();
    const long last = std::strtol(next.c_str() + 6, nullptr, 10);
    for (long number = first < 0 ? last : first; number <= last; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "_M_A_P%09li", number);
        maps.Destroy(name);
    }
    first = last + 1;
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
    if (MayRun(text)) {
        VTL_DB_WD context;
        context.setCU(setting.session);
        context.setIRecordBuffer(setting.record);
        setting.session->GetSubstFuncListNormal().Substitute(&context, text.c_str());
        if (INamedMaps* maps = setting.session->GetNamedMaps())
            RemoveAnonymousMaps(*maps);
    }
    if (!text.empty()) {
        static const char kRanges[] = "AaXx0?";
        const char range = revision_range(std::string(1, kRanges[data[0] % 6]));
        const std::string revision = text.substr(1);
        revision_above(revision, revision_successor(revision, range));
    }
    return 0;
}
