// The selection's methods that are not available: each answers E_NOTIMPL.
#include "dataobjects/vantrel_selection.h"

HRESULT CVantrelSelection::RemoveRecId(LONG) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::Remove(LONG) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::GetPosAtRecId(LONG, LONG*) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::GetPosNearSortValue(BSTR, LONG*) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::Clone(IVantrelSelection**) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::PutRecId(LONG, LONG) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::GetRecordAt(LONG, IRecordBuffer**) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::PutRecordAt(LONG, IRecordBuffer*) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::GetRecordByKey(IRecordBuffer*, IRecordBuffer**, LONG*) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::GetRecordAtRecId(LONG, IRecordBuffer**) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::EnumSelection(IRecBufFunction*) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::Serialize(LONG) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::DeSerialize(LONG) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::HasHiddenElements(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
