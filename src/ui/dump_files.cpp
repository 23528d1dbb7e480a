#include "ui/dump_files.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace {
const char* const DumpFilter = "Файлы дампа памяти Зорван (*.zvd)";
}  // namespace

TDumpFiles::TDumpFiles(CMachine& machine, QObject* parent) : QObject(parent), M(machine)
{
    AskOpenDump = [this] { return RunOpenDumpDialog(); };
    AskSaveDump = [this] { return RunSaveDumpDialog(); };
}

QString TDumpFiles::RunOpenDumpDialog()
{
    QFileDialog dialog(DialogParent, QStringLiteral("Открытие дампа памяти Зорван"), QDir::current().filePath("Dump"),
                       QString::fromUtf8(DumpFilter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("zvd"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString TDumpFiles::RunSaveDumpDialog()
{
    QFileDialog dialog(DialogParent, QStringLiteral("Сохранение дампа памяти Зорван"), QDir::current().filePath("Dump"),
                       QString::fromUtf8(DumpFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("zvd"));
    dialog.selectFile(QStringLiteral("Новый дамп памяти"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void TDumpFiles::OpenDump()
{
    const QString path = AskOpenDump ? AskOpenDump() : QString();
    if (path.isEmpty()) return;
    const std::string error = M.Memory.LoadDump(QFile::encodeName(path).toStdString());
    if (!error.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Загрузка дампа памяти"), QString::fromStdString(error));
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Загрузка дампа памяти"),
                             QStringLiteral("Дамп загружен в оперативную память Зорван"));
}

void TDumpFiles::SaveDump()
{
    const QString path = AskSaveDump ? AskSaveDump() : QString();
    if (path.isEmpty()) return;
    const std::string error = M.Memory.SaveDump(QFile::encodeName(path).toStdString());
    if (!error.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Сохранение дампа памяти"), QString::fromStdString(error));
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Сохранение дампа памяти"),
                             QStringLiteral("Дамп памяти Зорван сохранён в виде файла"));
}
