#pragma once

// The host's whole run: crash filter, log folder, native log, Qt application, main window, app
// start and event loop. Answers the process exit code: 0 after a normal end, 1 when the window
// (or the app's view in it) could not be made.
int RunHost(int argc, char** argv);
