#include "platform/com/storage_medium.h"

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr)
        return;
    switch (medium->tymed) {
    case TYMED_HGLOBAL:
        GlobalFree(medium->hGlobal);
        break;
    case TYMED_ISTREAM:
        if (medium->pstm != nullptr)
            medium->pstm->Release();
        break;
    case TYMED_ISTORAGE:
        if (medium->pstg != nullptr)
            medium->pstg->Release();
        break;
    default:
        break;
    }
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
}
