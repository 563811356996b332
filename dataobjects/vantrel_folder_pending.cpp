// The folder's interface methods that are not available: each answers E_NOTIMPL.
#include "dataobjects/vantrel_folder.h"

HRESULT CVantrelFolder::GetDropEffect(IViewBase*, LONG, LONG, LONG, LONG*) {
    return E_NOTIMPL;
}

HRESULT CVantrelFolder::DoDrop(IViewBase*, LONG, LONG, LONG) {
    return E_NOTIMPL;
}

HRESULT CVantrelFolder::PutSelectionInDataSource(IVantrelSelection*, LONG*, LONG*) {
    return E_NOTIMPL;
}
