// subst_Field's "FileNameGen": a new file name for the record from the key generator of the folder
// that keeps file names, after the name template of the record's types (or the default one).
#include "base/date_text.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/qelenv.h"
#include "script/subst_field_call.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kAllDocuments = "Folder_All_Document";
constexpr int kShortestName = 4;

// The folder whose key generator hands out file names, and the width of its FILE_NAME.
struct NameFolder {
    CComPtr<IVantrelFolder> folder;
    int width = 0;
};

// The width of a field that long texts report is no width a name can fill.
int name_width(LONG length) {
    return static_cast<int>(std::min<LONG>(length, VTL_DB_WD::kFieldPaddingLimit));
}

// The session's folder of that name, when it has a field FILE_NAME.
bool open_name_folder(ISession* session, const std::string& name, NameFolder& found) {
    CComPtr<IVantrelFolder> folder;
    if (session == nullptr || name.empty() ||
        FAILED(session->GetFolder(CComBSTR(std::string_view(name)), &folder)) || folder == nullptr)
        return false;
    LONG field = -1;
    LONG length = 0;
    if (FAILED(folder->GetFieldNo(CComBSTR(u"FILE_NAME"), &field)) || field < 0 ||
        FAILED(folder->GetFieldLen(field, &length)))
        return false;
    found.folder = folder;
    found.width = name_width(length);
    return true;
}

// The entity type's identity folder, else its base folder, else the folder of all documents;
// then the folder of all documents; then the context's own folder when its record has the field.
bool choose_name_folder(FieldCall& call, NameFolder& found) {
    std::string name = kAllDocuments;
    char* type = call.wd->getEntityType();
    ITypeModel* model = call.wd->getTypeModel();
    if (type != nullptr && *type != '\0' && model != nullptr) {
        std::string symbol;
        if (model->GetTypeSymbol(type, "IdentityFolder", symbol) ||
            model->GetTypeSymbol(type, "BaseFolder", symbol)) {
            trim(symbol.data(), symbol.c_str());
            name = symbol.c_str();
        }
    }
    str_free(&type);
    if (open_name_folder(call.session, name, found) ||
        (name != kAllDocuments && open_name_folder(call.session, kAllDocuments, found)))
        return true;
    const int field = call.wd->getFieldNo("FILE_NAME");
    if (field < 0 || call.wd->getIFolder() == nullptr)
        return false;
    found.folder = call.wd->getIFolder();
    found.width = name_width(call.wd->getFieldLen(field));
    return true;
}

// The template when the types define none: the site in the replicator role, the date and the
// time of day, at most the width's last characters, then the width and the name case.
std::string default_template(const FieldCall& call, int width) {
    std::string text;
    IApplicationRole* role = call.session->GetApplicationRole();
    std::string location = call.session->GetEnvironment().get("LOCATION").value_or("");
    if (role != nullptr && role->IsReplicator() && !empty(location.c_str())) {
        trim(location.data(), location.c_str());
        text = location.c_str();
    }
    char stamp[16];
    text.append(timestamp_now(stamp), 0, 8);
    char time[16];
    text += skipspace(timeofday_now(time));
    if (width >= 0 && text.size() > static_cast<std::size_t>(width))
        text.erase(0, text.size() - static_cast<std::size_t>(width));
    return text + ";" + std::to_string(width) + ";$(FILENAMECASE:-2).";
}

} // namespace

// "(FileNameGen)": the template, substituted, is "NAME;LENGTH;MODE[.]": the name cut or filled
// to LENGTH characters (at least 4, at most the width of FILE_NAME), in mode 0 as written, 1 in
// lower and 2 in upper case, with a "." right-trimmed; every character other than letters,
// digits, "_" and "-" becomes "_".
SubstResult field_file_name(FieldCall& call, int) {
    NameFolder found;
    if (call.session == nullptr || !choose_name_folder(call, found))
        return SubstResult::declined();
    std::string pattern;
    if (ITypeModel* model = call.wd->getTypeModel())
        model->GetProperty(call.wd, "FileNameGen", pattern);
    if (empty(pattern.c_str()))
        pattern = default_template(call, found.width);
    const std::string text = call.substitute(pattern).value_or("");

    const std::size_t firstSemicolon = text.find(';');
    const std::string part = text.substr(0, firstSemicolon);
    int length = 0;
    int mode = 2;
    bool trimmed = false;
    if (firstSemicolon != std::string::npos) {
        const char* rest = text.c_str() + firstSemicolon + 1;
        length = bounded_atoi(rest);
        const char* second = std::strchr(rest, ';');
        const char* letter = second != nullptr ? skipspace(second + 1) : "";
        if (*letter >= '0' && *letter <= '2') {
            mode = *letter - '0';
            trimmed = letter[1] == '.';
        }
    }
    length = std::max(0, std::min(std::max(length, kShortestName), found.width));

    std::string name(static_cast<std::size_t>(length), ' ');
    part.copy(name.data(), name.size());
    if (trimmed) {
        // A name of blanks alone keeps its length.
        std::size_t end = name.size();
        while (end > 0 && static_cast<unsigned char>(name[end - 1]) <= ' ')
            --end;
        if (end > 0)
            name.resize(end);
    }
    for (char& c : name) {
        if (mode == 1 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        else if (mode == 2 && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (!subst_name_char(c))
            c = '_';
    }
    const std::string request = "FILE_NAME='" + name + (mode == 1 ? "',x" : "',X");
    CComBSTR key;
    if (FAILED(found.folder->GetNewKey(CComBSTR(std::string_view(request)), &key)))
        return SubstResult::declined();
    std::string newName = key.ToAnsi();
    if (empty(newName.c_str()))
        return SubstResult::declined();
    return SubstResult::replaced(std::move(newName));
}
