// "___EditDocument" and "___xEditDocument": a record's document file opened or made by a command.
#include "functions/builtins/edit_document_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/builtins/builtin_log.h"
#include "functions/builtins/edit_document_args.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "script/subst_line_quote.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_definitions.h"
#include "types/doc_type_support.h"
#include "types/doc_type_text.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace {

constexpr int kLogCode = 3430;
constexpr int kOutOfMemory = 3410;
constexpr int kTraceBits = 45;
// The file dialog's answer: 768 characters and the end.
constexpr int kChosenFileSize = 769;
constexpr int kYes = 0;
constexpr int kNo = 1;
constexpr int kCancelled = -1;

// Runs the built-in "___CheckExtensionFlags" on the context, found once; nothing without it.
void CheckFiles(CPublicFuncVTL& function, CPublicFuncVTL*& checkFunction, VTL_DB_WD* wd) {
    if (checkFunction == nullptr && function.GetList() != nullptr)
        checkFunction = function.GetList()->Find("___CheckExtensionFlags");
    if (checkFunction != nullptr)
        checkFunction->Execute(wd, nullptr, nullptr);
}

std::string Substituted(const CPublicFuncVTL& function, VTL_DB_WD* wd, const std::string& text) {
    const CAutoCharPtr substituted(
        heap_text_failure_as_none(function.Substitute(wd, text.c_str())));
    return substituted.text();
}

// The shell line substituted with each value as data of the line; none when a value could not
// be carried (logged by the substitution) or a call failed.
std::optional<std::string> SubstitutedLine(CPublicFuncVTL& function, VTL_DB_WD* wd,
                                           const std::string& text) {
    const SubstitutionResult substituted =
        function.Substitute(wd, text.c_str(), SubstLineKind::ShellLine);
    if (substituted.failed()) {
        builtins::LogCallLine(kLogCode, function.GetUser(), wd,
                              "%s: the command \"%s\" was not made: nothing runs",
                              function.GetName(), text.c_str());
        return std::nullopt;
    }
    return substituted.textOr(std::nullopt).value_or("");
}

// Whether the record's file fields name a file in its document folder: a name, extension or type
// holding "/", "\" or being "." or ".." would lead the document path out of it, as the delete
// and the export refuse too.
bool PlainDocumentFields(CPublicFuncVTL& function, VTL_DB_WD* wd) {
    for (const char* name : {"FILE_NAME", "FILE_EXT", "FILE_TYPE"}) {
        const int field = wd->getFieldNo(name);
        if (field < 0)
            continue;
        const CAutoCharPtr value(wd->getFieldValueAt(field));
        const std::string text = types::Trimmed(value.text());
        if (text.empty() || types::single_path_component(text))
            continue;
        builtins::LogCallLine(kLogCode, function.GetUser(), wd,
                              "%s: %s \"%s\" is no plain file name: nothing runs",
                              function.GetName(), name, text.c_str());
        return false;
    }
    return true;
}

// Whether document n of the record exists: by the condition when there is one, else unless the
// document type reports its file missing.
bool DocumentExists(CDTY_VTL* dty, VTL_DB_WD* wd, int n,
                    const std::optional<std::string>& condition) {
    if (condition)
        return wd->checkCondition(condition->c_str()) > 0;
    return dty == nullptr || dty->CheckDocExists(wd, dty_getfiletype(wd).c_str(), n) != 1;
}

// The command of a call: the given one substituted, else the first non-empty one of the document
// type's keys ("NEW" before "OPEN" for a missing document, the other way for an existing one),
// substituted; none after a refused document path.
std::optional<std::string> ChooseCommand(CPublicFuncVTL& function, VTL_DB_WD* wd, int n,
                                         bool exists, const std::string& given) {
    if (!PlainDocumentFields(function, wd))
        return std::nullopt;
    if (!empty(given.c_str()))
        return SubstitutedLine(function, wd, given);
    CDTY_VTL* dty = function.GetDty();
    if (dty == nullptr)
        return std::string();
    const std::string fileType = dty_getfiletype(wd);
    const char* const missingOrder[] = {"NEW", "OPEN"};
    const char* const existingOrder[] = {"OPEN", "NEW"};
    std::string line;
    for (const char* key : exists ? existingOrder : missingOrder) {
        line = dty->GetKeyN(fileType.c_str(), key, n);
        if (!empty(line.c_str()))
            break;
    }
    if (empty(line.c_str()))
        return std::string();
    return SubstitutedLine(function, wd, line);
}

// The steps of one "___xEditDocument" call.
class XEditCall {
public:
    XEditCall(CPublicFuncVTL& function, ISession* session, VTL_DB_WD* wd)
        : m_function(function), m_session(session), m_wd(wd),
          m_traced(session != nullptr && (session->GetTestMask() & kTraceBits) == kTraceBits) {}

    void Trace(int step) const {
        if (m_traced)
            builtins::LogCallLine(kLogCode, m_session, m_wd, " - %d", step);
    }

    // The question with Yes and No, titled with the product headline: 0 Yes, 1 No, 2, or -1 when
    // nobody answered.
    int Ask(const std::string& question) const {
        if (m_session == nullptr)
            return kCancelled;
        const LONG answer = m_session->UIAskQuestion(
            m_function.GetText("TxMSG1003 Yes").c_str(), m_function.GetText("TxMSG1004 No").c_str(),
            "", question.c_str(), m_session->GetProductInfo(0).c_str());
        return answer >= 0 && answer <= 2 ? static_cast<int>(answer) : kCancelled;
    }

