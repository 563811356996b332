#pragma once
// The text-list part of the demonstration session: the choice lists a folder hands to a client
// by id (a built-in list, values of a field over a query, attribute values of the configuration).

void ShowTextLists();
