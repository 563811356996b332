#include "dataobjects/drag_source_selection.h"

DragSourceSelection::DragSourceSelection(ISession*, IVantrelFolder*, IVantrelSelection*) {}

DragSourceSelection::~DragSourceSelection() {}
