// The folder's text lists, the choice lists of a client's fields, by id: the built-in lists of
// the account settings, the web root views of the configuration, document types, a substituted
// text, database and configuration values (dataobjects/text_list_queries.cpp), or a named list of
// the folder type's selection file, which is also where every id lands that its own kind cannot
// serve. A list is built once and kept by id.
#include "dataobjects/vantrel_folder.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/text_list.h"
#include "base/text_scan.h"
#include "dataobjects/text_list_id.h"
#include "dataobjects/text_list_queries.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "types/object_model.h"

#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using dataobjects::TextList;
using dataobjects::TextListTraced;

// One item of a built-in list: its value and the text id (with its default wording) of its text.
struct BuiltInItem {
    const char* value;
    const char* textId;
};

// The text of the first item of the login-denial and office-role lists.
constexpr const char* kGroupFirstText = "TxGUI1280 not definied";
constexpr const char* kUserFirstText = "TxGUI1281 derive from group";
constexpr const char* kNo = "TxMSG1004 Nein";
constexpr const char* kYes = "TxMSG1003 Ja";

// "value|text" lines, the texts from the session's text dictionary, and an empty last line.
std::string BuiltInList(ISession* session, std::initializer_list<BuiltInItem> items) {
    std::string list;
    for (const BuiltInItem& item : items)
        list += std::string(item.value) + "|" +
                (session != nullptr ? session->GetUtexText(item.textId) : item.textId) + "\n";
    return list + "\n";
}

TextList BuiltInTextList(ISession* session, const std::string& id, const TextListIdKind& kind) {
    const char* first = IsGroupTextList(kind.rest) ? kGroupFirstText : kUserFirstText;
    std::string list;
    switch (kind.kind) {
    case TextListKind::DenyLogin:
        list = BuiltInList(session, {{" ", first},
                                     {"0", "TxGUI1282 Web + Local"},
                                     {"1", "TxGUI1283 Web"},
                                     {"2", "TxGUI1284 Local"},
                                     {"3", "TxGUI1285 no login"}});
        break;
    case TextListKind::ForceOffice:
        list = BuiltInList(session, {{" ", first}, {"0", kNo}, {"1", kYes}});
        break;
    default:
        list = BuiltInList(session, {{" ", kNo}, {"1", kYes}});
        break;
    }
    if (TextListTraced(session))
        errplog(2502, "Selection with id %s successfully substituted.", id.c_str());
    return {list, true};
}

std::string Substituted(CVantrelFolder& folder, const std::string& text) {
    CComBSTR result;
    if (FAILED(folder.Substitute(CComBSTR(std::string_view(text)), &result)))
        return "";
    return result.ToAnsi();
}

bool IsTrue(const CComBSTR& value) {
    std::string text = value.ToAnsi();
    base::ansi_upper(text);
    return text == "TRUE";
}

// The names of the view definitions marked as web root views, then an empty line; "\n\n" for
// none, and an empty list when the view definitions cannot be had.
TextList WebRootViews(ISession* session, const std::string& id) {
    CComPtr<IConfigurationComponent> views;
    CComPtr<IConfigurationComponentIterator> iterator;
    if (session == nullptr ||
        FAILED(session->GetConfiguration(CONFIGTYPE_ViewDefinition, &views)) || views == nullptr ||
        FAILED(views->GetComponentIterator(VARIANT_FALSE, &iterator)) || iterator == nullptr)
        return {"", true};
    iterator->Reset();
    std::string list;
    int count = 0;
    for (;;) {
        CComPtr<IConfigurationComponent> view;
        if (FAILED(iterator->get_Component(&view)) || view == nullptr)
            break;
        CComBSTR marked;
        CComBSTR name;
        if (SUCCEEDED(view->GetAttribute(CComBSTR(u"isWebRootView"), VARIANT_FALSE, &marked)) &&
            IsTrue(marked) && SUCCEEDED(view->get_Name(&name))) {
            list += name.ToAnsi() + "\n";
            ++count;
        }
        if (FAILED(iterator->Next()))
            break;
    }
    if (TextListTraced(session))
        errplog(2502, "Selection with id %s found %d entries in Configuration.", id.c_str(), count);
    return {count == 0 ? "\n\n" : list + "\n", true};
}

