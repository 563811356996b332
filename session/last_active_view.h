#pragma once
// LastActiveViewBeforeInsert, a member of the session: the client view from which the user
// started a menu command that may insert a record, with the name of that view's folder, so that
// the client can focus the record once the data-change processing learns of its insert. The
// session variable SetFocusOnNewElement (read once, at the first reset) switches it off with
// "false" or 0. A view is held as the handle its text names, never as a counted reference; its
// pointer is used only after the client confirmed it ("CheckViewPointer"). Used on the threads
// that call the session, without a lock.

#include "interfaces/last_active_view.h"
#include "platform/com/com_bstr.h"

class CVANTRELUser;

class LastActiveViewBeforeInsert : public ILastActiveView {
public:
    // Nothing remembered, the behaviour on; the session is not owned.
    explicit LastActiveViewBeforeInsert(CVANTRELUser* session);
    virtual ~LastActiveViewBeforeInsert();
    LastActiveViewBeforeInsert(const LastActiveViewBeforeInsert&) = delete;
    LastActiveViewBeforeInsert& operator=(const LastActiveViewBeforeInsert&) = delete;

    // Forgets the view, its folder name and the record id; reads the setting the first time.
    void Reset();
    // A text of hexadecimal digits only that names a handle other than 0 goes to SetView while
    // the behaviour is on; any other text ("", "-1A", "0x1A", more than 32 bits) is refused.
    void Remember(const char* viewText) override;
    // Reset; then, when the handle names a view the client confirms (any answer but 0 to
    // "CheckViewPointer"; without a client there is no confirmation) and the behaviour is on, the
    // view is kept with its folder's name upper-cased (nothing when the view gives no folder or
    // the folder no name).
    void SetView(LONG viewHandle);
    bool NotifyInserted(const char16_t* folderName, LONG recordId) override;

private:
    LONG m_view = 0;       // the handle of the remembered view; 0: none
    CComBSTR m_folderName; // upper-cased
    CVANTRELUser* m_session;
    LONG m_recordId = 0; // of the last notification
    bool m_enabled = true;
    bool m_settingRead = false;
};
