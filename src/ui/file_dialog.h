// The program's file dialog: a real QFileDialog with a size grip and a
// default suffix. Empty when the user cancels.
#pragma once
#include <QString>

class QWidget;

struct TFileDialog {
    QString Caption;
    QString Folder;
    QString Filter;
    QString Suffix;
    QString NewName;    // a save dialog's proposed name; none for an open one
    bool Save = false;
};

QString RunFileDialog(QWidget* parent, const TFileDialog& d);
