#pragma once
// IDBRecord and IDBField: what the database layer's statements read and write of a record
// buffer and of a field beyond their COM interfaces: the original values and the modified flags.
// The record buffers and fields of dataobjects/ implement them and answer their IIDs; DBRecordOf
// and DBFieldOf give them without a reference of their own (the caller's interface pointer keeps
// the object).

#include "interfaces/record_buffer_interface.h"
#include "interfaces/wyd_field_interface.h"

// {8F3C6A12-4B7D-4E91-A5C2-6D1E0B9F7A34}
inline constexpr IID IID_IDBRecord = {
    0x8F3C6A12, 0x4B7D, 0x4E91, {0xA5, 0xC2, 0x6D, 0x1E, 0x0B, 0x9F, 0x7A, 0x34}};
// {2E7A9D45-C18B-4F36-9B0E-71D4C3A2E865}
inline constexpr IID IID_IDBField = {
    0x2E7A9D45, 0xC18B, 0x4F36, {0x9B, 0x0E, 0x71, 0xD4, 0xC3, 0xA2, 0xE8, 0x65}};

struct IDBRecord : public IRecordBuffer {
    // The field's original value, its original value replaced, its modified flag (-1 or 0) read
    // and set. E_FAIL when the item names no field.
    virtual HRESULT get_Value(VARIANT item, VARIANT* out) = 0;
    virtual HRESULT put_OriginalValue(VARIANT item, VARIANT value) = 0;
    virtual HRESULT get_ModifiedFlag(VARIANT item, short* out) = 0;
    virtual HRESULT put_ModifiedFlag(VARIANT item, short flag) = 0;
};

struct IDBField : public IWydField {
    // The modified flag (-1 or 0) in *out; its result code.
    virtual int GetModifiedFlag(short* out) = 0;
};

namespace interfaces {
// The object's interface of that IID without a reference of its own, or null.
inline void* Borrow(IUnknown* object, REFIID iid) {
    void* found = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(iid, &found)) || found == nullptr)
        return nullptr;
    object->Release();
    return found;
}
} // namespace interfaces

inline IDBRecord* DBRecordOf(IRecordBuffer* record) {
    return static_cast<IDBRecord*>(interfaces::Borrow(record, IID_IDBRecord));
}
inline IDBField* DBFieldOf(IWydField* field) {
    return static_cast<IDBField*>(interfaces::Borrow(field, IID_IDBField));
}
