#pragma once
// CField, the field object of a record: a column's name and ADO type description, its current
// value, the value it had when read (the original value) and a modified flag, behind IWydField.
// Made only by the server, with a reference count of 0 (the creator takes the first reference);
// QueryInterface with IID_NULL gives the object itself without a reference. The count is atomic;
// the members are not guarded: whoever holds a field uses it on one thread at a time.

#include "interfaces/db_record.h"
#include "interfaces/wyd_field_interface.h"
#include "platform/ado/field.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_object.h"
#include "platform/com/com_variant.h"

#include <string>

class CRecordBuffer;

class CField : public platform::com::ComObject<CField, IDBField> {
public:
    // A new field object with count 0 in *out: S_OK, or E_OUTOFMEMORY and null.
    static HRESULT CreateInstance(CField** out);

    // Fills the field from a column of the owner's recordset: name, numeric scale, type, defined
    // size and precision, and with withValue the column's value of the current row (without it
    // the values keep their type with a zero payload). Returns 1.
    int InitFromAdoField(Field* adoField, CRecordBuffer* owner, bool withValue);
    // Fills the field as a copy of source owned by owner: its description and, with withValues,
    // its modified flag, its value as get_value gives it (converting the source's stored value)
    // and its original value; without values the three values become the integer 0. Returns 1.
    int FetchValue(IWydField* source, CRecordBuffer* owner, bool withValues);
    // A copy of value becomes the original value; the modified flag stays.
    HRESULT PutOriginalValue(VARIANT value);
    // The text get_value gives, as a narrow text, when it needs no conversion: the value of a
    // numeric type already stored as a plain number text (digits, signs, points), as get_value
    // leaves it. False (out empty) for any other value, which only get_value gives. Changes
    // nothing.
    bool GetPlainNumberText(std::string& out) const;
    int GetModifiedFlag(short* out) override;
    int SetModifiedFlag(short flag);
    // The current value (as get_value gives it, the form a value read from a row takes) becomes
    // the original value and the modified flag 0: the field of a record as the database now
    // holds it.
    void KeepValueAsOriginal();

    // IWydField.
    HRESULT get_ActualSize(LONG* pActualSize) override;
    HRESULT get_Attributes(LONG* pAttribute) override;
    HRESULT put_Attributes(LONG attribute) override;
    HRESULT get_DefinedSize(LONG* pDefinedSize) override;
    HRESULT put_DefinedSize(LONG definedSize) override;
    HRESULT get_Name(BSTR* pName) override;
    HRESULT get_NumericScale(BYTE* NumericScale) override;
    HRESULT put_NumericScale(BYTE numericScale) override;
    HRESULT get_OriginalValue(VARIANT* pOriginalValue) override;
    HRESULT get_Precision(BYTE* pPrecision) override;
    HRESULT put_Precision(BYTE precision) override;
    HRESULT get_Type(LONG* pType) override;
    HRESULT put_Type(LONG type) override;
    HRESULT get_UnderlyingValue(VARIANT* pUnderlyingValue) override;
    // The current value; numbers of the numeric types come back as texts with a point and as many
    // decimals as the numeric scale (their own decimals when the column has none, scale 255), and
    // texts YYYYMMDD in date columns as dates. The stored
    // value itself is changed to the text (numeric) or date form on the way.
    HRESULT get_value(VARIANT* pValue) override;
    // The first change after the flag was 0 keeps the current value as the original value; the
    // flag becomes -1 even when the value does not change. A field of a record (one with an
    // owner) refuses a text that is not wholly a number in the user's locale for a number type
    // (the numeric group, the integer types, currency), or that is neither a date in the user's
    // locale nor exactly eight digits YYYYMMDD of a day for a date type: the failed conversion's
    // HRESULT (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW), nothing changed. An empty text is taken.
    HRESULT put_value(VARIANT value) override;
    HRESULT AppendChunk(VARIANT Data) override;
    HRESULT GetChunk(LONG Length, VARIANT* pvar) override;
    HRESULT get_DataFormat(IUnknown** ppiDF) override;
    HRESULT put_DataFormat(IUnknown* piDF) override;

protected:
    // Answers IID_IDBField, the database layer's view of the object, besides its COM interface.
    void* FindInterface(REFIID iid) override;

private:
    CField() = default;
    ~CField() override = default;

    HRESULT GetNumericValue(VARIANT* pValue);
    HRESULT GetDateValue(VARIANT* pValue);

    CComBSTR m_name;
    BYTE m_numericScale = 0;
    BYTE m_precision = 0;
    LONG m_type = vtlEmpty;
    CComVariant m_value;
    LONG m_actualSize = 0;
    LONG m_definedSize = 0;
    LONG m_attributes = 0;
    CComVariant m_underlyingValue;
    CComVariant m_originalValue;
    SHORT m_modified = 0;
    CRecordBuffer* m_owner = nullptr;
};
