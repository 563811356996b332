#pragma once
// The built-in functions that hand one command to the client:
// - "___VantrelInfo": the client's information dialog ("InfoDialog"); the client's result.
// - "___OpenHelp": runs "shellExecute(open '$(HELPFILE)')" through "___Shell" with the caller's
//   text; its result.
// - "___ShowWebViewWindow" and "___CopyFilesToLocal" (argument: a text, substituted): the
//   commands "ShowWebViewWindow" and "CopyFilesToLocal" with the context's folder, selection and
//   record and the text; the client's result, -1 without a tagged context or for an empty text.
//   A copy the client made (0) is written to the event log as a file download with the text.

#include "functions/framework/public_func_vtl.h"

class CInfoDialog_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class COpenHelp_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CShowWebViewWindow_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CCopyFilesToLocal_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
