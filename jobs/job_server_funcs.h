#pragma once
// The job server's built-in functions:
// - "___JobCreate": makes a job (status "Job01") of the calling context's record for a job type
//   named in the argument, chosen automatically or by the user (jobs/job_create_args.h for the
//   words). Results: 0 made (with -seleonly: chosen); -2 no context; -1 the type's record cannot
//   be copied; 10 no job type applies; 11 the context holds no record; 12 cancelled; 13 the list
//   of job types cannot be read or is empty; 14 a choice is needed but the call is silent; any
//   other value is the create hook's or the create command's, or the refused insert's (the
//   system's error number, or -1), logged with the reason (3813). A job whose ident another job
//   took meanwhile is tried again with a new ident, at most 100 times in all; any other refusal
//   of the insert is answered at once.
// - "___StartJobServer": the argument substituted; empty stops the session's job server, else
//   starts it for that job-type key list: the session's answer.
// - "___JobServer": the client's job-server dialog in the job-server role; else a message and
//   -10.
// Each runs on the thread that calls into its session.

#include "functions/framework/public_func_vtl.h"

#include <string>

struct IRecordBuffer;
struct IVantrelSelection;

class CJobCreate_PubFunc : public CPublicFuncVTL {
public:
    // The ident counter starts at the creating thread's id modulo 70.
    CJobCreate_PubFunc(CPublicFuncList* owner, const char* name, int flags);
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // The next job ident: the current second since 1970, the counter as two digits and at most
    // three characters of the postfix (JobIdentPostfix, else LOCATION), trailing blanks removed.
    std::string NextIdent();

private:
    struct Call;
    int ChooseJobType(Call& call);
    int AskForJobType(Call& call);
    int CreateJob(Call& call);
    void ShowMessage(const Call& call, int result);

    int m_counter;
    // The key (QELKEY) of the job type the user chose last: preselected at the next choice
    // whose list holds it.
    std::string m_chosenTypeKey;
};

class CStartJobServer_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CJobServer_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
