#pragma once
// The element-links part of the demonstration session: the link table of the demo configuration
// dumped, the demo's drawings "Link demo 1" and "Link demo 2" linked through "___LinkElement", a
// link of a drawing with itself (4) and one that would make a cycle (6) refused.

void ShowElementLinks();
