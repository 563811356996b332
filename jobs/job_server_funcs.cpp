// The job server's built-in functions: job creation, the start and stop, and the dialog.
#include "jobs/job_server_funcs.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/date_text.h"
#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "base/product_identity.h"
#include "base/trimmed_text.h"
#include "dataobjects/named_record_buffer.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/job_create_args.h"
#include "jobs/job_record_text.h"
#include "jobs/job_types.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/current_error.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Implements three script functions: creating a job from a job type for the context's element,
// starting or stopping the job server from a list of keys, and opening its dialog. Creation runs
// in steps that share one Call: the arguments are parsed, a type is found by name or
// automatically, else picked from a list, then duplicated, filled, handed to hooks and inserted. A
// step answers 0 to go on; another number ends the call. The last second used for an ident is
// shared by the process, while the counter and the last picked type stay with the function object.
constexpr int kNoContext = -2;
constexpr int kNoMemory = -1;
constexpr int kNoJobType = 10;
constexpr int kInvalidArgument = 11;
constexpr int kCancelled = 12;
constexpr int kListInvalid = 13;
constexpr int kNoAutomaticChoice = 14;
constexpr int kNoHook = -99;
constexpr int kInsertAttempts = 100;
constexpr int kNotJobServer = -10;

// The last second for which an ident was made, shared by every session of the process.
std::atomic<std::int64_t> g_lastSecond{0};

// Whether a refused job insert clashed with a unique value: the system's numbers of a taken key
// on either server (the only unique value of a new job is its ident).
bool IdentTaken(HRESULT refusal) {
    constexpr HRESULT kUniqueIndex = 103;
    constexpr HRESULT kUniqueKey = 104;
    return refusal == kUniqueIndex || refusal == kUniqueKey;
}

CComVariant V(const std::string& text) {
    return CComVariant(std::string_view(text));
}

// Numbers without a text here, such as kCancelled or a hook's own result, give "", which
// ShowMessage takes as nothing to show; a cancelled choice therefore ends quietly.
const char* MessageOf(int result) {
    switch (result) {
    case kNoMemory:
        return "JOBS801 fatal Error: ___JobCreate() out of memory.";
    case kNoJobType:
        return "JOBS802 ___JobCreate() No valid JobType found.";
    case kInvalidArgument:
        return "JOBS803 ___JobCreate() Invalid Argument.";
    case kListInvalid:
        return "JOBS804 ___JobCreate() List of JobTypes invalid or 0 size.";
    case kNoAutomaticChoice:
        return "JOBS805 ___JobCreate() No automatic selection of JobType.";
    default:
        return "";
    }
}

// The text substituted in the record's context ("" when that fails).
std::string InRecordContext(IRecordBuffer* record, const std::string& text) {
    std::string result;
    if (FAILED(jobs::SubstituteText(record, text, result)))
        return "";
    return result;
}

// Gives the job in the context its description: the types' "JobExecShortDesc", else
// "@(IDENT) - @(SHORT_DESC:t)", substituted in the job's context while its SHORT_DESC is still the
// job type's; else its ident; else one blank. Returns the description as the job holds it.
std::string Describe(VTL_DB_WD& jobContext, CObjectModel* model) {
    IRecordBuffer* job = jobContext.getIRecordBuffer();
    std::string format;
    if (model == nullptr || !model->GetProperty(&jobContext, "JobExecShortDesc", format) ||
        format.empty())
        format = "@(IDENT) - @(SHORT_DESC:t)";
    std::string description = InRecordContext(job, format);
    if (description.empty())
        description = InRecordContext(job, "@(IDENT:t)");
    if (description.empty())
        description = " ";
    job->SetValue(V("SHORT_DESC"), V(description));
    // Read back from the record, not returned as built: CreateJob later compares this text with
    // the field to see whether anything else changed it, and the record may hold it in another
    // form.
    return jobs::FieldText(job, "SHORT_DESC").value_or("");
}

} // namespace

