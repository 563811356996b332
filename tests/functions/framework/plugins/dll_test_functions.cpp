// The plug-in library tests' main library: functions that record what they receive, use the
// callbacks, keep their context, change the current folder and throw; condition functions of each
// kind and one of a kind the registry refuses; descriptors with padded names, a second one of a
// name and one naming a missing export. The tests read what it recorded through its exported
// variables.
#include "interfaces/dll_callback_block.h"
#include "script/expr_eval_state.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

extern "C" {

char DllSeenArgument[256];
char DllSeenText[256];
char DllSeenMessage[16];

namespace {

DllCallbackBlock* keptBlock = nullptr;

void Record(char* into, const char* text) {
    std::snprintf(into, 256, "%s", text != nullptr ? text : "(null)");
}

} // namespace

int DllEcho(DllCallbackBlock*, const char* argument, const char* text) {
    Record(DllSeenArgument, argument);
    Record(DllSeenText, text);
    return 5;
}

int DLLECHO(DllCallbackBlock*, const char*, const char*) {
    return 99;
}

// Callback 9 into a 4-byte buffer for the message of the argument's id.
int DllMessage(DllCallbackBlock* block, const char* argument, const char*) {
    std::memset(DllSeenMessage, 'x', sizeof DllSeenMessage);
    return block->messageText(block->context, argument, DllSeenMessage, 4);
}

// Callback 1 for the function named by the argument, with the argument "seen"; asks only
// whether the function is known when the text says so.
int DllCall(DllCallbackBlock* block, const char* argument, const char* text) {
    return block->callFunction(block->context, argument, "seen", text);
}

int DllKeep(DllCallbackBlock* block, const char*, const char*) {
    keptBlock = block;
    return block->referenceCount(block->context, 1);
}

int DllKeptCount(DllCallbackBlock*, const char*, const char*) {
    return keptBlock->referenceCount(keptBlock->context, 0);
}

int DllKeptRelease(DllCallbackBlock*, const char*, const char*) {
    return keptBlock->referenceCount(keptBlock->context, 2);
}

int DllChdir(DllCallbackBlock*, const char*, const char*) {
    return chdir("/");
}

int DllThrows(DllCallbackBlock*, const char*, const char*) {
    throw std::runtime_error("the library fails");
}

int dllCond0(EvalState* state) {
    return state->setResultBool(state, 1);
}

int dllCond1(EvalState* state, const ExprNode* a) {
    return state->setResultInt(state, state->getInt(state, a) + 1);
}

int dllCond2(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return state->setResultInt(state, state->getInt(state, a) + state->getInt(state, b));
}

int dllCond3(EvalState* state, const ExprNode* a, const ExprNode* b, const ExprNode* c) {
    return state->setResultInt(state, state->getInt(state, a) + state->getInt(state, b) +
                                          state->getInt(state, c));
}

int dllCondBad(EvalState* state) {
    return state->setResultBool(state, 1);
}

namespace {

DllFunctionDescriptor descriptors[] = {
    {nullptr, "  DllEcho\t ", "Records its argument and text", nullptr, 0},
    {nullptr, "DLLECHO", "A second function of the name", nullptr, 0},
    {nullptr, "DllMessage", nullptr, nullptr, 0},
    {nullptr, "DllCall", " ", nullptr, 0},
    {nullptr, "DllMissing", "No export of this name", nullptr, 0},
    {nullptr, "DllKeep", nullptr, nullptr, 0},
    {nullptr, "DllKeptCount", nullptr, nullptr, 0},
    {nullptr, "DllKeptRelease", nullptr, nullptr, 0},
    {nullptr, "DllChdir", nullptr, nullptr, 0},
    {nullptr, "DllThrows", nullptr, nullptr, 0x4000},
    {nullptr, "dllCond0", nullptr, nullptr, kDllCondition0},
    {nullptr, "dllCond1", nullptr, nullptr, kDllCondition1},
    {nullptr, "dllCond2", nullptr, nullptr, kDllCondition2},
    {nullptr, "dllCond3", nullptr, nullptr, kDllCondition3},
    {nullptr, "dllCondBad", nullptr, nullptr, 0x30000},
};
DllFunctionDescriptor* table[] = {
    &descriptors[0],  &descriptors[1],  &descriptors[2],  &descriptors[3],
    &descriptors[4],  &descriptors[5],  &descriptors[6],  &descriptors[7],
    &descriptors[8],  &descriptors[9],  &descriptors[10], &descriptors[11],
    &descriptors[12], &descriptors[13], &descriptors[14], nullptr,
};

} // namespace

void QEL_Identify(DllFunctionDescriptor*** functions, void** reserved, const char** title,
                  const char** information) {
    *functions = table;
    *reserved = table;
    *title = "Test library";
    *information = "Functions for the tests";
}
}
