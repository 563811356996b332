// "___Map": the actions on the session's named maps, and the "#(Map ...)" substitution.
#include "functions/builtins/named_map_func.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/hresult_check.h"
#include "base/text_scan.h"
#include "functions/builtins/named_map_conditions.h"
#include "functions/builtins/named_map_file.h"
#include "functions/builtins/named_map_text.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <strings.h>

namespace {

enum class Action { Create, Destroy, DumpAll, Remove, Load, CollectField, Enum, Set, Other };

// The actions in the order they are tried; a word names one when its first characters (as many
// as the row gives) equal the action's, case ignored.
struct ActionRow {
    const char* word;
    int length;
    Action action;
};
constexpr ActionRow kActions[] = {
    {"create", 4, Action::Create},   {"destroy", 5, Action::Destroy},
    {"dumpAll", 7, Action::DumpAll}, {"remove", 5, Action::Remove},
    {"load", 4, Action::Load},       {"collectfield", 7, Action::CollectField},
    {"enum", 4, Action::Enum},       {"set", 3, Action::Set},
};

Action find_action(const char* word) {
    for (const ActionRow& row : kActions) {
        if (strncasecmp(word, row.word, static_cast<std::size_t>(row.length)) == 0)
            return row.action;
    }
    return Action::Other;
}

// The next word of the cursor, quotes removed; "" when none is left.
std::string next_word(char*& cursor) {
    const char* word = getnextarg(&cursor);
    return word != nullptr ? word : "";
}

} // namespace

CNamedMap_PubFunc::CNamedMap_PubFunc(CPublicFuncList* owner, const char* name, int flags)
    : CPublicFuncVTL(owner, name, flags) {
    RegisterMapexist();
}

int CNamedMap_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kNoArgument = -1;
    constexpr int kNoName = -2;
    constexpr int kNoKey = -3;
    if (argument == nullptr || *argument == '\0') {
        errplog(11000, "___Map() needs argument");
        return kNoArgument;
    }
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // The blanks the written line ends with are no part of its last value; a value that a
    // substitution gives (a name, a folder typed with a blank at its end) is kept as it is.
    std::string written = argument;
    rtrim(written.data(), written.c_str());
    const SubstitutionResult substituted = Substitute(wd, written.c_str());
    if (substituted.failed()) {
        // A value of the line could not be read: the map is left as it is.
        errplog(11000, "___Map(%s): a value of the argument could not be read", argument);
        return kNoArgument;
    }
    std::string line = substituted.textOr(std::nullopt).value_or("");
    if (empty(line.c_str())) {
        errplog(11000, "___Map() needs argument ('%s' substitutes to '')", argument);
        return kNoArgument;
    }
    char* cursor = line.data();
    const Action action = find_action(getnextarg(&cursor));
    if (cursor == nullptr) {
        errplog(11001, "___Map(%s) needs 'name' as 2. argument", argument);
        return kNoName;
    }
    const char* nameWord = getnextarg(&cursor);
    const std::string name = builtins::MapName(nameWord);
    if (name.empty())
        return 0;
    switch (action) {
    case Action::Create:
        return m_maps.Create(name);
    case Action::Destroy:
        return m_maps.Destroy(name);
    case Action::DumpAll:
        // The path as written: the file system tells case apart.
        return WriteNamedMapsFile(m_maps, nameWord);
    default:
        break;
    }
    if (cursor == nullptr) {
        errplog(11002, "___Map() no Key param");
        return kNoKey;
    }
    switch (action) {
    case Action::Remove:
        return m_maps.RemoveKey(name, next_word(cursor));
    case Action::Load:
        return m_maps.CopyInto(name, builtins::MapName(getnextarg(&cursor)));
    case Action::CollectField:
        return CollectField(name, cursor);
    case Action::Enum:
        return Enumerate(wd, name, cursor);
    case Action::Set: {
        const builtins::MapSetting setting = builtins::ReadMapSetting(cursor);
        return m_maps.SetValue(name, setting.key, setting.value);
    }
    default:
        return 0;
    }
}

