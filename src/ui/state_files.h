#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "machine/machine.h"

class QWidget;

// The machine state commands of the "Файл" menu: the file dialogs, the save
// or load of the whole machine, and the boxes that report the outcome.
class TStateFiles : public QObject {
    Q_OBJECT
public:
    explicit TStateFiles(CMachine& machine, QObject* parent = nullptr);

    // "Сохранить состояние..." and "Загрузить состояние...".
    void SaveState();
    void LoadState();

    // The file dialogs; a test may put its own in place. Each returns the
    // chosen path, or an empty string when cancelled.
    std::function<QString()> AskSaveState;
    std::function<QString()> AskLoadState;
    QString RunSaveStateDialog();
    QString RunLoadStateDialog();
    // The window the dialogs open over.
    QWidget* DialogParent = nullptr;

private:
    CMachine& M;
};
