#pragma once
// CIntervalTaskOneJob ("ONEJOBSERVERTASK"): one job of the job server, prepared and run within one
// poll on the client's thread. The preparation opens the job's element; the run moves the job
// through "Job03" to "Job04" or "Job05", runs its command fields line by line through "___Shell"
// in the element's context, notes every step in the job's NOTE field and the client's job-server
// status line, and hands the time-out to the watchdog. It lives on the poll's stack and is never
// put into a task list.

#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "jobs/interval_task.h"
#include "platform/com/com_ptr.h"

#include <cstdint>
#include <string>

class CWatchDog;

class CIntervalTaskOneJob : public CIntervalTask {
public:
    // The result of a command field whose time ran out, and of an empty one.
    static constexpr int kTimedOut = 10000;
    static constexpr int kEmptyCommand = -10;
    // The run's answer when a status write of the job was refused.
    static constexpr int kNotClosed = E_FAIL;

    // Either record may be null.
    CIntervalTaskOneJob(IRecordBuffer* jobRecord, IRecordBuffer* elementRecord);
    // With a session still set (a run that ended by a failing call), JobServerJobTimeout_time_t
    // becomes 0.
    ~CIntervalTaskOneJob() override;

    void SetRecord(IRecordBuffer* record);
    IRecordBuffer* GetRecord() const { return m_jobRecord; }
    // What reading a job's element found: the record, none (its folder unknown, its key no
    // number, no record with the key), or a read that failed (the reason in the error log).
    enum class ElementRead { Found, Gone, Unreadable };
    // Opens the job's element (its folder ELEMENT_FOLDER, its record by ELEMENT_QELKEY).
    ElementRead ReadElement(ISession* session);
    // Makes the job record the session's named record "ACTUAL_JOBRECORD" (the taken job).
    void PrepareJob(ISession* session);
    // A job whose element is gone: "Job05" and the reason in its note, in one write guarded by
    // the values read, so a job another server took meanwhile is not written over. True when
    // written.
    bool CloseWithoutElement(ISession* session);
    // A job left "Job02" or "Job03" by a job server that ended: one write guarded by the values
    // read, with a note saying so. A taken job (its command never started) waits again, "Job01";
    // a running one (its command may have run, and may not bear a second run) is closed "Job05".
    // True when written.
    bool RecoverFromEndedServer(ISession* session, bool running);
    // Runs the prepared job: 0; kNotClosed when a status write of the run was refused (the
    // reason in the error log and, where it can be written, the note); or the HRESULT of a
    // failing call that ended the run.
    virtual int RunJob(ISession* session, CWatchDog* watchdog);
    // Runs the command lines of the field's substitution text ("@(CMD_DO_JOB:t)"): 0, -10 empty,
    // 10000 the time ran out, else the first non-zero result of a line or a failing HRESULT.
    int RunCommand(const char* field, CWatchDog* watchdog, bool optional);
    // "___ChangeField" of the record with the argument: true when it answered 0.
    static bool ChangeFields(IRecordBuffer* record, const char* argument);
    // A time-stamped note in the status line and at the end of the job's NOTE field, written
    // with the status when one is given: true when written (the record is read back either way).
    bool AddNote(const std::string& text, const char* status = nullptr);
    // Whether the job's time has run out or the watchdog has intervened (the job's process is
    // then killed when the watchdog has not done so; JOBS505 noted).
    bool CheckTimeout(CWatchDog* watchdog);

private:
    std::string TextOf(const char* id) const;
    // Notes the text of the id, substituted in the job record's context, and writes the status
    // with it: true when written.
    bool NoteWithStatus(ISession* session, const char* id, const char* status);
    LONG JobRecId() const;
    // Writes the status, reading the record back after the write, whichever way it went: true
    // when written. A refusal is logged with the job's ident.
    bool WriteStatus(const char* status);

    ISession* m_session = nullptr;
    CComPtr<IRecordBuffer> m_jobRecord;
    CComPtr<IRecordBuffer> m_elementRecord;
    CComPtr<IVantrelFolder> m_elementFolder;
    std::int64_t m_timeout = 0;
};
