#pragma once
// The event-log part of the demonstration session: the demo user logs in to a new demo database,
// updates a record of the demo folder and ends the session; the rows this left in the event log
// are then shown.

void ShowEventLog();
