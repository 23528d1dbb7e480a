/*
 * Moves a memory dump between the machine and a file the user picks, then reports the outcome in a
 * message box. Both commands take the same path: a replaceable callback asks for the file name,
 * the machine code does the reading or writing, and the returned status picks the box. An empty
 * name ends the command silently. After a successful load the Loaded callback runs before the box
 * appears.
 */
#include "ui/dump_files.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include "machine/image_files.h"
#include "ui/file_dialog.h"
#include "ui/file_messages.h"

namespace {
const char* const DumpFilter = "Файлы дампа памяти Зорван (*.zvd)";
}  // namespace

TDumpFiles::TDumpFiles(CMachine& machine, QObject* parent) : QObject(parent), M(machine)
{
    // The members call through these hooks, so replacing one changes where the path comes from and
    // leaves the load or save as it is.
    AskOpenDump = [this] { return RunOpenDumpDialog(); };
    AskSaveDump = [this] { return RunSaveDumpDialog(); };
}

QString TDumpFiles::RunOpenDumpDialog()
{
    return RunFileDialog(DialogParent, {QStringLiteral("Открытие дампа памяти Зорван"), QDir::current().filePath("Dump"),
                                        QString::fromUtf8(DumpFilter), QStringLiteral("zvd"), {}, false});
}

QString TDumpFiles::RunSaveDumpDialog()
{
    return RunFileDialog(DialogParent, {QStringLiteral("Сохранение дампа памяти Зорван"),
                                        QDir::current().filePath("Dump"), QString::fromUtf8(DumpFilter),
                                        QStringLiteral("zvd"), QStringLiteral("Новый дамп памяти"), true});
}

void TDumpFiles::OpenDump()
{
    // An unset hook counts as a cancel, because calling an empty std::function would throw.
    const QString path = AskOpenDump ? AskOpenDump() : QString();
    if (path.isEmpty()) return;
    const TImageLoad r = M.LoadDumpFile(QFile::encodeName(path).toStdString());
    if (!r.Status.Ok()) {
        // Both texts go into one arg call, so a "%2" inside the file name is not taken for a
        // placeholder.
        QMessageBox::critical(nullptr, QStringLiteral("Загрузка дампа памяти"),
                              QStringLiteral("Не удалось загрузить дамп памяти из файла \"%1\":\n%2")
                                  .arg(path, FileReasonText(r.Status)));
        return;
    }
    // Must come before the box below: that box is modal, and whatever Loaded updates would
    // otherwise wait until the user closes it.
    if (Loaded) Loaded();
    QString text = QStringLiteral("Дамп загружен в оперативную память Зорван");
    // A short file still counts as a success, so the count is reported. Longer is looked at only
    // when the whole of RAM was filled.
    if (r.Loaded < M.Memory.Ram.size())
        text += QStringLiteral("\nЗагружено %1 байт из %2.").arg(r.Loaded).arg(M.Memory.Ram.size());
    else if (r.Longer)
        text += QStringLiteral("\nФайл длиннее %1 байт: загружены только первые %1 байт.").arg(M.Memory.Ram.size());
    QMessageBox::information(nullptr, QStringLiteral("Загрузка дампа памяти"), text);
}

void TDumpFiles::SaveDump()
{
    const QString path = AskSaveDump ? AskSaveDump() : QString();
    if (path.isEmpty()) return;
    const TFileStatus status = ::SaveDump(M.Memory,   // the free function, not this member
                                          QFile::encodeName(path).toStdString());
    if (!status.Ok()) {
        QMessageBox::critical(nullptr, QStringLiteral("Сохранение дампа памяти"),
                              QStringLiteral("Не удалось сохранить дамп памяти в файле \"%1\":\n%2")
                                  .arg(path, FileReasonText(status)));
        return;
    }
    QMessageBox::information(nullptr, QStringLiteral("Сохранение дампа памяти"),
                             QStringLiteral("Дамп памяти Зорван сохранён в виде файла"));
}
