// The document-type definitions' "#(DTY...)" forms over a record of the document type DEMODOC of
// the demo configuration, the demo user logged in. The input's first line becomes the definition
// text of the type's symbols Path2, Backup1Path2 and Fuzz (read by #(PATH2), #(backup1path2) and
// #(DTY:Fuzz)); the rest is the text after the sign. Nothing may be read past either text, the
// guards must stop every self-reference, and the characters a form covers lie within its text.
// Inputs with a stored-procedure call are left out: that call runs its argument on the database.
#include "dataobjects/vantrel_folder.h"
#include "fuzz_session.h"
#include "fuzz_support.h"
#include "interfaces/record_buffer_interface.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "types/object_model.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The logged-in session and the record of the document "pump"; made once per process.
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
            "INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, OWNER, FILE_TYPE, "
            "FILE_NAME) VALUES (1, 'documents', 'pdf', 'DEMODOC', 'pump')",
        });
        made.record = fuzzsupport::FirstRecord(made.session, "DEMO_DOCUMENT", "QELKEY = 1");
        // Fields that name a path, an extension and a link, and a new path.
        CObjectModel* model = made.session->GetObjectModel();
        for (const auto& [name, value] :
             {std::pair{"PathFld3", "TITLE"}, std::pair{"ExtFld3", "OWNER"},
              std::pair{"NewPath3", "new\\#(PATH0)"}, std::pair{"Info0", "#TxMSG1600"}})
            model->WriteTypeSymbol("DEMODOC", name, value, 0);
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
    // The texts are NUL-terminated: a NUL inside the bytes ends the input.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string input(bytes, strnlen(bytes, size));
    if (fuzzsupport::ContainsFolded(input, "yrqsfkt"))
        return 0;
    const std::size_t lineEnd = input.find('\n');
    const std::string definition = lineEnd == std::string::npos ? "" : input.substr(0, lineEnd);
    const std::string text = lineEnd == std::string::npos ? input : input.substr(lineEnd + 1);

    CObjectModel* model = setting.session->GetObjectModel();
    for (const char* symbol : {"Path2", "Backup1Path2", "Fuzz"})
        model->WriteTypeSymbol("DEMODOC", symbol, definition.c_str(), 0);
    VTL_DB_WD context;
    context.setCU(setting.session);
    context.setIRecordBuffer(setting.record);
    int consumed = -1;
    if (model->GetDty()->Substitute(&context, text.c_str(), &consumed) &&
        (consumed < 0 || static_cast<std::size_t>(consumed) > text.size()))
        std::abort();
    return 0;
}
