// "___WriteCOnfiguration": an attribute of a configured type, written and published.
#include "functions/builtins/write_configuration_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <strings.h>

namespace {

constexpr int kLogCode = 1234;

// The attributes that rights and ownership rest on: no script writes them.
bool IsProtected(const char* attribute) {
    constexpr const char* kProtected[] = {
        "Super",         "DefaultOwner", "DefaultGroup", "DefaultWorldGroup",
        "DefaultRights", "GroupRights",  "OwnerRights"};
    for (const char* name : kProtected)
        if (strcasecmp(name, attribute) == 0)
            return true;
    return false;
}

// The object model's write modes.
constexpr int kWrite = 0;
constexpr int kPublish = 1;
constexpr int kWriteAndPublish = 2;

} // namespace

int CWriteConfiguration_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kBadArgument = -1;
    constexpr int kProtectedAttribute = -2;
    constexpr int kWriteFailed = -3;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || empty(argument))
        return kBadArgument;
    CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
    if (empty(substituted.get())) {
        errplog(kLogCode, "Empty Argument in ___WriteConfiguration(%s)", argument);
        return kBadArgument;
    }
    const std::string line = substituted.text();
    char* cursor = substituted.get();
    const char* type = getnextarg(&cursor);
    const bool publish = type != nullptr && strncasecmp(type, "-publish", 8) == 0;
    if (publish)
        type = getnextarg(&cursor);
    if (empty(type)) {
        errplog(kLogCode, "Empty 1st Argument in ___WriteConfiguration( %s )", line.c_str());
        return kBadArgument;
    }
    const char* attribute = getnextarg(&cursor);
    if (empty(attribute)) {
        errplog(kLogCode, "Empty 2nd Argument in ___WriteConfiguration( %s ) (%s ...)",
                line.c_str(), type);
        return kBadArgument;
    }
    if (IsProtected(attribute)) {
        errplog(kLogCode,
                "Invalid 2nd Argument in ___WriteConfiguration( %s ) (%s %s ...): \"%s\" is "
                "special protected Attribute",
                line.c_str(), type, attribute, attribute);
        return kProtectedAttribute;
    }
    const char* value = getnextarg(&cursor);
    int mode = publish ? kWriteAndPublish : kWrite;
    if (empty(value)) {
        if (!publish) {
            errplog(kLogCode, "Empty 3rd Argument in ___WriteConfiguration( %s ) (%s %s ...)",
                    line.c_str(), type, attribute);
            return 0;
        }
        mode = kPublish;
    }
    CObjectModel* model = GetObjectModel();
    if (model == nullptr || !model->WriteTypeSymbol(type, attribute, value ? value : "", mode)) {
        errplog(kLogCode, "Error in ___WriteConfiguration( %s ) (%s %s %s)", line.c_str(), type,
                attribute, value ? value : "");
        return kWriteFailed;
    }
    return 0;
}
