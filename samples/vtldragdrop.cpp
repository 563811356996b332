// The plug-in library "vtldragdrop.so" of the demo configuration's folder type ELEMENT: its drag
// and drop functions. Dragging from the folder allows copy and move; the effect functions allow
// the copy; each drop handler shows its argument in the client's status line, the drop of own
// records with the count of the dragged records (the named selection "DRAGSOURCE").
#include "interfaces/dll_callback_block.h"
#include "interfaces/script_literal.h"

#include <string>

namespace {

constexpr int kCopyAndMove = 3;
constexpr int kCopy = 1;

DllFunctionDescriptor dragSupported = {nullptr, "DragSupported",
                                       "Dragging from the folder allows copy and move", nullptr, 0};
DllFunctionDescriptor ownEffect = {nullptr, "GetXDropEffectIntern",
                                   "Own records dropped on no record are copied", nullptr, 0};
DllFunctionDescriptor outsideEffect = {
    nullptr, "GetXDropEffectExtern", "Files and mail dropped on no record are copied", nullptr, 0};
DllFunctionDescriptor recordEffect = {nullptr, "GetDropEffectExtern",
                                      "Files and mail dropped on a record are copied", nullptr, 0};
DllFunctionDescriptor ownDrop = {nullptr, "OnXDropIntern",
                                 "Shows the drop of own records on no record", nullptr, 0};
DllFunctionDescriptor outsideDrop = {nullptr, "OnXDropExtern",
                                     "Shows the drop of files or mail on no record", nullptr, 0};
DllFunctionDescriptor recordDrop = {nullptr, "OnDropExtern",
                                    "Shows the drop of files or mail on a record", nullptr, 0};
DllFunctionDescriptor* functions[] = {&dragSupported, &ownEffect,   &outsideEffect, &recordEffect,
                                      &ownDrop,       &outsideDrop, &recordDrop,    nullptr};

// The handler's argument in the client's status line. "___StatusBar" substitutes its argument:
// the dropped files' names go in as data and are shown as they are named.
int ShowArgument(DllCallbackBlock* block, const char* argument) {
    if (block == nullptr || block->callFunction == nullptr)
        return -1;
    const std::string shown = subst_escape_markers(argument != nullptr ? argument : "");
    return block->callFunction(block->context, "___StatusBar", shown.c_str(), nullptr);
}

// The argument and the number of records of the named selection "DRAGSOURCE".
int ShowDraggedRecords(DllCallbackBlock* block, const char* argument) {
    if (block == nullptr || block->substitute == nullptr || block->freeText == nullptr)
        return -1;
    char* count = block->substitute(block->context, "#(selection:DRAGSOURCE)");
    std::string text = argument != nullptr ? argument : "";
    text += ", records: ";
    text += count != nullptr ? count : "0";
    if (count != nullptr)
        block->freeText(block->context, count);
    return ShowArgument(block, text.c_str());
}

} // namespace

extern "C" {

void QEL_Identify(DllFunctionDescriptor*** table, void**, const char** title,
                  const char** information) {
    *table = functions;
    *title = "VANTREL drag and drop of the demo folder ELEMENT";
    *information = "DragSupported, the drop effects and the drop handlers";
}

int DragSupported(DllCallbackBlock*, const char*, const char*) {
    return kCopyAndMove;
}

int GetXDropEffectIntern(DllCallbackBlock*, const char*, const char*) {
    return kCopy;
}

int GetXDropEffectExtern(DllCallbackBlock*, const char*, const char*) {
    return kCopy;
}

int GetDropEffectExtern(DllCallbackBlock*, const char*, const char*) {
    return kCopy;
}

int OnXDropIntern(DllCallbackBlock* block, const char* argument, const char*) {
    return ShowDraggedRecords(block, argument);
}

int OnXDropExtern(DllCallbackBlock* block, const char* argument, const char*) {
    return ShowArgument(block, argument);
}

int OnDropExtern(DllCallbackBlock* block, const char* argument, const char*) {
    return ShowArgument(block, argument);
}
}
