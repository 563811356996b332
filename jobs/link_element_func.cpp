/*
 * Turns a script call into one link between the context's record and a second record. Execute
 * parses the argument with the session's substitution, finds the second record by element key or
 * by name, and passes both with the options to the session's LinkElement. The context's record
 * goes first and so takes the parent side. Failures before that last step return this function's
 * own codes; afterwards the link's result is returned as it is.
 */
#include "jobs/link_element_func.h"

#include "base/auto_char_ptr.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/named_record_buffer.h"
#include "functions/framework/builtin_log.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/link_element.h"
#include "jobs/link_element_args.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"

#include <string_view>

namespace {

constexpr int kNoContext = 6;
constexpr int kInvalidArgument = 5;
constexpr int kLogCode = 3790;

// The first record of the folder ELEMENT whose QELKEY is the number, or null.
CComPtr<IRecordBuffer> ElementOfKey(ISession& session, const std::string& number) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    CComPtr<IRecordBuffer> record;
    const CComBSTR criterion(std::string_view("QELKEY = " + number));
    // The order of the chain matters: each call uses what the one before it delivered, and the
    // count is tested before record 0 is fetched. The CComPtr holders release the folder and
    // selection on every way out.
    if (FAILED(session.GetFolder(CComBSTR(u"ELEMENT"), &folder)) || folder == nullptr ||
        FAILED(folder->CreateSelection(&selection)) || selection == nullptr ||
        FAILED(selection->ClearCriteria()) || FAILED(selection->And(criterion)) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)) || count < 1 ||
        FAILED(selection->GetRecordAt(0, &record)))
        return nullptr;
    return record;
}

LinkOptions OptionsOf(const jobs::LinkElementArgs& args) {
    LinkOptions options;
    // The pairs are joined again with "=", whichever separator the argument used: "NAME;value"
    // becomes "NAME=value", and a name alone becomes "NAME=".
    for (const auto& [name, value] : args.options)
        options.push_back(platform::com::AnsiToWide(name + "=" + value));
    return options;
}

} // namespace

int CLinkElement_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return kNoContext;
    // The log line gets the argument as it was passed, before substitution, with an empty text in
    // place of null.
    const auto invalid = [&](const char* why) {
        builtins::LogCallLine(kLogCode, session, wd, "%s \"%s\" -> (%d)Argument 1 invalid%s",
                              GetName(), argument != nullptr ? argument : "", kInvalidArgument,
                              why);
        return kInvalidArgument;
    };
    const std::optional<jobs::LinkElementArgs> args =
        jobs::ParseLinkElementArgs(argument, [&](const std::string& word) {
            // The substituted text is copied into the returned string while its holder still
            // exists.
            const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, word.c_str())));
            return std::string(substituted.text());
        });
    // A first word that was not blank can still become empty through substitution, so the record
    // is tested as well as the parse result.
    if (!args || empty(args->record.c_str()))
        return invalid(" (empty)");

    CComPtr<IRecordBuffer> other;
    // The word is read after substitution, so a substituted text can supply the whole "QELKEY=..."
    // form.
    const jobs::KeyWord key = jobs::ReadKeyWord(args->record);
    switch (key.kind) {
    case jobs::KeyWord::Kind::kNumber:
        other = ElementOfKey(*session, key.number);
        if (other == nullptr)
            return kInvalidArgument;
        break;
    case jobs::KeyWord::Kind::kInvalid:
        // Anything but one number could carry SQL into the selection.
        return invalid("");
    case jobs::KeyWord::Kind::kNone: {
        NamedRecordBufferEntry* named = GetNamedRecordBuffers() != nullptr
                                            ? GetNamedRecordBuffers()->Find(args->record.c_str())
                                            : nullptr;
        if (named == nullptr || named->GetCurrent() == nullptr)
            return invalid("");
        // The CComPtr takes its own reference, which keeps the record alive during the link.
        other = named->GetCurrent();
        break;
    }
    }

    LinkElement& links = session->GetLinkElement();
    const LinkOptions options = OptionsOf(*args);
    // The wide id is a temporary that lives until LinkById returns. A context without a record is
    // not tested here: the link methods answer it with kMissing.
    if (args->id)
        return links.LinkById(wd->getIRecordBuffer(), other,
                              platform::com::AnsiToWide(*args->id).c_str(), options);
    return links.Link(wd->getIRecordBuffer(), other, options);
}