    // The file choice: true with the chosen file's words ("!" each after No), false when it
    // failed or the file was refused.
    bool ChooseFile(int mode, const std::string& question, const std::string& startPiece,
                    builtins::ChosenFile& chosen) {
        std::string start = startPiece;
        if (start.empty())
            start = Substituted(m_function, m_wd, "$(WSPATH:|+)*.*");
        Trace(8);
        if (m_traced)
            builtins::LogCallLine(kLogCode, m_session, m_wd, " - %d (%s)", 9, start.c_str());
        int answer = kYes;
        bool chose = false;
        char buffer[kChosenFileSize];
        do {
            answer = mode == 2 ? kYes : Ask(question);
            Trace(10);
            if (answer != kYes)
                break;
            std::memset(buffer, 0, sizeof buffer);
            std::strncpy(buffer, start.c_str(), sizeof buffer - 1);
            chose = m_session != nullptr &&
                    m_session->OpenFileDialog(buffer, sizeof buffer,
                                              m_session->GetProductInfo(0).c_str()) == 0;
            Trace(chose ? 11 : 12);
        } while (!chose && mode != 2);
        if (answer == kNo) {
            Trace(13);
            chosen = {"!", "!", "!"};
            return true;
        }
        if (answer == kCancelled || !chose) {
            Trace(14);
            return false;
        }
        chosen = builtins::SplitChosenFile(buffer);
        Trace(16);
        return true;
    }

    // The command with the chosen file's words appended as data of the shell line; none when a
    // word cannot be carried (logged, trace 15).
    std::optional<std::string> CommandWithFile(const std::string& command,
                                               const builtins::ChosenFile& chosen) const {
        SubstLineQuoting quoting(SubstLineKind::ShellLine);
        quoting.Configured(command);
        std::string line = command;
        for (const std::string* word : {&chosen.directory, &chosen.name, &chosen.extension}) {
            std::string reason;
            const std::optional<std::string> data = quoting.Value(*word, &reason);
            if (!data) {
                builtins::LogCallLine(kLogCode, m_session, m_wd,
                                      "___xEditDocument: the chosen file's part \"%s\" %s: "
                                      "nothing runs",
                                      word->c_str(), reason.c_str());
                Trace(15);
                return std::nullopt;
            }
            // An empty word stays a word of its own.
            line += ' ';
            line += data->empty() ? std::string("\"\"") : *data;
        }
        return line;
    }

private:
    CPublicFuncVTL& m_function;
    ISession* m_session;
    VTL_DB_WD* m_wd;
    const bool m_traced;
};

} // namespace

int CEditDocument_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return -1;
    try {
        CheckFiles(*this, m_checkExtensionFlags, wd);
        if (wd->hasElementRights("w") == 0)
            return -1;
        const builtins::EditDocumentArgs args = builtins::ParseEditDocumentArgs(argument);
        const bool exists = DocumentExists(GetDty(), wd, args.number, args.condition);
        const std::optional<std::string> command =
            ChooseCommand(*this, wd, args.number, exists, args.command);
        if (!command)
            return -1;
        int result = 0;
        if (!empty(command->c_str()))
            result = CallPublic(wd, "___ShellnoSubst", command->c_str(), nullptr);
        CheckFiles(*this, m_checkExtensionFlags, wd);
        return result;
    } catch (const std::bad_alloc&) {
        errplog(kOutOfMemory, "Out of Memory");
        return -1;
    }
}

int CXEditDocument_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return -1;
    ISession* session = GetUser();
    XEditCall call(*this, session, wd);
    call.Trace(1);
    const builtins::XEditDocumentArgs args = builtins::ParseXEditDocumentArgs(argument);
    if (!builtins::IsXEditMode(args.mode)) {
        builtins::LogCallLine(kLogCode, session, wd, "___xEditDocument: 1. Arg invalid %d",
                              args.mode);
        return -1;
    }
    call.Trace(2);
    const std::string question = Substituted(*this, wd, args.question);
    const std::string startPath = Substituted(*this, wd, args.startPath);
    const builtins::DocumentPiece piece =
        builtins::ParseDocumentPiece(Substituted(*this, wd, args.documentPiece));
    call.Trace(3);
    const bool exists = DocumentExists(GetDty(), wd, piece.number, piece.condition);
    call.Trace(exists ? 4 : 5);
    if (args.mode == 2 && exists) {
        const int answer = call.Ask(question);
        call.Trace(6);
        if (answer == kNo || answer == kCancelled)
            return -1;
    }
    builtins::ChosenFile chosen = {"!", "!", "!"};
    const bool selects = args.mode != 0 || !exists;
    if (selects) {
        call.Trace(7);
        if (!call.ChooseFile(args.mode, question, startPath, chosen))
            return -1;
    }
    const std::optional<std::string> command =
        ChooseCommand(*this, wd, piece.number, exists, args.command);
    call.Trace(17);
    if (!command)
        return -1;
    if (empty(command->c_str())) {
        call.Trace(44);
        return selects ? 0 : -1;
    }
    const std::optional<std::string> line = call.CommandWithFile(*command, chosen);
    if (!line)
        return -1;
    call.Trace(18);
    const int result = CallPublic(wd, "___ShellnoSubst", line->c_str(), nullptr);
    call.Trace(19);
    CheckFiles(*this, m_checkExtensionFlags, wd);
    call.Trace(20);
    return result;
}
