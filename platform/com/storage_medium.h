#pragma once
// Uniform data transfer in the Windows shape: the description of a piece of data (FORMATETC:
// clipboard format, aspect, item index, media) and the medium that carries it (STGMEDIUM: a
// global memory block, a stream or a storage), with ReleaseStgMedium, which gives up what a
// medium holds. A medium belongs to one owner, who releases it once.

#include "platform/com/storage.h"
#include "platform/com/stream.h"
#include "platform/os/clipboard_format.h"

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;

constexpr DWORD DVASPECT_CONTENT = 1;

constexpr HRESULT DV_E_FORMATETC = MakeHResult(0x80040064u);

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DWORD dwAspect; // DVASPECT_CONTENT
    LONG lindex;    // the item's index, -1 for all the data
    DWORD tymed;    // TYMED_ bits: the media the data is or may be given on
};

struct STGMEDIUM {
    DWORD tymed; // one TYMED_ value: which member is set
    union {
        HGLOBAL hGlobal;
        IStream* pstm;
        IStorage* pstg;
    };
};

// Frees the block or releases the stream or storage, and leaves the medium empty (TYMED_NULL).
void ReleaseStgMedium(STGMEDIUM* medium);