// "name|text" lines of the document types that carry the item (with its value when the id names
// one), each text substituted through the folder.
std::optional<TextList> DocTypes(CVantrelFolder& folder, const std::string& id,
                                 const std::string& rest) {
    const std::optional<DocTypeItem> item = SplitDocTypeItem(rest);
    if (!item) {
        errplog(2502, "Selection with id %s invalid, itemname missing (DTY:Itemname[=Value])",
                id.c_str());
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> types;
    if (CObjectModel* model = folder.GetObjectModel())
        model->GetDocTypeNamesWithInfo(types, item->name.c_str(), item->value.c_str());
    std::string list;
    for (const auto& [name, text] : types)
        list += name + "|" + Substituted(folder, text) + "\n";
    if (TextListTraced(folder.GetUser()))
        errplog(2501, "Selection with id %s found %d entries in document types.", id.c_str(),
                static_cast<int>(types.size()));
    return TextList{list, true};
}

// The folder's substitution of the rest, taken as it comes; none for a blank rest.
std::optional<TextList> SubstitutedText(CVantrelFolder& folder, const std::string& rest) {
    if (empty(rest.c_str()))
        return std::nullopt;
    const std::string list = Substituted(folder, rest);
    if (TextListTraced(folder.GetUser()))
        errplog(4711, "Selection: %s.", list.c_str());
    return TextList{list, true};
}

bool IsWhiteSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The list named by the id in the text-list file that the folder type's symbol "Selection"
// names: an empty item becomes one blank, trailing white space goes after an item that is not
// blank. "\n\n", not kept, when the type has no such symbol (2031).
TextList SelectionFile(CVantrelFolder& folder, const std::string& id) {
    const std::string self = folder.GetNameRef().ToAnsi();
    CObjectModel* model = folder.GetObjectModel();
    std::string symbol;
    if (model == nullptr || !model->GetTypeSymbol(self.c_str(), "Selection", symbol)) {
        errplog(2031, "%s:Property \"Selection\" unknown, error in GetTextListFromID(\"%s\",...)",
                self.c_str(), id.c_str());
        return {"\n\n", false};
    }
    const std::string file = Substituted(folder, symbol);
    const int list = textlist_find(file.c_str(), id.c_str());
    const int count = textlist_count(list);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const char* found = textlist_item(list, i);
        const std::string item = found != nullptr && *found != '\0' ? found : " ";
        text += item;
        if (!empty(item.c_str())) {
            while (!text.empty() && IsWhiteSpace(text.back()))
                text.pop_back();
        }
        text += "\n";
    }
    if (TextListTraced(folder.GetUser()))
        errplog(2504, "Selection with id %s found %d entries in selection file %s.", id.c_str(),
                count, file.c_str());
    return {text, true};
}

TextList BuildTextList(CVantrelFolder& folder, const std::string& id) {
    const TextListIdKind kind = ClassifyTextListId(id);
    ISession* session = folder.GetUser();
    std::optional<TextList> built;
    switch (kind.kind) {
    case TextListKind::DenyLogin:
    case TextListKind::ForceOffice:
    case TextListKind::ChangePwd:
        built = BuiltInTextList(session, id, kind);
        break;
    case TextListKind::WebRootViews:
        built = WebRootViews(session, id);
        break;
    case TextListKind::DocTypes:
        built = DocTypes(folder, id, kind.rest);
        break;
    case TextListKind::Substituted:
        built = SubstitutedText(folder, kind.rest);
        break;
    case TextListKind::Database:
        built = dataobjects::BuildDatabaseTextList(folder, id, kind.rest);
        break;
    case TextListKind::Configuration:
        built = dataobjects::BuildConfigurationTextList(folder, id, kind.rest);
        break;
    case TextListKind::SelectionFile:
        break;
    }
    return built ? *built : SelectionFile(folder, id);
}

} // namespace

HRESULT CVantrelFolder::GetTextListFromID(BSTR ID, LONG*, BSTR* pList) {
    if (pList == nullptr)
        return E_POINTER;
    *pList = nullptr;
    try {
        const std::string id = platform::com::BstrToAnsi(ID);
        std::string list;
        if (!m_textListCache.Get(id, list)) {
            const TextList built = BuildTextList(*this, id);
            list = built.text;
            if (built.cached)
                m_textListCache.Put(id, list);
        }
        *pList = platform::com::AnsiToBstr(list);
        return *pList != nullptr ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
        errplog(2128, "Unhandled Exception in CVantrelFolder::GetTextListFromID");
        return E_FAIL;
    }
}
