// One job of the job server: its preparation, its run through the statuses, its command fields,
// its notes and its time-out.
#include "jobs/interval_task_one_job.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "dataobjects/named_record_buffer.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/job_record_text.h"
#include "jobs/watch_dog.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/os/job_clock.h"
#include "script/last_created_process.h"
#include "script/qelenv.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int kErrorCode = 1000;
constexpr const char* kTimeoutVariable = "JobServerJobTimeout_time_t";
constexpr const char* kJobRecordName = "ACTUAL_JOBRECORD";
constexpr std::int64_t kDefaultTimeoutSeconds = 1200;
// The connection layer's line-break marker in field texts.
constexpr const char* kLineBreak = "ASCIICHAR(10)";

CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// The minutes at the start of the text (blanks and a sign allowed), as seconds; 1200 when that
// is not above 0.
std::int64_t TimeoutSeconds(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::int64_t minutes = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++p) {
        // "15 min" is read as 15 and gives 900 seconds; "-5", "0" and a text without leading
        // digits give 1200. Limiting the value after each digit keeps a long row of digits from
        // overflowing.
        minutes = minutes * 10 + (*p - '0');
        if (minutes > INT_MAX)
            minutes = INT_MAX;
    }
    if (negative || minutes <= 0)
        return kDefaultTimeoutSeconds;
    return minutes * 60;
}

// The job's failure in the error log, with its ident.
void LogJobFailure(IRecordBuffer* job, const std::string& text) {
    const std::optional<std::string> ident = jobs::FieldText(job, "IDENT");
    errplog(kErrorCode, "Jobserver-Error: job %s: %s", ident ? ident->c_str() : "?", text.c_str());
}

} // namespace

CIntervalTaskOneJob::CIntervalTaskOneJob(IRecordBuffer* jobRecord, IRecordBuffer* elementRecord)
    : CIntervalTask("ONEJOBSERVERTASK", true, 0), m_jobRecord(jobRecord),
      m_elementRecord(elementRecord) {}

CIntervalTaskOneJob::~CIntervalTaskOneJob() {
    if (m_session != nullptr)
        m_session->GetEnvironment().putLong(kTimeoutVariable, 0);
}

void CIntervalTaskOneJob::SetRecord(IRecordBuffer* record) {
    m_jobRecord = record;
}

std::string CIntervalTaskOneJob::TextOf(const char* id) const {
    // Without a session the text's identifier stands in for the text, so a note still says
    // something.
    return m_session != nullptr ? m_session->GetUtexText(id) : std::string(id);
}

LONG CIntervalTaskOneJob::JobRecId() const {
    LONG recId = 0;
    // 0 stands for a job without a usable record id; RunJob then neither runs the main command nor
    // writes a status.
    if (m_jobRecord == nullptr || FAILED(m_jobRecord->get_RecID(&recId)))
        return 0;
    return recId;
}

