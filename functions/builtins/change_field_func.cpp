// "___ChangeField": assignments to the fields and symbols of the context's record.
#include "functions/builtins/change_field_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "functions/builtins/change_field_read.h"
#include "interfaces/session.h"
#include "interfaces/wyd_field_interface.h"
#include "script/vtl_db_wd.h"

#include <string>

namespace {

// Whether a character column can keep the text whole: the record write would cut a longer text
// to the column, so such a value counts as refused and the caller learns it was not stored.
bool FitsField(VTL_DB_WD& wd, int field, const std::string& value) {
    const int type = wd.getFieldType(field);
    const int length = wd.getFieldLen(field);
    return (type != vtlChar && type != vtlVarChar) || length <= 0 ||
           value.size() <= static_cast<std::size_t>(length);
}

} // namespace

int CApp1Feld_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kNothingSet = -1;
    constexpr int kNoAssignment = -5;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || empty(argument))
        return kNothingSet;
    const SubstitutionResult substituted = Substitute(wd, argument);
    // A value that could not be had (its read failed, logged) is never written as empty.
    if (substituted.failed())
        return kNothingSet;
    const std::string line = substituted.textOr(std::nullopt).value_or("");
    const builtins::ChangeFieldArgument read = builtins::ReadChangeFieldArgument(line.c_str());
    for (const char option : read.unknownOptions) {
        const char written[2] = {option, '\0'};
        errplog(3275, "___ChangeField unknown Option \"-%1.1s\"", written);
    }
    if (read.result != 0)
        return read.result;

    // Every line names the session, its references and the folder.
    ISession* session = GetUser();
    const int number = session != nullptr ? session->GetSessionNumber() : 0;
    const int references = session != nullptr ? static_cast<int>(session->GetReferenceCount()) : 0;
    const char* folder = wd->getFolderName();
    if (read.assignments.empty()) {
        errplog(3276, "(%d(%d):%s)___ChangeField no fields found \"%s\"", number, references,
                folder, line.c_str());
        return kNoAssignment;
    }
    int fields = 0;
    int symbols = 0;
    for (const auto& [key, value] : read.assignments) {
        if (key.rfind("..", 0) == 0) {
            if (wd->setFieldValue(key.c_str(), value.c_str()) == 0)
                ++symbols;
            continue;
        }
        const int field = wd->getFieldNo(key.c_str());
        if (field < 0) {
            errplog(3270, "(%d(%d):%s)___ChangeField unknown field \"%s\"!?", number, references,
                    folder, key.c_str());
        } else if (FitsField(*wd, field, value) && wd->setFieldValueAt(field, value.c_str()) == 0) {
            ++fields;
        } else {
            errplog(3271,
                    "(%d(%d):%s)___ChangeField, put_FieldValue() failed. field:\"%s\", "
                    "value:\"%s\"",
                    number, references, folder, key.c_str(), value.c_str());
        }
    }
    if (fields == 0)
        return symbols > 0 ? 0 : kNothingSet;
    const int written = wd->updateRecord();
    if (written != 0)
        errplog(3272, "(%d(%d):%s)___ChangeField %s -> %d", number, references, folder,
                "rb->Update()", written);
    return written;
}
