#pragma once

class QWidget;

// A termination request (SIGTERM: a session's end, `kill`) closes the main
// window as its close box does, so the program ends through its one ending.

// Catches the signal from now on; a request that comes before the windows
// exist waits for them. Call once, before the application object is made.
void CatchTermination();

// From the event loop on, a request closes `mainWindow` (at once for one
// that came earlier).
void CloseOnTermination(QWidget* mainWindow);
