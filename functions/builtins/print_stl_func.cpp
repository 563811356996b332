// "___PrintStl": a part's children, structure list or summed list printed through "___Print".
#include "functions/builtins/print_stl_func.h"

#include "base/auto_char_ptr.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/named_record_buffer.h"
#include "functions/builtins/builtin_log.h"
#include "functions/builtins/print_stl_args.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <string>

namespace {

constexpr int kArgumentError = 3320;
constexpr int kProcedureError = 3321;
// Results that "___PrintStl" sets itself; others are passed on from the argument parser, the named
// record buffers, the folder and selection calls or "___Print".
constexpr int kNoNamedRecord = -2;
constexpr int kNoPartList = 30;
constexpr int kNotConfirmed = 4;
// The answer of the level prompt: 59 characters and the end.
constexpr int kLevelAnswerSize = 60;

const char* ProcedureOf(int mode) {
    return mode == 1 ? "qel_part_structstl" : "qel_part_sumstl";
}

// One print: what it made, undone when it goes (the rows of the temporary id deleted, the part
// taken out of the named record and the named record deleted).
class StlPrint {
public:
    // Keeps references and pointers to the caller's objects, so it must not outlive the call.
    // Nothing is created yet, and a print that stops early undoes only what it had made.
    StlPrint(CPublicFuncVTL& function, ISession& session, VTL_DB_WD* wd, const char* text)
        : m_function(function), m_session(session), m_wd(wd), m_text(text), m_context(*wd) {}
    // A second copy would delete the same rows and the same named record again.
    StlPrint(const StlPrint&) = delete;
    StlPrint& operator=(const StlPrint&) = delete;
    ~StlPrint() {
        // This object's own selection and folder are let go before the rows they were reading are
        // deleted.
        m_selection.Release();
        m_folder.Release();
        // Set only once the server procedure has answered with an id, so printing the children
        // deletes nothing.
        if (!m_tempId.empty()) {
            const std::string statement = "DELETE FROM STL_TMP WHERE TEMP_ID='" + m_tempId + "'";
            m_function.CallPublic(m_wd, "___YrqCmd", statement.c_str(), m_text);
        }
        if (NamedRecordBuffer* named = m_function.GetNamedRecordBuffers();
            named != nullptr && !m_name.empty()) {
            named->Pop(m_name.c_str());
            named->Destroy(m_name.c_str());
        }
    }

    // Mode 0: the rows of the part's child links.
    int Children(const builtins::PrintStlArgs& args) {
        // The key comes from the context's record through the substitution; without a condition
        // nothing is opened, since the selection would not be limited to this part.
        const CAutoCharPtr condition(
            heap_text_failure_as_none(m_function.Substitute(m_wd, "X_PARENT_QELKEY=@(QELKEY)")));
        if (empty(condition.get()))
            return -1;
        return Print(args, "VIEW_XREF_CHILD_PART", condition.get());
    }

