#pragma once
// IVantrelApplication, the dual interface of the application object that makes the sessions; a
// session hands it back to its client. Its methods are declared by the application object.

#include "platform/com/dispatch.h"

// {17D20D02-B102-4931-BDE1-2E37CE5940F1}
inline constexpr IID IID_IVantrelApplication = {
    0x17D20D02, 0xB102, 0x4931, {0xBD, 0xE1, 0x2E, 0x37, 0xCE, 0x59, 0x40, 0xF1}};

struct IVantrelApplication : IDispatch {
    static constexpr const IID& kIid = IID_IVantrelApplication;
};
