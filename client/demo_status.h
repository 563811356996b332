#pragma once
// The status part of the demonstration session: the demo user's session on a new demo database
// shows the status model of the demo configuration and the transitions that apply to the drawing
// "Status demo", changes its status with "___ChangeStatus" and shows the log row of the change,
// then asks for a change the drawing cannot take.

void ShowStatusChange();
