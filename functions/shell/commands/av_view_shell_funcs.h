#pragma once
// av_view() and zqvview(): the viewers of the former product, refused with a log line.

#include "functions/shell/shell_func.h"

class av_view_ShellFunc : public CShellFunc {
public:
    av_view_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // Log 4718 "___Shell: av_view() not supported with <full title> <generation> any more": -1.
    int Execute(const char* command) override;
};

class zqvview_ShellFunc : public CShellFunc {
public:
    zqvview_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The same line for zqvview(): -1.
    int Execute(const char* command) override;
};
