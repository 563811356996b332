// "___RecordBuffer": the script actions on the session's named record buffers, and the
// "#(recordbuffer ...)" substitution.
#include "functions/builtins/record_buffer_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/named_record_buffer.h"
#include "functions/builtins/record_buffer_args.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object_handles.h"
#include "script/vtl_db_wd.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using builtins::RecordBufferAction;
using builtins::RecordBufferSpecial;

namespace {

constexpr int kNoAction = -1;
// "__GUIViewParent__" found no focused record of a parent view.
constexpr int kNoParentRecord = 200;

// The words of the argument line, read one at a time; a word of more than one character is
// substituted in the call's context before it is used.
class Words {
public:
    Words(const CPublicFuncVTL& function, VTL_DB_WD* context, const char* line)
        : m_function(function), m_context(context), m_line(line, line + std::strlen(line) + 1),
          m_cursor(m_line.data()) {}

    // The next word; none when the line is used up, and from a word whose substitution failed
    // on (Failed).
    std::optional<std::string> Next() {
        if (m_failed)
            return std::nullopt;
        const char* word = getnextarg(&m_cursor);
        if (word == nullptr)
            return std::nullopt;
        if (std::strlen(word) <= 1)
            return std::string(word);
        const SubstitutionResult substituted = m_function.Substitute(m_context, word);
        if (substituted.failed()) {
            m_failed = true;
            return std::nullopt;
        }
        return substituted.textOr(std::nullopt).value_or("");
    }
    // Whether a word's value could not be read (logged by the call that failed): the action
    // must not run with the words it has.
    bool Failed() const { return m_failed; }
    // The rest of the line after the words read, unchanged; null when nothing is left.
    const char* Rest() const { return m_cursor; }

private:
    const CPublicFuncVTL& m_function;
    VTL_DB_WD* m_context;
    bool m_failed = false;
    std::vector<char> m_line;
    char* m_cursor;
};

// A folder word of "ExportFiles" and "ImportFiles": a reference such as a procedure's
// "$(arg:V2)" gives the folder in the quotes that kept it one word of the argument; the folder
// is what lies between them.
std::string PathWord(const std::optional<std::string>& word) {
    if (!word)
        return "";
    std::vector<char> text(word->begin(), word->end());
    text.push_back('\0');
    return unquote(text.data());
}

// The entry under a generated name that holds a special name's record for one call: popped and
// deleted when the call ends.
class TemporaryEntry {
public:
    explicit TemporaryEntry(NamedRecordBuffer& named) : m_named(named) {}
    ~TemporaryEntry() {
        if (m_name.empty())
            return;
        m_named.Pop(m_name.c_str());
        m_named.Destroy(m_name.c_str());
    }
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;

    const std::string& Name() const { return m_name; }

    // The context's record: the action's result when none can run, else none.
    std::optional<int> HoldCurrent(VTL_DB_WD& context, const char* module) {
        if (!Make(context.getIFolder()))
            return kNoAction;
        IRecordBuffer* record = context.getIRecordBuffer();
        if (record == nullptr) {
            errplog(3651, "%s:___RecordBuffer(... __CURRENT__ ): no current Record! ", module);
            return kNoAction;
        }
        m_named.Push(m_name.c_str(), record);
        return std::nullopt;
    }

    // The first focused record of the parent of the context's view, held with the parent view so
    // that a call runs in it.
    std::optional<int> HoldViewParent(VTL_DB_WD& context) {
        IViewBase* view = context.getIView();
        CComPtr<IViewBase> parent;
        CComPtr<IVantrelSelection> focus;
        LONG count = 0;
        CComPtr<IRecordBuffer> record;
        CComPtr<IVantrelFolder> folder;
        if (view == nullptr || FAILED(view->get_Parent(&parent)) || parent == nullptr ||
            FAILED(parent->get_Focus(parent, &focus)) || focus == nullptr ||
            FAILED(focus->get_Count(&count)) || count < 1 ||
            FAILED(focus->GetRecordAt(0, &record)) || record == nullptr ||
            FAILED(record->get_Folder(&folder)) || folder == nullptr)
            return kNoParentRecord;
        if (!Make(folder))
            return kNoAction;
        m_named.Push(m_name.c_str(), record);
        m_named.SetView(m_name.c_str(), parent);
        return std::nullopt;
    }

private:
    bool Make(IVantrelFolder* folder) {
        const char* name = m_named.CreateUnique(folder);
        if (name == nullptr) {
            errplog(3651, "Out of Memory");
            return false;
        }
        m_name = name;
        return true;
    }