int CNamedMap_PubFunc::CollectField(const std::string& name, char* words) {
    constexpr int kNoDb = -4;
    constexpr int kDataLayerFailed = -5;
    constexpr int kNoFolder = -6;
    const std::string db = next_word(words);
    if (strncasecmp(db.c_str(), "db=", 3) != 0) {
        errplog(11004, "___Map(collectfield) no param db=...");
        return kNoDb;
    }
    const std::string folderName = db.substr(3);
    ISession* session = GetUser();
    CComPtr<IVantrelFolder> folder;
    if (session == nullptr ||
        FAILED(session->GetFolder(CComBSTR(std::string_view(folderName)), &folder)) ||
        folder == nullptr) {
        errplog(11004, "___Map(collectfield) folder %s not found", folderName.c_str());
        return kNoFolder;
    }
    try {
        HResultCheck hr;
        CComPtr<IVantrelSelection> selection;
        hr = folder->CreateSelection(&selection);
        if (words != nullptr)
            hr = selection->And(CComBSTR(std::string_view(next_word(words))));
        if (words == nullptr)
            return 0;
        // FIELD=value: each distinct value of the field becomes a key, all with the value.
        const std::string fieldWord = next_word(words);
        const std::size_t equals = fieldWord.find('=');
        const std::string field = fieldWord.substr(0, equals);
        const std::string value = equals != std::string::npos ? fieldWord.substr(equals + 1) : "";
        hr = selection->SetSortFields(CComBSTR(std::string_view(field)), CComBSTR(u"ASC"));
        hr = selection->DoUpdate();
        LONG count = 0;
        hr = selection->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            CComBSTR sortValue;
            hr = selection->GetSortValueAt(i, &sortValue);
            m_maps.SetValue(name, sortValue.ToAnsi(), value);
        }
        return 0;
    } catch (...) {
        // A failure of the data layer; the keys set so far stay.
        return kDataLayerFailed;
    }
}

int CNamedMap_PubFunc::Enumerate(VTL_DB_WD* context, const std::string& name, char* words) {
    constexpr int kNoMap = -7;
    if (m_maps.FindMap(name) == nullptr) {
        errplog(11003, "___Map(enum) Map %s not found", name.c_str());
        return kNoMap;
    }
    const std::string function = next_word(words);
    const std::string rest = words != nullptr ? words : "";
    ISession* session = GetUser();
    int result = 0;
    // A copy: the function may change the map.
    m_maps.VisitCopy(name, [&](const std::string& key, const std::string& value) {
        const std::string argument = builtins::MapEnumArgument(key, value, rest);
        result = session != nullptr ? session->DispatchFunction(context, function.c_str(),
                                                                argument.c_str(), nullptr)
                                    : CPublicFuncList::kUnknownCondition;
    });
    return result;
}

char* CNamedMap_PubFunc::ExecuteStr(VTL_DB_WD* context, const char* text, int* consumed) {
    using Kind = builtins::MapCallAction::Kind;
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || text == nullptr || *text != '(')
        return nullptr;
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return nullptr;
    const std::string call(text, close + 1);
    const SubstitutionResult substituted = Substitute(wd, std::string(text + 1, close).c_str());
    // A value of the call that could not be read (counted as the text's failure already) never
    // acts on a map as an empty one.
    if (substituted.failed())
        return nullptr;
    const std::optional<std::string> line = substituted.textOr(std::nullopt);
    const builtins::MapCall words = builtins::ReadMapCall(line ? line->c_str() : nullptr);
    const builtins::MapCallAction action = builtins::ClassifyMapAction(words.action);
    char* result = nullptr;
    switch (action.kind) {
    case Kind::Empty:
        errplog(4719, "#%s : MAP-ActionName empty", call.c_str());
        break;
    case Kind::Create:
        result = str_dup(m_maps.CreateAnonymous());
        break;
    case Kind::Size:
        result = str_dup(std::to_string(m_maps.GetSize(words.name)).c_str());
        break;
    case Kind::Get:
        if (words.hasKey) {
            result = str_dup(m_maps.GetValue(words.name, words.key));
            break;
        }
        [[fallthrough]];
    case Kind::List:
        result = m_maps.Stream(words.name, action.what, action.quoting, action.comma);
        // An empty or missing map: the call is not taken.
        if (result == nullptr)
            return nullptr;
        break;
    case Kind::Unknown: {
        std::string upper = words.action;
        base::ansi_upper(upper);
        errplog(4719, "#%s : unknown ActionName:%s", call.c_str(), upper.c_str());
        break;
    }
    }
    if (consumed != nullptr)
        *consumed = static_cast<int>(call.size());
    return result;
}
