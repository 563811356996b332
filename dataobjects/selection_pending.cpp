// The selection's snapshot into an object list and back: not available until the selection
// snapshot exists; each answers E_NOTIMPL.
#include "dataobjects/vantrel_selection.h"

HRESULT CVantrelSelection::Serialize(LONG) {
    return E_NOTIMPL;
}

HRESULT CVantrelSelection::DeSerialize(LONG) {
    return E_NOTIMPL;
}
