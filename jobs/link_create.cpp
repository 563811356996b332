// LinkElement::CreateLink: one relationship row written after the database's cycle check, under
// the database's link lock, in one transaction with the check that both elements are still there.
#include "jobs/link_element.h"

#include "base/kernel_rights.h"
#include "database/operation_unit.h"
#include "database/relationship_types.h"
#include "interfaces/db_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/wyd_field_interface.h"
#include "jobs/link_check.h"
#include "jobs/wide_text_case.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant_compare.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace {

constexpr std::u16string_view kNoRecursiveCheck = u"__NoRecursiveCheck__";
constexpr std::u16string_view kDbSync = u"__DbSync__";

CComVariant Value(IRecordBuffer* record, const char16_t* field) {
    CComVariant value;
    record->GetValue(CComVariant(field), &value);
    return value;
}

// A key as the check takes it: the number with five decimals and a point, whatever the thread's
// locale; a key that is no number as its text.
std::string KeyText(const VARIANT& key) {
    CComVariant number;
    if (SUCCEEDED(number.ChangeType(VT_R8, &key))) {
        char text[400];
        const auto written =
            std::to_chars(text, text + sizeof text, number.dblVal, std::chars_format::fixed, 5);
        return std::string(text, written.ptr);
    }
    CComVariant text;
    return SUCCEEDED(text.ChangeType(VT_BSTR, &key)) ? platform::com::BstrToAnsi(text.bstrVal)
                                                     : std::string();
}

