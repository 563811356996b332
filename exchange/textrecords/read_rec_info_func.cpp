// "___ReadRecInfo": text records read and inserted, updated, deleted or handed to commands.
#include "exchange/textrecords/read_rec_info_func.h"

#include "base/calls_answer.h"
#include "base/heap_text.h"
#include "base/ini_file.h"
#include "exchange/textrecords/context_fields.h"
#include "exchange/textrecords/read_rec_info_args.h"
#include "exchange/textrecords/text_in.h"
#include "interfaces/read_result.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

#include <utility>

namespace {

constexpr int kDone = 0;
constexpr int kNotAll = 30;
constexpr int kRefused = -1;
constexpr int kNoFolder = -8;
constexpr int kNoReader = -2;
// A record's results when its stored record cannot be read, or cannot be saved or deleted.
constexpr int kNotSaved = 3;
constexpr int kNotDeleted = 1;

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The reader's context and the record actions on its record.
class RecordActions {
public:
    explicit RecordActions(VTL_DB_WD& context) : m_context(context) {}

    int CallFunction(const std::string& name) {
        ISession* session = m_context.getCU();
        return session != nullptr
                   ? session->DispatchFunction(&m_context, name.c_str(), nullptr, nullptr)
                   : kRefused;
    }

    int InsertCurrentRecord() {
        if (IsBlankRecord())
            return kRefused;
        ISession* session = m_context.getCU();
        return session != nullptr ? session->DispatchFunction(&m_context, "___RecordBuffer",
                                                              "Insert __CURRENT__", nullptr)
                                  : kRefused;
    }

    // 0 saved; -1 no stored record of the key; 2 more than one; 3 the stored record cannot be
    // read or saved.
    int UpdateExistingRecord() {
        const ReadResult<StoredRecords> existing = Existing();
        if (existing.failed())
            return kNotSaved;
        const StoredRecords stored = existing.valueOr({});
        if (stored.count == 0 || stored.first == nullptr)
            return -1;
        if (stored.count > 1)
            return 2;
        IRecordBuffer* read = m_context.getIRecordBuffer();
        LONG fields = 0;
        read->get_FieldCount(&fields);
        for (LONG n = fields - 1; n >= 0; --n) {
            CComVariant value;
            if (FAILED(read->GetValue(CComVariant(n), &value)) || value.vt == VT_EMPTY ||
                value.vt == VT_NULL || (value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0))
                continue;
            stored.first->SetValue(CComVariant(n), value);
        }
        return stored.first->Update() == S_OK ? 0 : kNotSaved;
    }

    // 0 deleted; -1 no stored record of the key; 2 more than one; 1 the stored record cannot be
    // read or deleted.
    int DeleteExistingRecord() {
        const ReadResult<StoredRecords> existing = Existing();
        if (existing.failed())
            return kNotDeleted;
        const StoredRecords stored = existing.valueOr({});
        if (stored.count == 0 || stored.first == nullptr)
            return -1;
        if (stored.count > 1)
            return 2;
        return stored.first->Delete() == S_OK ? 0 : kNotDeleted;
    }

    // 0 for no stored record of the key, 1 for one, 2 for more; failed when they cannot be read.
    ReadResult<int> CountExistingRecords() {
        const ReadResult<StoredRecords> existing = Existing();
        if (existing.failed())
            return ReadResult<int>::Failed();
        const LONG count = existing.valueOr({}).count;
        return ReadResult<int>::Of(count <= 0 ? 0 : count == 1 ? 1 : 2);
    }

private:
    struct StoredRecords {
        CComPtr<IRecordBuffer> first;
        LONG count = 0;
    };

    // The stored records with the read record's key: the first, and their number; failed when
    // the folder cannot read them (logged by the folder), which is no "none stored".
    ReadResult<StoredRecords> Existing() {
        StoredRecords stored;
        IVantrelFolder* folder = m_context.getIFolder();
        IRecordBuffer* read = m_context.getIRecordBuffer();
        if (folder == nullptr || read == nullptr ||
            FAILED(folder->GetRecordByKey(read, &stored.first, &stored.count)))
            return ReadResult<StoredRecords>::Failed();
        return ReadResult<StoredRecords>::Of(std::move(stored));
    }

