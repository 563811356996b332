// The folder's interface methods that are not available: each answers E_NOTIMPL.
#include "dataobjects/vantrel_folder.h"

HRESULT CVantrelFolder::GetTextListFromID(BSTR, LONG*, BSTR*) {
    return E_NOTIMPL;
}
