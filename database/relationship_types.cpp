// Reads the relationship types of RELATIONSHIP_TYPE into a terminated array of entries: one entry
// per row whose two entity types are the same, two (as defined and reversed) for any other row.
#include "database/relationship_types.h"

#include "database/connection_base.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_variant.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int kTextBuffer = 256; // wide characters, the NUL included

constexpr const char16_t* kParentKey = u"PARENT_QELKEY";
constexpr const char16_t* kChildKey = u"CHILD_QELKEY";

// A new text buffer holding the text, cut to 255 characters.
std::unique_ptr<WCHAR[]> NewText(std::u16string_view text) {
    auto buffer = std::make_unique<WCHAR[]>(kTextBuffer);
    const size_t length = std::min<size_t>(text.size(), kTextBuffer - 1);
    std::copy_n(text.data(), length, buffer.get());
    buffer[length] = u'\0';
    return buffer;
}

int TextLength(const std::unique_ptr<WCHAR[]>& text) {
    return static_cast<int>(std::u16string_view(text.get()).size());
}

std::u16string_view View(const std::unique_ptr<WCHAR[]>& text) {
    return text ? std::u16string_view(text.get()) : std::u16string_view();
}

// Failures of the reading are COM errors, as those of the recordset itself.
void Check(HRESULT hr) {
    if (FAILED(hr))
        _com_issue_error(hr);
}

// The text of the named column of the current row; a NULL (or any value without a text form)
// raises the conversion's COM error.
std::unique_ptr<WCHAR[]> ColumnText(Fields* fields, const char16_t* column) {
    const CComVariant value = fields->GetItem(CComVariant(column))->GetValue();
    CComVariant text;
    Check(text.ChangeType(VT_BSTR, &value));
    return NewText(std::u16string_view(text.bstrVal, SysStringLen(text.bstrVal)));
}

bool HasColumn(Fields* fields, std::u16string_view name) {
    const LONG count = fields->GetCount();
    for (LONG i = 0; i < count; ++i) {
        const CComBSTR column = fields->GetItem(CComVariant(i))->GetName();
        const std::u16string_view found(column.m_str, column.Length());
        if (std::equal(found.begin(), found.end(), name.begin(), name.end(),
                       [](char16_t a, char16_t b) {
                           auto upper = [](char16_t c) {
                               return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
                           };
                           return upper(a) == upper(b);
                       }))
            return true;
    }
    return false;
}

// The number of rows of RELATIONSHIP_TYPE now.
int CountRows(_Connection* connection) {
    _RecordsetPtr count;
    Check(count.CreateInstance("ADODB.Recordset"));
    Check(count->Open(CComVariant(u"SELECT count(*) from RELATIONSHIP_TYPE"),
                      CComVariant(static_cast<IDispatch*>(connection)), adOpenForwardOnly,
                      adLockReadOnly, adCmdText));
    const CComVariant first = count->GetFields()->GetItem(CComVariant(LONG{0}))->GetValue();
    CComVariant value;
    Check(value.ChangeType(VT_I4, &first));
    count->Close();
    return value.lVal;
}

} // namespace

int FillRelationship(RelationshipTypeEntry* at, std::u16string_view id,
                     std::u16string_view parentType, std::u16string_view childType,
                     std::u16string_view table, const char16_t* parentField,
                     const char16_t* childField) {
    RelationshipTypeEntry& forward = at[0];
    forward.id = NewText(id);
    forward.parentType = NewText(parentType);
    forward.parentTypeLength = TextLength(forward.parentType);
    forward.childType = NewText(childType);
    forward.childTypeLength = TextLength(forward.childType);
    forward.table = NewText(table);
    // Case counts: "QEL.DOC" and "qel.doc" are two types. A relationship of a type with itself
    // is stored from the child's side.
    const bool sameType = View(forward.parentType) == View(forward.childType);
    forward.parentColumn = NewText(parentField ? parentField : sameType ? kChildKey : kParentKey);
    forward.childColumn = NewText(childField ? childField : sameType ? kParentKey : kChildKey);
    if (sameType)
        return 1;
    RelationshipTypeEntry& reverse = at[1];
    reverse.id = NewText(id);
    reverse.parentType = NewText(View(forward.childType));
    reverse.parentTypeLength = forward.childTypeLength;
    reverse.childType = NewText(View(forward.parentType));
    reverse.childTypeLength = forward.parentTypeLength;
    reverse.table = NewText(table);
    reverse.parentColumn = NewText(childField ? childField : kChildKey);
    reverse.childColumn = NewText(parentField ? parentField : kParentKey);
    return 2;
}

bool CConnectionBase::ReadRelationshipTypes(_Connection* connection,
                                            RelationshipTypeArray& entries) {
    entries.reset();
    if (connection == nullptr)
        return false;
    try {
        const int rows = std::max(CountRows(connection), 0);

        _RecordsetPtr records;
        Check(records.CreateInstance("ADODB.Recordset"));
        Check(records->Open(CComVariant(u"RELATIONSHIP_TYPE"),
                            CComVariant(static_cast<IDispatch*>(connection)), adOpenForwardOnly,
                            adLockReadOnly, adCmdTableDirect));
        const FieldsPtr fields = records->GetFields();
        const bool hasTable = HasColumn(fields, u"TABLENAME");
        const bool hasParentField = HasColumn(fields, u"PARENT_FIELD_NAME");
        const bool hasChildField = HasColumn(fields, u"CHILD_FIELD_NAME");

        // Room for two entries per counted row and the terminator; rows added since the count
        // are not read, so the array cannot overrun.
        RelationshipTypeArray read = std::make_unique<RelationshipTypeEntry[]>(2 * rows + 1);
        int next = 0;
        for (int row = 0; row < rows && !records->GetEOF(); ++row, records->MoveNext()) {
            const std::unique_ptr<WCHAR[]> id = ColumnText(fields, u"RELATIONSHIP_ID");
            const std::unique_ptr<WCHAR[]> parentType = ColumnText(fields, u"PARENT_ENTITY");
            const std::unique_ptr<WCHAR[]> childType = ColumnText(fields, u"CHILD_ENTITY");
            const std::unique_ptr<WCHAR[]> table =
                hasTable ? ColumnText(fields, u"TABLENAME") : NewText(kDefaultRelationshipTable);
            const std::unique_ptr<WCHAR[]> parentField =
                hasParentField ? ColumnText(fields, u"PARENT_FIELD_NAME") : nullptr;
            const std::unique_ptr<WCHAR[]> childField =
                hasChildField ? ColumnText(fields, u"CHILD_FIELD_NAME") : nullptr;
            next += FillRelationship(&read[next], View(id), View(parentType), View(childType),
                                     View(table), parentField.get(), childField.get());
        }
        records->Close();
        // The entries after the last filled one are still empty: the first is the terminator.
        entries = std::move(read);
        return true;
    } catch (const _com_error&) {
        // Entries read before the failure are freed with the local array, never handed out.
        return false;
    }
}