    // Whether every value of the record is blank (characters at or below the blank).
    bool IsBlankRecord() {
        ContextFields fields(m_context);
        const int count = fields.FieldCount();
        for (int n = 0; n < count; ++n)
            for (const char c : fields.FieldValue(n).value_or(""))
                if (static_cast<unsigned char>(c) > ' ')
                    return false;
        return true;
    }

    VTL_DB_WD& m_context;
};

// Turns the conversion on when it is undecided and the ini file's RecinfoCode says "screen".
void SetupCharConversion(TextIn& reader, ISession& session) {
    if (reader.GetConversion() != -1)
        return;
    IniFile* ini = session.GetIniFile();
    const char* code = ini != nullptr ? ini->Get("MISC", "RecinfoCode") : nullptr;
    while (code != nullptr && IsWhite(*code))
        ++code;
    reader.SetConversion(code != nullptr && strncasecmp(code, "screen", 6) == 0 ? 1 : 0);
}

void PutNumber(ISession& session, const char* name, int value) {
    const std::string text = std::string(name) + "=" + std::to_string(value);
    session.GetEnvironment().put(text.c_str());
}

} // namespace

int CReadRecInfo_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return kRefused;
    wd->setCU(session);
    // The argument's items are separated by ";" and its first is a shell line: each value it
    // takes in enters it as data of a shell line, so no value adds an item or a command.
    char* substituted = heap_text_failure_as_none(session->SubstituteFunctions(
        wd, argument != nullptr ? argument : "", SubstLineKind::ShellLine));
    const std::string line = substituted != nullptr ? substituted : "";
    str_free(&substituted);
    if (line.empty())
        return kRefused;
    const ReadRecInfoArgs args = ParseReadRecInfoArgs(line);
    session->DispatchFunction(wd, "___ShellnoSubst", args.command.c_str(), nullptr);

    IVantrelFolder* folder = wd->getIFolder();
    if (folder == nullptr)
        return kNoFolder;
    CComPtr<IRecordBuffer> record;
    if (FAILED(folder->CreateBuffer(&record)) || record == nullptr)
        return kNoReader;
    VTL_DB_WD readerContext(*wd);
    readerContext.setIRecordBuffer(record);
    ContextFields fields(readerContext);
    const std::unique_ptr<TextIn> reader =
        CreateTextIn(textrecords::ParseTextInFiles(args.fileSet), fields);
    if (reader == nullptr)
        return kNoReader;
    SetupCharConversion(*reader, *session);

    RecordActions actions(readerContext);
    CallsAnswer answer;
    int read = 0;
    int inserted = 0;
    int updated = 0;
    int deleted = 0;
    bool stop = false;
    while (!stop && reader->ReadAll() == 0) {
        ++read;
        int result = 0;
        if (!args.pre.empty() && (result = actions.CallFunction(args.pre)) != 0) {
            stop = result != 2;
        } else if (!args.doCommand.empty()) {
            result = actions.CallFunction(args.doCommand);
        } else if (args.deleteMode) {
            result = actions.DeleteExistingRecord();
            deleted += result == 0;
        } else if (args.updateFlag != 0 && args.insertFlag != 0) {
            // A record whose stored one cannot be looked up is neither inserted nor updated: an
            // insert would store it a second time.
            const ReadResult<int> existing = actions.CountExistingRecords();
            if (existing.failed()) {
                result = kNotSaved;
            } else if (existing.valueOr(0) == 0) {
                result = actions.InsertCurrentRecord();
                inserted += result == 0;
            } else {
                result = actions.UpdateExistingRecord();
                updated += result == 0;
            }
        } else if (args.updateFlag != 0) {
            result = actions.UpdateExistingRecord();
            updated += result == 0;
        } else if (args.insertFlag != 0) {
            result = actions.InsertCurrentRecord();
            inserted += result == 0;
        } else {
            result = -1;
        }
        if (!args.post.empty()) {
            PutNumber(*session, "Errorlevel", result);
            result = actions.CallFunction(args.post);
        }
        answer.Add(result);
    }
    PutNumber(*session, "RecIn_Deleted", deleted);
    PutNumber(*session, "RecIn_Inserted", inserted);
    PutNumber(*session, "RecIn_Updated", updated);
    PutNumber(*session, "RecIn_RecCount", read);
    // Every record was gone over: the first record that failed is answered.
    if (answer.Failed())
        return answer.Answer();
    if (args.deleteMode)
        return deleted == read ? kDone : kNotAll;
    return inserted + updated > 0 ? kDone : kNotAll;
}