// The state of one Execute, kept on its stack and passed from step to step, so nothing of it is
// left for the next call. A null jobType after ChooseJobType answered 0 means that no type could
// be settled without asking.
struct CJobCreate_PubFunc::Call {
    VTL_DB_WD* context = nullptr;
    ISession* session = nullptr;
    jobs::JobCreateArgs args;
    std::string question;
    CComPtr<IRecordBuffer> jobType;
    CComPtr<IVantrelSelection> applicable;
    LONG count = -1;
    // The database's reason when it refused the job's row; empty otherwise.
    std::string writeRefusal;
};

// The counter starts at 0 to 69, taken from the thread's hash, so that sessions on different
// threads are likely to number their idents from different points within the same second.
CJobCreate_PubFunc::CJobCreate_PubFunc(CPublicFuncList* owner, const char* name, int flags)
    : CPublicFuncVTL(owner, name, flags),
      m_counter(static_cast<int>(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 70)) {}

// Joins the second, a two-digit counter and at most three characters of the postfix: second
// 1700000000, counter 42 and postfix "ABCD" give "170000000042ABC". Uniqueness is not guaranteed
// here; the insert finds a clash and CreateJob asks for another ident.
std::string CJobCreate_PubFunc::NextIdent() {
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // The exchange stands first so that it runs on each call and records the second. In a new
    // second a counter of 70 or more starts over, 75 giving 01, while a lower one runs on, 30
    // giving 31, which keeps the threads' different starting points apart.
    if (g_lastSecond.exchange(now) != now && m_counter >= 70)
        m_counter = 0;
    m_counter = (m_counter + 1) % 100;
    ISession* session = GetUser();
    std::string postfix;
    if (session != nullptr) {
        postfix = session->GetEnvString("JobIdentPostfix");
        if (postfix.empty())
            postfix = session->GetEnvString("LOCATION");
    }
    char ident[64];
    std::snprintf(ident, sizeof ident, "%lld%02d%.3s", static_cast<long long>(now), m_counter,
                  postfix.c_str());
    std::string result = ident;
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

void CJobCreate_PubFunc::ShowMessage(const Call& call, int result) {
    const char* message = MessageOf(result);
    if (call.args.silent || *message == '\0')
        return;
    call.session->ErrorMessageF("%s", call.session->GetUtexText(message).c_str());
}

int CJobCreate_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    Call call;
    call.context = as_vtl_db_wd(context);
    call.session = GetUser();
    if (call.context == nullptr || call.session == nullptr) {
        CallPublic(context, "___Break_Enum", "", "");
        return kNoContext;
    }
    call.context->rereadRecord();
    const CAutoCharPtr substituted(heap_text_failure_as_none(
        Substitute(call.context, argument != nullptr && *argument != '\0' ? argument : " ")));
    call.args = jobs::ParseJobCreateArgs(substituted.get());
    // Emptied before any step can fail, so that a script does not take the ident of an earlier
    // call for the result of a failed or cancelled one.
    if (!call.args.selectedVariable.empty())
        call.session->GetEnvironment().put((call.args.selectedVariable + "=").c_str());
    if (text != nullptr && *text != '\0') {
        const CAutoCharPtr question(heap_text_failure_as_none(Substitute(call.context, text)));
        call.question = question.get() != nullptr ? question.get() : "";
    }
    int result = 0;
    // The context's record is the element the job is made for; its key, ident and description are
    // copied into the job later.
    if (call.context->getIRecordBuffer() == nullptr)
        result = kInvalidArgument;
    if (result == 0)
        result = ChooseJobType(call);
    // ChooseJobType answering 0 without a type is no error: the choice goes to the user, or ends
    // with kNoAutomaticChoice when silent.
    if (result == 0 && call.jobType == nullptr)
        result = AskForJobType(call);
    if (result != 0) {
        ShowMessage(call, result);
        return result;
    }
    if (call.jobType == nullptr) {
        ShowMessage(call, kNoJobType);
        return kNoJobType;
    }
    // With -seleonly no job is written; the chosen type's ident is still handed back below.
    if (!call.args.selectOnly) {
        result = CreateJob(call);
        if (result != 0 && !call.writeRefusal.empty()) {
            // The database's reason, whatever number the refused write answered.
            if (!call.args.silent)
                call.session->ErrorMessageF("___JobCreate(): the job cannot be written: %s",
                                            call.writeRefusal.c_str());
            return result;
        }
        if (result != 0) {
            ShowMessage(call, result);
            return result;
        }
    }
    if (!call.args.selectedVariable.empty()) {
        // This is the ident of the job type, with or without a job created; the new job's own
        // ident stays inside CreateJob.
        const std::optional<std::string> ident = jobs::FieldText(call.jobType, "IDENT");
        call.session->GetEnvironment().put(
            (call.args.selectedVariable + "=" + base::TrimmedText(ident.value_or(""))).c_str());
    }
    return 0;
}