    // Modes 1 and 2: the rows that the server procedure stores for the part.
    int List(const builtins::PrintStlArgs& args, int level) {
        const char* procedure = ProcedureOf(args.mode);
        // A missing field or value leaves the key empty. The procedure is then not called, and the
        // print ends below with log 3321 and the result 30.
        const int keyField = m_wd->getFieldNo("QELKEY");
        char* key = keyField >= 0 ? m_wd->getFieldValueAt(keyField) : nullptr;
        const std::string paddedKey = key != nullptr ? key : "";
        str_free(&key);
        if (!empty(paddedKey.c_str())) {
            // The key goes in as the field gives it: key 0012 and level 3 in mode 1 make
            // "#(YRQSFKT:qel_part_structstl(,0012, 3))".
            const std::string call = "#(YRQSFKT:" + std::string(procedure) + "(," + paddedKey +
                                     ", " + std::to_string(level) + "))";
            const CAutoCharPtr answer(
                heap_text_failure_as_none(m_function.Substitute(m_wd, call.c_str())));
            if (!empty(answer.get())) {
                // The answer is the id under which the rows are stored. It is trimmed because it
                // is put between quotes, both in the selection's condition and in the later
                // DELETE.
                m_tempId = answer.get();
                trim(m_tempId.data(), m_tempId.c_str());
                m_tempId.resize(std::char_traits<char>::length(m_tempId.c_str()));
            }
        }
        if (m_tempId.empty()) {
            builtins::LogCallLine(kProcedureError, &m_session, m_wd,
                                  "___PrintStl, error in Serverside Procedure %s", procedure);
            return kNoPartList;
        }
        return Print(args, "VIEW_STL_TMP_PART", "TEMP_ID='" + m_tempId + "'");
    }

private:
    // The named record holding the part, the selection of the folder's rows and the call of
    // "___Print".
    int Print(const builtins::PrintStlArgs& args, const char* folderName,
              const std::string& condition) {
        NamedRecordBuffer* named = m_function.GetNamedRecordBuffers();
        const char* name = named != nullptr ? named->CreateUnique(m_wd->getIFolder()) : nullptr;
        if (empty(name))
            return kNoNamedRecord;
        // Stored before anything else can fail, so the destructor removes the named record on
        // every return below.
        m_name = name;
        // Appended last because later words win in "___Print": "all" clears a "mark" in the rest,
        // and this "fixed" replaces an earlier one. "preview list Bom" with the name R1 becomes
        // "preview list Bom all fixed=R1".
        const std::string printArgument = args.rest + " all fixed=" + m_name;
        // The part itself goes into the named record; the rows to print come from the selection.
        if (const int pushed = named->Push(m_name.c_str(), m_wd->getIRecordBuffer()); pushed != 0)
            return pushed;
        if (const HRESULT opened = m_session.GetFolder(Bstr(folderName), &m_folder); opened != S_OK)
            return static_cast<int>(opened);
        if (m_folder == nullptr || FAILED(m_folder->CreateSelection(&m_selection)) ||
            m_selection == nullptr)
            return 0;
        // Criteria, cache and sort order are all settled before DoUpdate reads. In modes 1 and 2
        // the procedure has stored the rows only just before.
        m_selection->ClearCriteria();
        m_selection->And(Bstr(condition.c_str()));
        m_folder->InvalidateCacheAtRecId(nullptr, -1);
        m_selection->SetSortFields(Bstr(SortField(args).c_str()), Bstr("ASC"));
        // A selection whose read failed is not printed in part.
        if (const HRESULT read = m_selection->DoUpdate(); FAILED(read))
            return static_cast<int>(read);

        LONG count = 0;
        if (const HRESULT counted = m_selection->get_Count(&count); FAILED(counted))
            return static_cast<int>(counted);
        // An empty selection is printed without a record; a record that cannot be read is not.
        CComPtr<IRecordBuffer> first;
        if (count > 0)
            if (const HRESULT got = m_selection->GetRecordAt(0, &first); FAILED(got))
                return static_cast<int>(got);
        // With a view left in the context, "___Print" would replace this selection by the records
        // that view shows.
        m_context.setIView(nullptr);
        // "___Print" substitutes its argument against this first row, and only then puts the part
        // in its place as the fixed record.
        m_context.setIRecordBuffer(first);
        m_context.setIFolder(m_folder);
        m_context.setISelection(m_selection);
        // The rows and the named record must last through this call; they go when the object does,
        // after the result is known.
        return m_function.CallPublic(&m_context, "___Print", printArgument.c_str(), m_text);
    }

    // The sort of the rows: SORTNR for the lists; the order field when the folder has it, else
    // X_POSITION, for the children.
    std::string SortField(const builtins::PrintStlArgs& args) {
        if (args.mode != 0)
            return "SORTNR";
        if (args.orderField.empty())
            return "X_POSITION";
        // Stays -1 unless the folder supplies a number, so a failed lookup counts as an unknown
        // field. Field 0 is a valid one.
        LONG field = -1;
        m_folder->GetFieldNo(Bstr(args.orderField.c_str()), &field);
        if (field >= 0)
            return args.orderField;
        builtins::LogCallLine(kArgumentError, &m_session, m_wd,
                              "___PrintStl \"-order:%s\" ...: unknown Fieldname \"%s\" ignored.",
                              args.orderField.c_str(), args.orderField.c_str());
        return "X_POSITION";
    }

    // The temporary lives to the end of the full expression, long enough for the call it is passed
    // to.
    static CComBSTR Bstr(const char* text) { return CComBSTR(std::string_view(text)); }

    CPublicFuncVTL& m_function;
    ISession& m_session;
    // The caller's context, used for substitutions, logging and the DELETE; the exchanged record,
    // folder and selection go into m_context instead.
    VTL_DB_WD* m_wd;
    const char* m_text;
    VTL_DB_WD m_context;
    std::string m_tempId;
    std::string m_name;
    CComPtr<IVantrelFolder> m_folder;
    CComPtr<IVantrelSelection> m_selection;
};

} // namespace

int CPrintSTL_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr || empty(argument))
        return -1;
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
    // A text that substitutes to nothing comes back with the result -1 and is returned below.
    const builtins::PrintStlArgs args = builtins::ParsePrintStlArgs(substituted.get());
    if (args.result == 3)
        builtins::LogCallLine(kArgumentError, session, wd,
                              "___PriStl, Argument invalid! Missing keyword __SUMSTL__ or "
                              "__STRUSTL__ but recursionlevel definied !");
    if (args.result != 0)
        return args.result;
    int level = 0;
    if (args.mode != 0) {
        level = builtins::StlLevel(args.levelWord);
        // A negative level asks the user: "__SUMSTL__ -1 preview Bom" prompts, and the answer "3"
        // gives level 3. An answer without a leading number gives 0.
        if (level < 0) {
            char answer[kLevelAnswerSize] = {};
            if (session->StringPromptToBuffer(GetText("QELS410").c_str(), answer,
                                              kLevelAnswerSize) != 1)
                return kNotConfirmed;
            level = builtins::StlLevel(answer);
        }
    }
    // Made only after the prompt, so an unconfirmed level returns 4 with nothing to undo.
    StlPrint print(*this, *session, wd, text);
    return args.mode == 0 ? print.Children(args) : print.List(args, level);
}
