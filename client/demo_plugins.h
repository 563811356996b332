#pragma once
// The plug-in part of the demonstration session: on a demo database whose element type DEMO.ITEM
// has a module of the sample library "vtlsample.dll" and one of the sample .NET assembly beside
// the module, the demo user's session calls each sample function from a context on the demo
// folder ELEMENT with the argument "$(USERID)" and prints its result.

void ShowPlugins();