int CJobCreate_PubFunc::ChooseJobType(Call& call) {
    // A name that finds no type is not an error: the search goes on with the types that fit the
    // element, as if no name had been given.
    if (!call.args.jobTypeName.empty()) {
        call.jobType = GetJobTypes().FindByName(call.context, call.session, call.args.jobTypeName);
        if (call.jobType != nullptr)
            return 0;
    }
    call.applicable = GetJobTypes().GetApplicable(call.context, call.session);
    if (call.applicable == nullptr)
        return kNoJobType;
    if (FAILED(call.applicable->get_Count(&call.count)))
        return kListInvalid;
    // Only a single applicable type is taken automatically. With two, -auto leaves jobType null
    // and still answers 0, so AskForJobType decides.
    if (call.args.autoChoice && call.count == 1 &&
        (FAILED(call.applicable->GetRecordAt(0, &call.jobType)) || call.jobType == nullptr))
        return kListInvalid;
    return 0;
}

int CJobCreate_PubFunc::AskForJobType(Call& call) {
    if (call.args.silent)
        return kNoAutomaticChoice;
    if (call.applicable == nullptr)
        call.applicable = GetJobTypes().GetApplicable(call.context, call.session);
    if (call.applicable == nullptr)
        return kNoJobType;
    if (FAILED(call.applicable->get_Count(&call.count)) || call.count < 1)
        return kListInvalid;
    CObjectModel* model = call.session->GetObjectModel();
    std::vector<std::string> entries;
    // The list holds only the job types that fit the element: the one chosen before is
    // preselected where it is among them, else none is.
    LONG preselected = -1;
    for (LONG i = 0; i < call.count; ++i) {
        CComPtr<IRecordBuffer> type;
        std::string entry;
        if (SUCCEEDED(call.applicable->GetRecordAt(i, &type)) && type != nullptr) {
            if (!m_chosenTypeKey.empty() && preselected < 0 &&
                jobs::FieldText(type, "QELKEY") == m_chosenTypeKey)
                preselected = i;
            VTL_DB_WD typeContext(call.context);
            typeContext.setIRecordBuffer(type);
            std::string format;
            if (model == nullptr ||
                !model->GetProperty(&typeContext, "PopmJobTypeDescription", format) ||
                format.empty())
                format = "@(IDENT) - @(SHORT_DESC:t)";
            entry = InRecordContext(type, format);
        }
        // Each position gets an entry, even when its record cannot be read or its text is empty
        // ("Job 3" for position 3): the index UIChoice answers is used as the record's position in
        // the selection, so a skipped row would shift the choice.
        if (entry.empty())
            entry = "Job " + std::to_string(i);
        entries.push_back(entry);
    }
    // The pointers refer to the strings in entries, so entries must be complete before this loop
    // and stay unchanged until UIChoice returns.
    std::vector<const char*> items;
    for (const std::string& entry : entries)
        items.push_back(entry.c_str());
    std::string question = call.question;
    if (question.empty()) {
        const CAutoCharPtr text(
            heap_text_failure_as_none(Substitute(call.context, GetText("JOBS500").c_str())));
        question = text.get() != nullptr ? text.get() : "";
    }
    const LONG chosen = call.session->UIChoice(items.data(), static_cast<int>(items.size()),
                                               call.session->GetProductInfo(0).c_str(),
                                               question.c_str(), preselected);
    if (chosen < 0)
        return kCancelled;
    if (FAILED(call.applicable->GetRecordAt(chosen, &call.jobType)) || call.jobType == nullptr)
        return kListInvalid;
    // Remembered by key and not by position, because the next call may list other types for
    // another element.
    m_chosenTypeKey = jobs::FieldText(call.jobType, "QELKEY").value_or("");
    return 0;
}

