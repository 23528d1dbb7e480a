/*
 * Runs the save and load commands for the machine's state. Each command asks for a path through a
 * replaceable function, hands the path to the state file code and shows one box with the outcome.
 * An empty path ends the command silently, before the machine or the disk is touched.
 */
#include "ui/state_files.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include "machine/state_file.h"
#include "ui/file_dialog.h"
#include "ui/file_messages.h"

namespace {
const char* const StateFilter = "Файлы состояния Зорван (*.zvs)";
}  // namespace

TStateFiles::TStateFiles(CMachine& machine, QObject* parent) : QObject(parent), M(machine)
{
    // DialogParent is read when a dialog runs, so it may be set after construction.
    AskSaveState = [this] { return RunSaveStateDialog(); };
    AskLoadState = [this] { return RunLoadStateDialog(); };
}

QString TStateFiles::RunSaveStateDialog()
{
    return RunFileDialog(DialogParent, {QStringLiteral("Сохранение состояния Зорван"), QDir::currentPath(),
                                        QString::fromUtf8(StateFilter), QStringLiteral("zvs"),
                                        QStringLiteral("Новое состояние"), true});
}

QString TStateFiles::RunLoadStateDialog()
{
    return RunFileDialog(DialogParent, {QStringLiteral("Загрузка состояния Зорван"), QDir::currentPath(),
                                        QString::fromUtf8(StateFilter), QStringLiteral("zvs"), {}, false});
}

void TStateFiles::SaveState()
{
    // A function that was emptied counts as a cancel; calling it would throw.
    const QString path = AskSaveState ? AskSaveState() : QString();
    if (path.isEmpty()) return;
    // The state is taken after the dialog returns, so the file holds the machine as it is then,
    // not as it was when the command was chosen.
    const TFileStatus status = SaveStateFile(M.Save(), QFile::encodeName(path).toStdString());
    if (!status.Ok()) {
        // Both arguments go in with one arg call, so a "%2" inside the path stays as it is;
        // chained calls would replace it.
        QMessageBox::critical(nullptr, QStringLiteral("Сохранение состояния"),
                              QStringLiteral("Не удалось сохранить состояние в файле \"%1\":\n%2")
                                  .arg(path, FileReasonText(status)));
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Сохранение состояния"),
                             QStringLiteral("Состояние Зорван сохранено в виде файла"));
}

void TStateFiles::LoadState()
{
    const QString path = AskLoadState ? AskLoadState() : QString();
    if (path.isEmpty()) return;
    const TStateCheck r = LoadStateFile(M, QFile::encodeName(path).toStdString());
    if (!r.Ok()) {
        QMessageBox::critical(nullptr, QStringLiteral("Загрузка состояния"),
                              QStringLiteral("Не удалось загрузить состояние из файла \"%1\":\n%2\nСостояние Зорван не изменилось.")
                                  .arg(path, StateReasonText(r)));
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Загрузка состояния"),
                             QStringLiteral("Состояние Зорван загружено из файла"));
}
