#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "machine/machine.h"

class QWidget;

// The memory dump commands of the "Файл" menu: the file dialogs, the load
// or save, and the boxes that report the outcome.
class TDumpFiles : public QObject {
    Q_OBJECT
public:
    explicit TDumpFiles(CMachine& machine, QObject* parent = nullptr);

    // "Открыть дамп памяти" and "Сохранить дамп памяти".
    void OpenDump();
    void SaveDump();

    // The file dialogs; a test may put its own in place. Each returns the
    // chosen path, or an empty string when cancelled.
    std::function<QString()> AskOpenDump;
    std::function<QString()> AskSaveDump;
    QString RunOpenDumpDialog();
    QString RunSaveDumpDialog();
    // The window the dialogs open over.
    QWidget* DialogParent = nullptr;
    // After a dump went into memory.
    std::function<void()> Loaded;

private:
    CMachine& M;
};