int CJobCreate_PubFunc::CreateJob(Call& call) {
    ISession* session = call.session;
    CComPtr<IRecordBuffer> job;
    // The job starts as a copy of its type, so a field not set below, such as CMD_CREATE_JOB,
    // keeps the type's value.
    if (FAILED(call.jobType->Duplicate(&job)) || job == nullptr)
        return kNoMemory;
    CComPtr<IVantrelFolder> jobFolder;
    job->get_Folder(&jobFolder);
    {
        // The braces end the life of rights right after these writes, so that it does not extend
        // over the hooks and commands called further down.
        const KernelRights rights(session->GetKernelRightsCounter());
        for (const char* field : {"OWNER", "OWNER_GROUP", "WORLD_GROUP", "RIGHTS"})
            job->SetValue(V(field), CComVariant());
        job->SetValue(V("ENTITY_TYPE"), V("QEL.JOBSERVER.EXEC"));
    }
    const std::string typeKey = jobs::FieldText(call.jobType, "QELKEY").value_or("");
    // The copy must not keep the key of its type; that key goes into JOBTYPE_QELKEY instead.
    job->SetValue(V("QELKEY"), CComVariant());

    VTL_DB_WD jobContext(call.context);
    jobContext.setIRecordBuffer(job);
    jobContext.setIFolder(jobFolder);
    // Its result is not used: a hook that nothing defines is simply not called.
    if (session->FunctionExists(&jobContext, "PreAssignNew"))
        session->DispatchFunction(&jobContext, "PreAssignNew", "__CURRENT__", "");

    char started[16];
    std::string ident = NextIdent();
    IRecordBuffer* element = call.context->getIRecordBuffer();
    const char* folderName = call.context->getFolderName();
    // Set after PreAssignNew, so values that hook gave these fields are overwritten;
    // JobAssignValues and the create command run later and can still change them.
    job->SetValue(V("STATUSKEY"), V("Job01"));
    job->SetValue(V("JOBTYPE_QELKEY"), V(typeKey));
    job->SetValue(V("STARTED_TIME"), V(timestamp_now(started)));
    job->SetValue(V("IDENT"), V(ident));
    job->SetValue(V("ELEMENT_FOLDER"), V(folderName != nullptr ? folderName : ""));
    for (const char* field : {"QELKEY", "IDENT", "SHORT_DESC"}) {
        const std::optional<std::string> value = jobs::FieldText(element, field);
        // An element field that cannot be read is stored as an empty variant, a null one as the
        // text "".
        job->SetValue(V(std::string("ELEMENT_") + field), value ? V(*value) : CComVariant());
    }
    // Kept before Describe overwrites the field, since a retry needs the type's own description to
    // build the job's again.
    CComVariant typeDescription;
    job->GetValue(V("SHORT_DESC"), &typeDescription);
    std::string description = Describe(jobContext, session->GetObjectModel());

    int result = kNoHook;
    NamedRecordBuffer* named = session->GetNamedRecordBuffers();
    if (const char* name = named->CreateUnique(jobFolder)) {
        const std::string recordName = name;
        // The hook runs in the element's context and reaches the job through this name, which it
        // gets as its argument. The name is popped and destroyed whatever the hook answers.
        named->Push(recordName.c_str(), job);
        const std::string hookArgument = recordName + (call.args.silent ? " -silent" : "");
        // A name that nothing defines stands for a missing hook.
        if (session->FunctionExists(call.context, "JobAssignValues"))
            result = session->DispatchFunction(call.context, "JobAssignValues",
                                               hookArgument.c_str(), "");
        named->Pop(recordName.c_str());
        named->Destroy(recordName.c_str());
    }
    // A hook that answers another number has turned the job down, and the create command is not
    // run. Otherwise the command's result replaces the hook's, and the insert below is reached
    // only with 0.
    if (result == 0 || result == kNoHook) {
        const std::string command =
            base::TrimmedText(jobs::FieldText(job, "CMD_CREATE_JOB").value_or(""));
        if (!command.empty())
            result =
                session->DispatchFunction(&jobContext, "___Shell", command.c_str(), "NORECINFO");
    }
    if (result != 0)
        return result;
    for (int attempt = 1; attempt <= kInsertAttempts; ++attempt) {
        HRESULT inserted;
        {
            const KernelRights rights(session->GetKernelRightsCounter());
            inserted = job->Insert();
        }
        // A refused write answers a system error number, which is no failure HRESULT.
        if (inserted == S_OK)
            return 0;
        // Only an ident another job took meanwhile is tried again, with a new one: any other
        // refusal (a trigger, a lock not given up in time, a full disk) would refuse the next try
        // as well, and is answered at once.
        if (attempt == kInsertAttempts || !IdentTaken(inserted)) {
            call.writeRefusal = platform::com::CurrentErrorDescription();
            if (call.writeRefusal.empty())
                call.writeRefusal = "the database refused the write";
            errplog(3813, "___JobCreate() insert of job %s failed: %s", ident.c_str(),
                    call.writeRefusal.c_str());
            return inserted != 0 ? static_cast<int>(inserted) : -1;
        }
        // The description names the ident: built again with the new one, unless the hook or
        // the create command wrote a description of its own.
        const bool ownDescription = jobs::FieldText(job, "SHORT_DESC") == description;
        ident = NextIdent();
        job->SetValue(V("IDENT"), V(ident));
        if (ownDescription) {
            // Describe substitutes SHORT_DESC itself, so the type's text is put back first. For
            // type "Import" and idents A, then B, this gives "B - Import"; without it the result
            // would be "B - A - Import".
            job->SetValue(V("SHORT_DESC"), typeDescription);
            description = Describe(jobContext, session->GetObjectModel());
        }
        // Attempts 1 to 89 are repeated at once; from 90 to 99 each waits up to 999 ms. The wait
        // comes from the thread's hash, so threads competing for the same idents are likely to
        // fall out of step.
        if (attempt >= kInsertAttempts - 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::hash<std::thread::id>{}(std::this_thread::get_id()) % 1000));
    }
    return 0;
}

