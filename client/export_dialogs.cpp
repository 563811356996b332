// The console client's export dialogs.
#include "client/export_dialogs.h"

#include "client/cancel_answer.h"
#include "exchange/export_args.h"
#include "interfaces/script_literal.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"

#include <filesystem>
#include <strings.h>
#include <system_error>
#include <utility>
#include <vector>

namespace client {

namespace {

// The folder's substitution of the text; empty when it gives none.
std::string Substituted(IVantrelFolder* folder, const std::string& text) {
    CComBSTR result;
    if (FAILED(folder->Substitute(CComBSTR(std::string_view(text)), &result)))
        return "";
    return result.ToAnsi();
}

// The line "#(Map get <map>[ <key>])" that gives a map's entry, or all its entries without a
// key. The map's name goes in as data: its "$", "#" and "@" stand escaped.
std::string MapGetLine(const std::string& map, const char* key) {
    return "#(Map get " + subst_escape_markers(map) +
           (key != nullptr ? std::string(" ") + key : "") + ")";
}

// A value of the data object.
std::string ObjectValue(IVantrelFolder* folder, const std::string& object, const char* key) {
    return Substituted(folder, MapGetLine(object, key));
}

// Sets the key of the map to the value. "___Map" substitutes its argument: the map's name, the
// key and the value go in as data (a folder, a name or a description the user typed runs nothing).
int SetInMap(IVantrelFolder* folder, const std::string& map, const std::string& key,
             const std::string& value) {
    const std::string argument = "set " + subst_escape_markers(map) + " " +
                                 subst_escape_markers(key) + "=" + subst_escape_markers(value);
    LONG result = -1;
    folder->CallFunction(nullptr, CComBSTR(u"___Map"), CComBSTR(std::string_view(argument)),
                         nullptr, &result);
    return result;
}

} // namespace

LONG ExportLinkDialog(IVantrelFolder* folder, const std::string& object, const ShowLine& show,
                      const AskLine& ask) {
    if (folder == nullptr) {
        show("[client] ExportLinkDlg " + object + ": no folder to read the export from");
        return -1;
    }
    const std::string available = ObjectValue(folder, object, "availableEtypesMap");
    // The entries as "TYPE=value" words (element types hold no blanks).
    std::vector<std::pair<std::string, std::string>> types;
    if (!available.empty())
        for (const std::string& pair :
             exchange::WordsOf(Substituted(folder, MapGetLine(available, nullptr)))) {
            const std::size_t equals = pair.find('=');
            types.emplace_back(pair.substr(0, equals),
                               equals == std::string::npos ? "" : pair.substr(equals + 1));
        }
    show("[client] ExportLinkDlg " + object + ": element types to follow");
    for (const auto& [type, value] : types)
        show("  " + type + (value == "1" ? " (with its structures)" : ""));
    const std::string answer =
        ask("[client] Types to follow, separated by blanks, or cancel", "all");
    if (IsCancelAnswer(answer))
        return 1;
    std::vector<std::pair<std::string, std::string>> chosen;
    const std::vector<std::string> words = exchange::WordsOf(answer);
    for (const auto& entry : types) {
        bool wanted = words.empty();
        for (const std::string& word : words)
            wanted = wanted || strcasecmp(word.c_str(), entry.first.c_str()) == 0;
        if (wanted)
            chosen.push_back(entry);
    }
    const std::string follow = Substituted(folder, "#(Map create)");
    const std::string followAll = Substituted(folder, "#(Map create)");
    for (const auto& [type, value] : chosen) {
        SetInMap(folder, follow, type, value);
        SetInMap(folder, followAll, type, value);
    }
    SetInMap(folder, object, "EntityTypes", follow);
    SetInMap(folder, object, "EntityTypesAll", followAll);
    return 0;
}

LONG ExportConfirmDialog(IVantrelFolder* folder, const std::string& object, const ShowLine& show,
                         const AskLine& ask) {
    if (folder == nullptr) {
        show("[client] ExportConfirmDlg " + object + ": no folder to read the export from");
        return -1;
    }
    show("[client] ExportConfirmDlg " + object + ": " + ObjectValue(folder, object, "infoText"));
    show("  " + ObjectValue(folder, object, "exportElementCount") + " elements, " +
         ObjectValue(folder, object, "exportFilesCount") + " files");
    std::error_code error;
    const std::string here =
        platform::com::Utf8ToAnsi(std::filesystem::current_path(error).string());
    std::string directory = ask("[client] Output folder, or cancel", here);
    if (IsCancelAnswer(directory))
        return 1;
    std::string name = ask("[client] Export name, or cancel", "export");
    if (IsCancelAnswer(name))
        return 1;
    const std::string description = ask("[client] Description, or cancel", "");
    if (IsCancelAnswer(description))
        return 1;
    SetInMap(folder, object, "outputDirectory", directory.empty() ? here : directory);
    SetInMap(folder, object, "outputFileName", name.empty() ? "export" : name);
    SetInMap(folder, object, "exportDesc", description);
    return 0;
}

} // namespace client
