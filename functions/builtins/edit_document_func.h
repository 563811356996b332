#pragma once
// "___EditDocument" and "___xEditDocument": the document file of the context's record opened, or
// made, by the command the record's document type defines for it ("NEW<n>" for a missing file,
// else "OPEN<n>"; the other key when that one is empty), or by the command the argument gives,
// run through "___ShellnoSubst". A document exists when its condition ("-chk=") is above 0, or,
// without one, unless the document type finds its file missing. The command is substituted as a
// shell line: each value it inserts (the record's fields, the document path, a folder name)
// enters it as data, and a value the line cannot carry (a ';', a line break, a parenthesis
// without its match) refuses the call (-1, the substitution's line 4714 and a line 3430). A
// record whose FILE_NAME, FILE_EXT or FILE_TYPE is no plain file name ("/", "\", "." or "..")
// runs nothing either (-1, a line 3430 naming the field). Each function keeps the built-in
// "___CheckExtensionFlags" it runs after the command, looked up once.

#include "functions/framework/public_func_vtl.h"

// Argument: builtins::ParseEditDocumentArgs. "___CheckExtensionFlags" runs before and after.
// -1 without a tagged context, without the write right on the record (nothing runs) or for a
// refused record or value; else the result of "___ShellnoSubst", or 0 when there is no command.
class CEditDocument_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

private:
    CPublicFuncVTL* m_checkExtensionFlags = nullptr;
};

// Argument: builtins::ParseXEditDocumentArgs (question, start path and document piece are
// substituted). Mode 2 on an existing document asks the question first (No or no answer: -1).
// Modes 1 and 2, and a missing document, choose a file: modes 0 and 1 ask the question before
// each file dialog (No: the words "!"; no answer: -1; Yes again after a dialog that failed),
// mode 2 opens the dialog once. Mode 0 on an existing document takes the words "!" without a
// dialog. The command runs with the directory, name and extension of the chosen file appended,
// each a word of the shell line as a substituted value is (a part it cannot carry refuses the
// call: -1, line 3430), then "___CheckExtensionFlags" runs. -1 for a mode
// outside 0 to 2 (line 3430), a refusal or failed choice, or when nothing runs in mode 0 on an
// existing document; else the result of "___ShellnoSubst", or 0 without a command. With the
// session's trace mask holding all bits of 45 each step is logged (3430, " - <step>").
class CXEditDocument_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

private:
    CPublicFuncVTL* m_checkExtensionFlags = nullptr;
};
