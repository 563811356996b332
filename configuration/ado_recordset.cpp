#include "configuration/ado_recordset.h"

#include "base/hresult_check.h"
#include "configuration/config_record.h"
#include "configuration/profile_records.h"
#include "platform/com/com_variant.h"

template <class T>
CADORecordset<T>::CADORecordset(BSTR connectionString, BSTR source)
    : m_connectionString(connectionString), m_source(source) {}

template <class T> CADORecordset<T>::~CADORecordset() {
    m_binding.Release();
    if (m_open)
        m_recordset->raw_Close();
}

template <class T> void CADORecordset<T>::Open(_Connection* connection) {
    if (m_open)
        m_recordset->raw_Close();
    m_open = false;
    m_binding.Release();
    HResultCheck hr;
    hr = m_recordset.CreateInstance("ADODB.Recordset");
    const CComVariant active = connection ? CComVariant(static_cast<IDispatch*>(connection))
                                          : CComVariant(m_connectionString.m_str);
    hr = m_recordset->raw_Open(CComVariant(m_source.m_str), active, adOpenForwardOnly,
                               adLockReadOnly, adCmdText);
    hr = m_recordset.QueryInterface(&m_binding);
    hr = m_binding->BindToRecordset(&m_row);
    m_open = true;
}

template <class T> T& CADORecordset<T>::MoveFirst() {
    CheckOpen();
    HResultCheck hr;
    hr = m_recordset->raw_MoveFirst();
    return m_row;
}

template <class T> T& CADORecordset<T>::MoveNext() {
    CheckOpen();
    HResultCheck hr;
    hr = m_recordset->raw_MoveNext();
    return m_row;
}

template <class T> bool CADORecordset<T>::IsEOF() const {
    CheckOpen();
    VARIANT_BOOL atEnd = VARIANT_TRUE;
    HResultCheck hr;
    hr = m_recordset->get_EOF(&atEnd);
    return atEnd != VARIANT_FALSE;
}

template <class T> void CADORecordset<T>::CheckOpen() const {
    if (!m_open)
        throw static_cast<long>(E_FAIL);
}

template class CADORecordset<CConfigRecord>;
template class CADORecordset<CProfileRecord>;
template class CADORecordset<CGroupRecord>;
