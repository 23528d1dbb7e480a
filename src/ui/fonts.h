#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

// The faces the machine's windows are laid out for. They come with the
// program in the data folder's "fonts" and are asked for by family only, so
// the windows look the same whatever fonts the host has.

// The faces' files of the data folder: Nimbus Sans and the P052 serif (URW),
// DejaVu Sans, its condensed cut, DejaVu Serif and DejaVu Sans Mono.
const QStringList& FaceFiles();

// Loads every face of `dataFolder`/fonts for this application and makes
// DejaVu Sans the windows' default font. Returns one line for each file that
// could not be loaded (the windows then fall back on the host's faces).
QStringList LoadFaces(const QString& dataFolder);

// The windows' default face: the menus, dialogs and help pages.
QFont DefaultFont();

// The small sans serif of labels, buttons and the message line.
QFont SansFont(int pixels);

// The serif of the front panel's face words and the keyboard's lamp strip.
QFont SerifFont(int pixels);

// The fixed-pitch face of the terminal, register fields and dump cells.
QFont FixedFont(int pixels);

// DejaVu Sans at `pixels`: the keyboard's key labels, the small status and panel texts.
QFont PlainFont(int pixels, bool bold = false);

// The condensed cut of DejaVu Sans: the settings dialog, drawn for a narrow face.
QFont CondensedFont(int pixels);