    NamedRecordBuffer& m_named;
    std::string m_name;
};

// The text of the client's handle of the view ("%lX"), or empty when the client registered the
// view under no handle: a record never carries a view's address.
std::string ViewHandleText(IViewBase* view) {
    const LONG handle = platform::com::FindObjectHandle(view, kViewHandleKind);
    if (handle == 0)
        return "";
    char text[24];
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(handle));
    return text;
}

// A word of the line whose value could not be read: nothing is done.
int ReadFailed(const char* module, const char* argument) {
    errplog(3650, "%s:___RecordBuffer(): a value of \"%s\" could not be read, nothing done", module,
            argument);
    return kNoAction;
}

} // namespace

int CRecordBuffer_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const char* module = wd != nullptr && wd->getModuleName() != nullptr ? wd->getModuleName() : "";
    if (empty(argument)) {
        errplog(3650, "%s:___RecordBuffer(): No Argument ", module);
        return kNoAction;
    }
    Words words(*this, wd, skipspace(argument));
    const std::optional<std::string> actionWord = words.Next();
    if (!actionWord) {
        errplog(3650, "%s:___RecordBuffer(): No Action \"%s\" ", module, argument);
        return kNoAction;
    }
    const std::optional<std::string> name = words.Next();
    if (words.Failed())
        return ReadFailed(module, argument);
    if (!name) {
        errplog(3650, "%s:___RecordBuffer(): No RecordBufferName \"%s\" ", module, argument);
        return kNoAction;
    }
    const RecordBufferAction action = builtins::FindRecordBufferAction(actionWord->c_str());
    NamedRecordBuffer* named = GetNamedRecordBuffers();
    if (named == nullptr)
        return kNoAction;

    const RecordBufferSpecial special = wd != nullptr
                                            ? builtins::SpecialRecordBufferName(name->c_str())
                                            : RecordBufferSpecial::None;
    TemporaryEntry temporary(*named);
    std::optional<int> refused;
    if (special == RecordBufferSpecial::Current)
        refused = temporary.HoldCurrent(*wd, module);
    else if (special == RecordBufferSpecial::GuiViewParent)
        refused = temporary.HoldViewParent(*wd);
    if (action == RecordBufferAction::Unknown) {
        errplog(3657, "%s:___RecordBuffer(): unknown Action \"%10.10s...\"", module, argument);
        return refused.value_or(kNoAction);
    }
    if (refused)
        return *refused;
    const bool isSpecial = special != RecordBufferSpecial::None;
    const char* target = isSpecial ? temporary.Name().c_str() : name->c_str();

    switch (action) {
    case RecordBufferAction::Crea:
        if (isSpecial)
            return kNoAction;
        return named->RecordBuffer_Create(wd != nullptr ? wd->getIFolder() : nullptr, target);
    case RecordBufferAction::Destroy:
        return isSpecial ? kNoAction : named->Destroy(target);
    case RecordBufferAction::Call: {
        const std::optional<std::string> function = words.Next();
        if (words.Failed())
            return ReadFailed(module, argument);
        if (!function) {
            errplog(3656, "%s:___RecordBuffer(): No Public Functionname \"%s\" ", module, argument);
            return kNoAction;
        }
        return named->Call(target, wd, function->c_str(), words.Rest(), text);
    }
    case RecordBufferAction::Set: {
        // A word in error is passed over; the others are still assigned.
        int result = kNoAction;
        while (const std::optional<std::string> word = words.Next()) {
            const std::optional<builtins::FieldAssignment> assignment =
                builtins::ReadFieldAssignment(word->c_str());
            if (!assignment) {
                errplog(3657,
                        "%s:___RecordBuffer(%s): illegal syntax, missing '=' after fieldname "
                        "\"%s\" ",
                        module, argument, word->c_str());
                continue;
            }
            result = named->Set(target, assignment->field.c_str(), assignment->value.c_str());
        }
        return words.Failed() ? ReadFailed(module, argument) : result;
    }
    case RecordBufferAction::Load:
    case RecordBufferAction::Merge:
    case RecordBufferAction::Duplicate:
        if (wd == nullptr) {
            errplog(3657, "___RecordBuffer(%s): no currrent Context", argument);
            return kNoAction;
        }
        if (action == RecordBufferAction::Load)
            return named->Load(target, wd->getIRecordBuffer());
        if (action == RecordBufferAction::Merge)
            return named->Merge(target, wd->getIRecordBuffer());
        return isSpecial ? kNoAction : named->Duplicate(target, wd->getIRecordBuffer());
    case RecordBufferAction::Init:
        return named->Init(target);
    case RecordBufferAction::Insert:
        return named->Insert(target);
    case RecordBufferAction::Update:
        return named->Update(target);
    case RecordBufferAction::Edit:
    case RecordBufferAction::ModalEdit: {
        const std::string configuration = words.Next().value_or("");
        if (words.Failed())
            return ReadFailed(module, argument);
        if (wd != nullptr && wd->getIView() != nullptr) {
            const std::string view = ViewHandleText(wd->getIView());
            if (!view.empty())
                named->Set(target, "Symbol:ActiveViewPtr", view.c_str());
        }
        return named->Edit(target, configuration.c_str(), action == RecordBufferAction::ModalEdit);
    }
    case RecordBufferAction::KeyGen: {
        const std::optional<std::string> type = words.Next();
        if (words.Failed())
            return ReadFailed(module, argument);
        if (!type) {
            errplog(3657, "___RecordBuffer(%s)#: Type not specified", argument);
            return kNoAction;
        }
        return named->KeyGen(target, type->c_str());
    }
    case RecordBufferAction::WriteXmlBase:
    case RecordBufferAction::WriteXml: {
        IExportXmlDoc::ExtraFields extra;
        while (const std::optional<std::string> word = words.Next())
            builtins::AddExtraPair(extra, word->c_str());
        if (words.Failed())
            return ReadFailed(module, argument);
        return action == RecordBufferAction::WriteXml ? named->WriteXml(target, extra)
                                                      : named->WriteXmlBase(target, extra);
    }
    case RecordBufferAction::ExportFiles: {
        const std::string destination = PathWord(words.Next());
        if (words.Failed())
            return ReadFailed(module, argument);
        if (destination.empty())
            errplog(3657, "___RecordBuffer(%s): DestinationPath is empty!", argument);
        return named->ExportFiles(target, destination.c_str());
    }
    case RecordBufferAction::ImportFiles: {
        const std::string source = PathWord(words.Next());
        const std::string docType = words.Next().value_or("");
        const std::string fileName = words.Next().value_or("");
        if (words.Failed())
            return ReadFailed(module, argument);
        if (source.empty())
            errplog(3657, "___RecordBuffer(%s): SourcePath is empty!", argument);
        return named->ImportFiles(target, source.c_str(), docType.c_str(), fileName.c_str());
    }
    case RecordBufferAction::Unknown:
        break;
    }
    return kNoAction;
}

