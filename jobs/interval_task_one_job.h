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

    // Either record may be null.
    CIntervalTaskOneJob(IRecordBuffer* jobRecord, IRecordBuffer* elementRecord);
    // With a session still set (a run that ended by a failing call), JobServerJobTimeout_time_t
    // becomes 0.
    ~CIntervalTaskOneJob() override;

    void SetRecord(IRecordBuffer* record);
    IRecordBuffer* GetRecord() const { return m_jobRecord; }
    // Opens the job's element (its folder ELEMENT_FOLDER, its record by ELEMENT_QELKEY) and
    // makes the job record the session's named record "ACTUAL_JOBRECORD": true when the element
    // record was found.
    bool PrepareJob(ISession* session);
    // Runs the prepared job: 0, or the HRESULT of a failing call that ended the run (the job
    // keeps the status reached so far).
    virtual int RunJob(ISession* session, CWatchDog* watchdog);
    // Runs the command lines of the field's substitution text ("@(CMD_DO_JOB:t)"): 0, -10 empty,
    // 10000 the time ran out, else the first non-zero result of a line or a failing HRESULT.
    int RunCommand(const char* field, CWatchDog* watchdog, bool optional);
    // "___ChangeField" of the record with the argument: true when it answered 0.
    static bool ChangeFields(IRecordBuffer* record, const char* argument);
    // A time-stamped note in the status line and at the end of the job's NOTE field.
    void AddNote(const std::string& text);
    // Whether the job's time has run out or the watchdog has intervened (the job's process is
    // then killed when the watchdog has not done so; JOBS505 noted).
    bool CheckTimeout(CWatchDog* watchdog);

private:
    std::string TextOf(const char* id) const;
    LONG JobRecId() const;

    ISession* m_session = nullptr;
    CComPtr<IRecordBuffer> m_jobRecord;
    CComPtr<IRecordBuffer> m_elementRecord;
    CComPtr<IVantrelFolder> m_elementFolder;
    std::int64_t m_timeout = 0;
};
