// "___SetFilePropsDirty" and "___SetNewerVersionExists": the flag fields of a document record.
#include "functions/builtins/file_flag_funcs.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <strings.h>

namespace {

// Both functions pass their own field name to one helper, which turns the argument into "1" or "0"
// and stores it in the context's record. Whether the helper also writes the record depends on
// whether the session already holds kernel rights.
constexpr int kFailed = -1;
constexpr int kNoField = 1;
constexpr int kOtherValue = 2;

int SetFlagField(CPublicFuncVTL& function, VTL_DB_WD* context, const char* argument,
                 const char* field) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = function.GetUser();
    if (wd == nullptr || session == nullptr)
        return kFailed;
    const CAutoCharPtr substituted(heap_text_failure_as_none(function.Substitute(wd, argument)));
    if (empty(substituted.get()))
        return kFailed;
    std::string value = substituted.get();
    trim(value.data(), value.c_str());
    // The trim shortens the text inside the buffer only; without the resize the comparisons with
    // "1" and "0" would see the old length.
    value.resize(std::char_traits<char>::length(value.c_str()));
    const char* flag = nullptr;
    if (strcasecmp(value.c_str(), "true") == 0 || value == "1")
        flag = "1";
    else if (strcasecmp(value.c_str(), "false") == 0 || value == "0")
        flag = "0";
    else
        return kOtherValue;
    // The value is judged before the field, so "maybe" on a record without the field gives 2, not
    // 1.
    if (wd->getFieldNo(field) < 0)
        return kNoField;
    if (session->HasKernelRights())
        return wd->setFieldValue(field, flag);
    // The guard lives until the function returns, so it covers both setting the field and updating
    // the record.
    const KernelRights kernel(session->GetKernelRightsCounter());
    const int set = wd->setFieldValue(field, flag);
    // A field that could not be set returns its own code and the record is not written.
    return set != 0 ? set : wd->updateRecord();
}

} // namespace

int CSetFilePropsDirty_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    return SetFlagField(*this, context, argument, "FILE_PROPS_DIRTY");
}

int CSetNewerVersionExists_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    return SetFlagField(*this, context, argument, "NEWER_VERSION_EXISTS");
}
