#include "functions/builtins/vtl_utility_editor.h"

#include "base/error_log.h"
#include "base/file_access.h"
#include "base/heap_text.h"
#include "interfaces/session.h"
#include "script/subst_line_quote.h"

#include <optional>

namespace builtins {

namespace {

constexpr const char* kDefaultEditor = "xdg-open";
constexpr const char* kDefaultFile = "syspar.h0";

std::string Substituted(ISession& session, VTL_DB_WD* context, const std::string& text) {
    if (text.empty())
        return text;
    char* substituted =
        heap_text_failure_as_none(session.SubstituteFunctions(context, text.c_str()));
    std::string result = substituted != nullptr ? substituted : text;
    str_free(&substituted);
    return result;
}

} // namespace

int OpenInEditor(ISession& session, VTL_DB_WD* context, const std::string& fileName) {
    std::string name = Substituted(session, context, fileName);
    if (name.empty() && f_access(kDefaultFile, 0) == 0)
        name = kDefaultFile;
    std::string line = session.GetEnvString("VANTREL_EDITOR");
    if (line.find_first_not_of(" \t") == std::string::npos)
        line = kDefaultEditor;
    if (!name.empty()) {
        // The file name is one word of the editor's shell line.
        SubstLineQuoting quoting(SubstLineKind::ShellLine);
        quoting.Configured(line);
        std::string reason;
        const std::optional<std::string> word = quoting.Value(name, &reason);
        if (!word) {
            errplog(5154, "___VtlUtility: editor not started for the file name \"%s\": it %s",
                    name.c_str(), reason.c_str());
            return -1;
        }
        line += " " + *word;
    }
    return session.CallInternalFunction(context, "___ShellnoSubst", line.c_str(), nullptr);
}

} // namespace builtins
