#pragma once
// The message-box type flags (buttons, icons, default button, modality) and the answer ids of the
// buttons, as the client's MessageBox takes and returns them.

#include "platform/com/win_types.h"

// Button sets (the low four bits of the type).
inline constexpr LONG MB_OK = 0x0;
inline constexpr LONG MB_OKCANCEL = 0x1;
inline constexpr LONG MB_ABORTRETRYIGNORE = 0x2;
inline constexpr LONG MB_YESNOCANCEL = 0x3;
inline constexpr LONG MB_YESNO = 0x4;
inline constexpr LONG MB_RETRYCANCEL = 0x5;
inline constexpr LONG MB_TYPEMASK = 0xF;
// Icons.
inline constexpr LONG MB_ICONSTOP = 0x10;
inline constexpr LONG MB_ICONQUESTION = 0x20;
inline constexpr LONG MB_ICONEXCLAMATION = 0x30;
inline constexpr LONG MB_ICONINFORMATION = 0x40;
// Default button: the first unless one of these marks the second or the third.
inline constexpr LONG MB_DEFBUTTON1 = 0x0;
inline constexpr LONG MB_DEFBUTTON2 = 0x100;
inline constexpr LONG MB_DEFBUTTON3 = 0x200;
inline constexpr LONG MB_DEFMASK = 0xF00;
inline constexpr LONG MB_TASKMODAL = 0x2000;

// Answer ids of the buttons.
inline constexpr LONG IDOK = 1;
inline constexpr LONG IDCANCEL = 2;
inline constexpr LONG IDABORT = 3;
inline constexpr LONG IDRETRY = 4;
inline constexpr LONG IDIGNORE = 5;
inline constexpr LONG IDYES = 6;
inline constexpr LONG IDNO = 7;
