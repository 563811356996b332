#pragma once
// DragSourceSelection: the scope of a drop of own data in which the handler finds the dropped
// selection as the session's named selection "DRAGSOURCE": an entry made for the folder with the
// selection pushed onto it, popped and deleted when the scope ends. Used on the drop's thread only.

struct ISession;
struct IVantrelFolder;
struct IVantrelSelection;
class NamedSelection;

class DragSourceSelection {
public:
    DragSourceSelection(ISession* session, IVantrelFolder* folder, IVantrelSelection* selection);
    ~DragSourceSelection();
    DragSourceSelection(const DragSourceSelection&) = delete;
    DragSourceSelection& operator=(const DragSourceSelection&) = delete;

private:
    NamedSelection* m_registry = nullptr;
};
