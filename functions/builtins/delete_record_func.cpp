// "___DeleteRecord": the context's record with its document files.
#include "functions/builtins/delete_record_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "functions/builtins/builtin_log.h"
#include "functions/builtins/delete_record_args.h"
#include "functions/builtins/delete_record_files.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_definitions.h"

#include <string>

namespace {

constexpr int kNoContext = -1;
constexpr int kNoRecord = -4;
constexpr int kAnsweredNo = 3;
constexpr int kCancelled = 4;
constexpr int kNotDeleted = 7;
// The record is deleted, but a file of it stays (logged).
constexpr int kDocFileStays = 8;
constexpr int kAsksNothing = 2;
// Any of these bits of the trace mask lists the removed files.
constexpr int kTraceFiles = 0x2E;

} // namespace

int CDeleteRecord_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return kNoContext;
    IRecordBuffer* record = wd->getIRecordBuffer();
    if (record == nullptr)
        return kNoRecord;
    const builtins::DeleteRecordArgs args = builtins::ParseDeleteRecordArgs(argument);
    if ((args.options & kAsksNothing) == 0) {
        switch (session->AskYesNoCancel(GetText("QELS253").c_str(), 0)) {
        case 1:
            break;
        case 0:
            return kAnsweredNo;
        default:
            return kCancelled;
        }
    }
    CDTY_VTL* docTypes = GetDty();
    const builtins::RecordDocFiles files = docTypes != nullptr
                                               ? builtins::CollectRecordDocFiles(*wd, *docTypes)
                                               : builtins::RecordDocFiles{};
    // The command is a shell line: each value it takes in enters it as data.
    const CAutoCharPtr command(args.command.empty()
                                   ? nullptr
                                   : heap_text_failure_as_none(Substitute(
                                         wd, args.command.c_str(), SubstLineKind::ShellLine)));

    if (record->Delete() != S_OK) {
        builtins::LogCallLine(3262, session, wd, "delete not successfull");
        return kNotDeleted;
    }
    bool stayed = false;
    if (!files.files.empty()) {
        const builtins::NameSharing sharing = builtins::FileNameShared(*session, *wd, files);
        const builtins::RemovedDocFiles removed =
            builtins::RemoveRecordDocFiles(*session, *wd, files, sharing);
        stayed = removed.stayed;
        if ((session->GetTestMask() & kTraceFiles) != 0 && !removed.paths.empty()) {
            std::string list;
            for (const std::string& path : removed.paths)
                list += "\"" + path + "\" ";
            builtins::LogCallLine(3260, session, wd, "___DeleteRecord, Info: %s deleted",
                                  list.c_str());
        }
    }
    if (command.get() != nullptr)
        CallPublic(wd, "___ShellnoSubst", builtins::FirstCommandPart(command.get()).c_str(),
                   nullptr);
    return stayed ? kDocFileStays : 0;
}
