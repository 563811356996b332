#pragma once
// The drag-and-drop part of the demonstration session: on a demo database with the demo
// configuration, drawings of the demo folder DEMO_DOCUMENT with their document files are dragged
// (the formats, files and effects the drag puts into the data source) and dropped on the demo
// folder ELEMENT, whose handler shows its argument in the status line; then a file and a mail
// message are dropped there.

void ShowDragAndDrop();
