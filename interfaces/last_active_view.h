#pragma once
// The session's last active view as the folders reach it: the client view a menu command started
// from is remembered, and the first record later inserted into that view's folder is focused in
// it. Implemented by the session's LastActiveViewBeforeInsert; used on the threads that call the
// session, without a lock.

#include "platform/com/win_types.h"

class ILastActiveView {
public:
    // Remembers the client view that the text names (the hexadecimal digits of the handle the
    // client registered for it, view_base_interface.h) once the client confirmed it as a live
    // view; forgets the one remembered before in any case.
    virtual void Remember(const char* viewText) = 0;
    // When the remembered view shows the folder of that name (case ignored): the client is told
    // (NotifyAction 1024 with the view's text and the record id), the view forgotten, and the
    // answer true; else false.
    virtual bool NotifyInserted(const char16_t* folderName, LONG recordId) = 0;

protected:
    ~ILastActiveView() = default;
};