char* CRecordBuffer_PubFunc::ExecuteStr(VTL_DB_WD* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return nullptr;
    const std::optional<builtins::RecordBufferCall> call = builtins::ReadRecordBufferCall(text);
    if (!call)
        return nullptr;
    if (consumed != nullptr)
        *consumed = static_cast<int>(call->length);
    ISession* session = GetUser();
    std::string name = call->name;
    if (session != nullptr) {
        const SubstitutionResult substituted = session->SubstituteFunctions(wd, name.c_str());
        // A name that could not be read (counted as the text's failure already) is never taken
        // for another buffer's.
        if (substituted.failed())
            return nullptr;
        name = substituted.textOr(std::nullopt).value_or("");
    }
    IRecordBuffer* record = nullptr;
    if (builtins::SpecialRecordBufferName(name.c_str()) == RecordBufferSpecial::Current) {
        record = wd->getIRecordBuffer();
    } else if (NamedRecordBuffer* named = GetNamedRecordBuffers()) {
        if (NamedRecordBufferEntry* entry = named->Find(name.c_str()))
            record = entry->GetCurrent();
    }
    if (record == nullptr) {
        errplog(3661, "#%s : unknown named Recordbuffer:%s",
                std::string(text, call->length).c_str(), name.c_str());
        return nullptr;
    }
    CComBSTR result;
    if (FAILED(record->Substitute(CComBSTR(std::string_view(call->text)), &result)))
        return nullptr;
    return str_dup(result.ToAnsi().c_str());
}