// The answer decides the job's fate: Gone lets the caller close it for good, while Unreadable
// leaves it waiting for another poll. Only findings that do not stem from a failed read may
// therefore be answered with Gone.
CIntervalTaskOneJob::ElementRead CIntervalTaskOneJob::ReadElement(ISession* session) {
    // The object is reused for several jobs in one poll, so what an earlier, passed job left
    // behind is released first.
    m_elementRecord.Release();
    m_elementFolder.Release();
    if (m_jobRecord == nullptr || session == nullptr)
        return ElementRead::Unreadable;
    const std::optional<std::string> folderName = jobs::FieldText(m_jobRecord, "ELEMENT_FOLDER");
    const std::optional<std::string> key = jobs::FieldText(m_jobRecord, "ELEMENT_QELKEY");
    if (!folderName || !key) {
        LogJobFailure(m_jobRecord, "its element's folder and key cannot be read");
        return ElementRead::Unreadable;
    }
    // Counted before the folder is opened: if opening fails and the count has not moved, the
    // database was not at fault and the folder does not exist.
    const std::uint64_t failures = session->GetDatabaseFailureCount();
    const HRESULT got = session->GetFolder(B(*folderName), &m_elementFolder);
    if (FAILED(got) || m_elementFolder == nullptr) {
        m_elementFolder.Release();
        // A folder the database failed to open is no folder that is gone.
        if (session->GetDatabaseFailureCount() == failures)
            return ElementRead::Gone;
        LogJobFailure(m_jobRecord, "the folder " + *folderName +
                                       " of its element cannot be opened; the job is left waiting");
        return ElementRead::Unreadable;
    }
    // Only a plain number may become part of the criterion.
    char* end = nullptr;
    // Trailing blanks are cut off, so "42  " becomes "42". For a key of blanks only, the search
    // finds nothing, the length becomes 0 and the empty text is answered with Gone.
    const std::string trimmed = key->substr(0, key->find_last_not_of(' ') + 1);
    std::strtod(trimmed.c_str(), &end);
    // The number must use up the whole text, which rules out "1-2". The character list also rules
    // out forms that strtod accepts, such as "inf" or "0x1F".
    if (trimmed.empty() || end == nullptr || *end != '\0' ||
        trimmed.find_first_not_of("0123456789.+-eE") != std::string::npos)
        return ElementRead::Gone;
    try {
        HResultCheck hr;
        CComPtr<IVantrelSelection> selection;
        hr = m_elementFolder->CreateSelection(&selection);
        if (selection == nullptr)
            throw static_cast<long>(E_POINTER);
        hr = m_elementFolder->InvalidateCacheAtRecId(nullptr, -1);
        hr = selection->And(B("QELKEY = " + trimmed));
        hr = selection->DoUpdate();
        LONG count = 0;
        hr = selection->get_Count(&count);
        // The selection itself worked, so an empty result really means that the element no longer
        // exists.
        if (count < 1)
            return ElementRead::Gone;
        hr = selection->GetRecordAt(0, &m_elementRecord);
        if (m_elementRecord == nullptr)
            throw static_cast<long>(E_POINTER);
        return ElementRead::Found;
    } catch (long failure) {
        // No partly read element may remain, since RunCommand takes a non-null record as ready for
        // use.
        m_elementRecord.Release();
        LogJobFailure(m_jobRecord, "its element " + *folderName + " " + trimmed +
                                       " cannot be read (" + std::to_string(failure) +
                                       "); the job is left waiting");
        return ElementRead::Unreadable;
    }
}

void CIntervalTaskOneJob::PrepareJob(ISession* session) {
    CComPtr<IVantrelFolder> jobFolder;
    // Without a record, session or folder the preparation is left out silently; the job still
    // counts as taken and runs.
    if (m_jobRecord == nullptr || session == nullptr ||
        FAILED(m_jobRecord->get_Folder(&jobFolder)) || jobFolder == nullptr)
        return;
    // Scripts of the job reach the job record by name.
    NamedRecordBuffer* named = session->GetNamedRecordBuffers();
    named->RecordBuffer_Create(jobFolder, kJobRecordName);
    named->Push(kJobRecordName, m_jobRecord);
}

bool CIntervalTaskOneJob::NoteWithStatus(ISession* session, const char* id, const char* status) {
    // The session is set only while the note is written, so that the texts and the status display
    // work. It is cleared again because the destructor would otherwise reset the time-out
    // variable, which no run has set here.
    m_session = session;
    std::string reason;
    // If the text cannot be filled in with the job's fields, the plain session text is used, so
    // the status change does not depend on it.
    if (FAILED(jobs::SubstituteTextComplete(m_jobRecord, std::string("#Tx") + id, reason)))
        reason = TextOf(id);
    const bool written = AddNote(reason, status);
    m_session = nullptr;
    return written;
}

bool CIntervalTaskOneJob::CloseWithoutElement(ISession* session) {
    const bool written = NoteWithStatus(session, "JOBS508", "Job05");
    // After a refusal the job keeps its stored status, so a later poll can come upon it again.
    if (!written)
        LogJobFailure(m_jobRecord, "its element is gone, and its status Job05 was refused");
    return written;
}

bool CIntervalTaskOneJob::RecoverFromEndedServer(ISession* session, bool running) {
    // A running job is closed with its note, a taken one goes back to waiting with another.
    return running ? NoteWithStatus(session, "JOBS510", "Job05")
                   : NoteWithStatus(session, "JOBS509", "Job01");
}

