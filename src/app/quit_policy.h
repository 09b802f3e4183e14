// How the user quits the program while a read of a file holds the window:
// the progress window is modal, so the quit key would reach it and the
// window manager's close request for the main window is dropped by Qt.
// Both are taken as a quit asked, which closes the main window once the
// read has been given up.
#pragma once

// Has every read's progress window watch for a quit so (see ReadUserFile).
// Called once at start-up.
void InstallQuitDuringReads();
