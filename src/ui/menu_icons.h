#pragma once
#include <QIcon>

// The 16×16 pictures of the main menu's items, drawn here.
// Names: open save exit restart terminal panel keyboard memory cpu pause step
// run speed slow fast arrange settings help about. An unknown name gives a null icon.
QIcon MenuIcon(const char* name);