// Leads the job through note, time-out, pre command, "Job03", main command, post command and final
// status. A failing command is not a failure of this method: the job is closed "Job05" and the
// answer is 0. kNotClosed means that a status write was refused, and a thrown code is returned as
// it is.
int CIntervalTaskOneJob::RunJob(ISession* session, CWatchDog* watchdog) {
    m_session = session;
    int failure = 0;
    if (m_jobRecord == nullptr) {
        AddNote(TextOf("JOBS501"));
    } else {
        try {
            HResultCheck hr;
            LONG result = 0;
            hr = session->CallFunction(B(""), B("___DbUtils"), B("sync;app"), B(""), &result);
            watchdog->SetIdle(true);
            std::string started;
            hr = jobs::SubstituteTextComplete(m_jobRecord, "#TxJOBS502", started);
            AddNote(started);

            std::string minutes;
            hr = jobs::SubstituteText(m_jobRecord, "@(JOB_TIMEOUT)", minutes);
            const std::int64_t seconds = TimeoutSeconds(minutes);
            // One deadline covers all commands of the job, from the pre command to the one after
            // the final status; it is not renewed for each. A time-out of 15 minutes sets it 900
            // seconds ahead.
            m_timeout = platform::os::JobClockNow() + seconds;
            session->GetEnvironment().putLong(kTimeoutVariable, static_cast<long>(m_timeout));
            watchdog->SetTimeout(static_cast<int>(seconds));
            // The watchdog must be active before the first command, because CheckTimeout takes an
            // idle watchdog as a time-out.
            watchdog->SetIdle(false);

            std::string pre;
            hr = jobs::SubstituteTextComplete(m_jobRecord, "@(CMD_PRE_JOB:t)", pre);
            // An absent pre command is not passed to RunCommand: its kEmptyCommand would replace
            // result, and the test for 0 below would then keep the main command from running.
            if (!pre.empty())
                result = RunCommand("@(CMD_PRE_JOB:t)", watchdog, true);
            const LONG recId = JobRecId();
            // A failed pre command skips both "Job03" and the main command, and the job ends as
            // "Job05".
            if (result == 0 && recId > 0) {
                if (!WriteStatus("Job03")) {
                    // The command does not run unless the job says it is running: it waits again.
                    if (!AddNote(TextOf("JOBS506"), "Job01"))
                        LogJobFailure(m_jobRecord, "it could not be put back to Job01 either; it "
                                                   "stays taken for a retry");
                    watchdog->SetIdle(true);
                    return kNotClosed;
                }
                result = RunCommand("@(CMD_DO_JOB:t)", watchdog, false);
            }
            // A job without a main command counts as successful, so the post command still runs.
            // After a failed main command it does not, and result keeps that failure.
            if (result == 0 || result == kEmptyCommand)
                result = RunCommand("@(CMD_POST_JOB:t)", watchdog, true);
            // An absent post command leaves kEmptyCommand in result, which must not turn a
            // successful job into a failed one.
            const bool succeeded = result == 0 || result == kEmptyCommand;
            if (recId > 0 && succeeded) {
                // The follow-up command runs only once the final status is stored, and its result
                // is ignored, so it cannot change the outcome.
                if (WriteStatus("Job04")) {
                    RunCommand("@(CMD_ON_OK:t)", watchdog, true);
                } else {
                    // Its command ran: it must not run again, nor stay running under this claim.
                    failure = kNotClosed;
                    if (!AddNote(TextOf("JOBS507"), "Job05"))
                        LogJobFailure(m_jobRecord, "its command ran, and neither Job04 nor Job05 "
                                                   "could be written");
                }
            } else if (recId > 0) {
                // A refusal has already been logged by WriteStatus, so only the result is set
                // here.
                if (WriteStatus("Job05"))
                    RunCommand("@(CMD_ON_ERROR:t)", watchdog, true);
                else
                    failure = kNotClosed;
            }
            watchdog->SetIdle(true);
        } catch (long thrown) {
            return static_cast<int>(thrown);
        }
    }
    m_elementRecord.Release();
    m_elementFolder.Release();
    m_session = nullptr;
    return failure;
}

// The argument has the quoted form that ChangeFields expects, for example "STATUSKEY='Job03'" with
// its outer quotes.
bool CIntervalTaskOneJob::WriteStatus(const char* status) {
    const std::string assignment = std::string("\"STATUSKEY='") + status + "'\"";
    const bool written = ChangeFields(m_jobRecord, assignment.c_str());
    // After a refusal the record holds the stored values again, not the refused ones.
    const HRESULT loaded = m_jobRecord->Load(nullptr);
    if (!written)
        LogJobFailure(m_jobRecord, std::string("its status ") + status + " was refused");
    // A status that was written but could not be read back counts as not written, because the
    // record in memory can no longer be relied on.
    return written && SUCCEEDED(loaded);
}

