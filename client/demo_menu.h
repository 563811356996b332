#pragma once
// The menu part of the demonstration session: on a demo database with the demo configuration,
// the demo user's session builds the menu MAIN for a record of the demo folder ELEMENT (a
// DEMO.DRAWING, derived from DEMO.ITEM) and prints each item's text, command and command id,
// submenus indented, the parent type's items included.

void ShowMenu();