bool SameKeys(const CComVariant& first, const CComVariant& second) {
    if (first.vt == VT_NULL && second.vt == VT_NULL)
        return true;
    return first.vt == second.vt && VarCmp(&first, &second, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

bool HasField(IRecordBuffer* record, const char16_t* name) {
    CComPtr<IWydField> field;
    return SUCCEEDED(record->GetField(CComVariant(name), &field)) && field != nullptr;
}

// Blank: only characters at or below the blank.
bool IsBlank(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

// The switches of the options; the other options' fields are set in the row on the way.
struct Switches {
    bool noCheck = false;
    bool noNotification = false;
};

Switches SetOptionFields(IRecordBuffer* row, const LinkOptions& options) {
    Switches switches;
    for (const std::u16string& option : options) {
        const size_t separator = option.find(u'=');
        const std::u16string_view name = std::u16string_view(option).substr(0, separator);
        const std::u16string value =
            separator == std::u16string::npos ? std::u16string() : option.substr(separator + 1);
        if (name.empty())
            continue;
        if (jobs::EqualNoCase(name, kNoRecursiveCheck))
            switches.noCheck = value.starts_with(u'1');
        else if (jobs::EqualNoCase(name, kDbSync))
            switches.noNotification = !value.starts_with(u'1');
        else
            // A field the row lacks, or a value it refuses, is passed over.
            row->SetValue(CComVariant(std::u16string(name).c_str()), CComVariant(value.c_str()));
    }
    return switches;
}

// The row's position for the check: its text, "0" for an empty field; an empty text, or a value
// without a text form, becomes "0" in the row too.
std::string Position(IRecordBuffer* row) {
    const CComVariant value = Value(row, u"POSITION");
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return "0";
    CComVariant text;
    if (SUCCEEDED(text.ChangeType(VT_BSTR, &value)) && SysStringLen(text.bstrVal) > 0)
        return platform::com::BstrToAnsi(text.bstrVal);
    row->SetValue(CComVariant(u"POSITION"), CComVariant(u"0"));
    return "0";
}

// The error-log code of a link whose transaction cannot begin or commit.
constexpr int kLinkLogCode = 3331;

// Whether the record's row is still in the database: read again into a copy, so that the
// record's own values stay as they are.
bool StillStored(IRecordBuffer* record) {
    CComPtr<IRecordBuffer> copy;
    return SUCCEEDED(record->Duplicate(&copy)) && copy != nullptr && copy->Load(nullptr) == S_OK;
}

// Clears the session's defer flag for its life when asked, and restores it.
class DeferFlagPause {
public:
    DeferFlagPause(ISession& session, bool clear)
        : m_session(session), m_saved(session.IsDeferringDBDataSync()) {
        if (clear)
            m_session.SetDeferDBDataSync(false);
    }
    ~DeferFlagPause() { m_session.SetDeferDBDataSync(m_saved); }
    DeferFlagPause(const DeferFlagPause&) = delete;
    DeferFlagPause& operator=(const DeferFlagPause&) = delete;

private:
    ISession& m_session;
    bool m_saved;
};

} // namespace

int LinkElement::CreateLink(IRecordBuffer* first, IRecordBuffer* second,
                            const RelationshipTypeEntry& entry, const LinkOptions& options) {
    if (first == nullptr || second == nullptr || m_session == nullptr)
        return kMissing;
    const CComVariant firstKey = Value(first, u"QELKEY");
    const CComVariant secondKey = Value(second, u"QELKEY");
    if (SameKeys(firstKey, secondKey))
        return kSameElement;

    CComPtr<IVantrelFolder> folder;
    CComPtr<IRecordBuffer> row;
    if (FAILED(m_session->GetFolder(CComBSTR(entry.table.get()), &folder)) || folder == nullptr ||
        FAILED(folder->CreateBuffer(&row)) || row == nullptr)
        return kNoRow;
    {
        KernelRights rights(m_session->GetKernelRightsCounter());
        row->SetValue(CComVariant(entry.parentColumn.get()), firstKey);
        row->SetValue(CComVariant(entry.childColumn.get()), secondKey);
        row->SetValue(CComVariant(u"RELATIONSHIP_ID"), CComVariant(entry.id.get()));
    }
    const Switches switches = SetOptionFields(row, options);

    // The row holds the second record in a column that does not take the child (a relationship
    // of a type with itself stores the first record as the child): the check gets the keys the
    // other way round, so that it sees them as they will stand in the row.
    jobs::LinkCheckValues check{KeyText(secondKey), KeyText(firstKey),
                                platform::com::WideToAnsi(entry.id.get()), Position(row)};
    if (!jobs::StartsWithNoCase(entry.childColumn.get(), u"CHILD"))
        std::swap(check.childKey, check.parentKey);

    // No other link of this database is checked or inserted until this one is in; the
    // transaction keeps another session from deleting either element before the link is in.
    const jobs::LinkLock lock(m_session);
    const IDBFolder* rowFolder = DBFolderOf(folder);
    COperationUnit unit(m_session, rowFolder ? rowFolder->GetConnectionHandle() : 0, kLinkLogCode);
    if (!unit.IsOpen())
        return kCheckFailed;
    if (!StillStored(first) || !StillStored(second))
        return kMissing;
    if (!switches.noCheck) {
        const int result =
            jobs::CheckLink(m_session, rowFolder ? rowFolder->GetConnectionHandle() : -1, check);
        if (result == jobs::kLinkExists)
            return kMissing;
        if (result == jobs::kLinkWouldCycle)
            return kCycle;
        if (result != jobs::kLinkMayBeMade)
            return kCheckFailed;
    }

    const std::string user = m_session->GetEnvString("USERID");
    if (HasField(row, u"OWNER") && !IsBlank(user)) {
        KernelRights rights(m_session->GetKernelRightsCounter());
        row->SetValue(CComVariant(u"OWNER"), CComVariant(std::string_view(user)));
    }
    const std::string group = m_session->GetEnvString("ACTIVE_GROUP");
    if (HasField(row, u"OWNER_GROUP") && !IsBlank(group)) {
        KernelRights rights(m_session->GetKernelRightsCounter());
        row->SetValue(CComVariant(u"OWNER_GROUP"), CComVariant(std::string_view(group)));
    }
    const DeferFlagPause pause(*m_session, switches.noNotification);
    const HRESULT inserted = row->Insert();
    if (inserted != S_OK)
        return inserted;
    return unit.Commit() ? S_OK : kCheckFailed;
}