// Expands the command field and runs it line by line on the element record. The answer is 0,
// kEmptyCommand, kTimedOut, a failure HRESULT, or the non-zero answer of the line that stopped it.
int CIntervalTaskOneJob::RunCommand(const char* field, CWatchDog* watchdog, bool optional) {
    std::string command;
    const HRESULT substituted = jobs::SubstituteTextComplete(m_jobRecord, field, command);
    if (FAILED(substituted)) {
        AddNote(TextOf("JOBS523") + " " + field);
        return substituted;
    }
    if (command.empty()) {
        // Only the main command is required, so only its absence is noted in the job.
        if (!optional)
            AddNote(TextOf("JOBS524") + " " + field);
        return kEmptyCommand;
    }
    if (m_elementRecord == nullptr)
        return E_POINTER;
    HResultCheck hr;
    // The element is loaded before the first line and again after each one, since a command may
    // have changed the stored record.
    hr = m_elementRecord->Load(nullptr);
    int result = 0;
    size_t start = 0;
    // "first\nsecond" runs as two calls, and the second is left out if the first answers non-zero.
    // After the last line start is no longer used, so its wrap-around has no effect.
    for (bool more = true; more && result == 0;) {
        const size_t end = command.find('\n', start);
        more = end != std::string::npos;
        const std::string line = command.substr(start, more ? end - start : std::string::npos);
        start = end + 1;
        // The watchdog learns of the line before the call, which does not return until the command
        // is done.
        watchdog->AddCommand(line);
        LONG answer = 0;
        const HRESULT called =
            m_elementRecord->CallFunction(B("___Shell"), B(line), B("NORECINFO"), &answer);
        // The failure of the call itself comes first, because answer then says nothing about the
        // command.
        result = FAILED(called) ? called : answer;
        hr = m_elementRecord->Load(nullptr);
        AddNote(jobs::FormatTextAndNumber(TextOf("JOBS503"), line, result));
        // A time-out overrides even a successful line, so the lines behind it do not run and the
        // job does not count as successful.
        if (CheckTimeout(watchdog))
            result = kTimedOut;
    }
    return result;
}

bool CIntervalTaskOneJob::ChangeFields(IRecordBuffer* record, const char* argument) {
    if (record == nullptr)
        return false;
    // Starting at -1 makes a call that succeeds without giving an answer count as refused.
    LONG result = -1;
    return SUCCEEDED(record->CallFunction(B("___ChangeField"), B(argument), B(""), &result)) &&
           result == 0;
}

bool CIntervalTaskOneJob::AddNote(const std::string& text, const char* status) {
    char stamp[128];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::string line;
    // If the local time cannot be formed, the note is written without its date and time.
    if (localtime_r(&now, &local) != nullptr &&
        std::strftime(stamp, sizeof stamp, "%x, %X: ", &local) > 0)
        line = stamp;
    line += text;
    // The status display comes before the record is tested, so RunJob can report a missing job
    // record this way.
    if (m_session != nullptr)
        m_session->ShowJobServerStatus(line.c_str());
    if (m_jobRecord == nullptr)
        return false;
    std::string note;
    // If the present note cannot be read, nothing is written, as the new line alone would replace
    // the earlier notes.
    if (FAILED(jobs::SubstituteText(m_jobRecord, std::string("@(") + "NOTE" + ":t)", note)))
        return false;
    note += kLineBreak + line;
    // Note and status go out in a single Update, so a refusal affects both; without a status only
    // the note changes. The final Load stands before the test of written so that it also runs
    // after a refusal.
    const bool written =
        SUCCEEDED(m_jobRecord->SetValue(CComVariant(std::string_view("NOTE")),
                                        CComVariant(std::string_view(note)))) &&
        (status == nullptr ||
         SUCCEEDED(m_jobRecord->SetValue(CComVariant(std::string_view("STATUSKEY")),
                                         CComVariant(std::string_view(status))))) &&
        // A refused write answers a system error number, which is no failure HRESULT.
        m_jobRecord->Update() == S_OK;
    // After a refusal the record holds the stored values again, not the refused ones.
    return SUCCEEDED(m_jobRecord->Load(nullptr)) && written;
}

bool CIntervalTaskOneJob::CheckTimeout(CWatchDog* watchdog) {
    // The second of the deadline itself is still in time. An idle watchdog counts as a time-out
    // even before the deadline.
    if (platform::os::JobClockNow() <= m_timeout && !watchdog->IsIdle())
        return false;
    // The last created process is ended here only if the deadline passed while the watchdog was
    // still active.
    if (!watchdog->IsIdle() && m_session != nullptr) {
        if (LastCreatedProcess* process = m_session->GetLastCreatedProcess())
            process->Kill();
    }
    AddNote(TextOf("JOBS505"));
    return true;
}
