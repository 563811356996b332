#pragma once
// The registration record the menu builder fills for one menu item and hands to the menu command
// table. The texts are borrowed: the table copies what it keeps. Clear it to all null before use.

struct MenuCommandDesc {
    const char* group = nullptr;
    const char* command = nullptr;
    const char* argument = nullptr;
    const char* bitmap = nullptr;
    const char* text = nullptr;
    const char* tooltip = nullptr;
    const char* reserved = nullptr; // filled by the menu builder, not read by the table
};
