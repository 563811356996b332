#pragma once
// The record-write part of the demonstration session: a record of a demo database inserted,
// updated and deleted through a folder's record buffer by the logged-in demo user, and the change
// journal's rows: once on a database of each server personality.

void ShowRecordWrite();