int CStartJobServer_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const CAutoCharPtr keys(heap_text_failure_as_none(
        Substitute(as_vtl_db_wd(context), argument != nullptr ? argument : "")));
    const std::string list = base::TrimmedText(keys.get() != nullptr ? keys.get() : "");
    // A list that is empty after substitution and trimming, also when the substitution yields
    // nothing, is the request to stop the server.
    if (list.empty())
        return session->StopJobServer();
    return session->StartJobServer(list.c_str());
}

int CJobServer_PubFunc::Execute(VTL_DB_WD*, const char*, const char*) {
    ISession* session = GetUser();
    if (session == nullptr)
        return kNotJobServer;
    IApplicationRole* role = session->GetApplicationRole();
    // A session without a role counts as not being a job server and gets the message.
    if (role != nullptr && role->IsJobServer())
        return session->OpenJobServerDialog();
    // "\xFC" is the single byte for u-umlaut in Latin-1. The escape ends there only because "h" is
    // no hexadecimal digit; before a letter from a to f the literal would have to be split.
    const std::string text = "JOBS806  Diese Funktion kann nur ausgef\xFChrt werden, wenn das "
                             "Programm als " +
                             CProductIdentity::GetInstance()->GetProductName() +
                             " JobServer gestartet wurde. Die Funktion wird abgebrochen.";
    // Passed as an argument to "%s", so a percent sign in the translated text or the product name
    // is not read as a conversion.
    session->ErrorMessageF("%s", session->GetUtexText(text.c_str()).c_str());
    return kNotJobServer;
}
