#include "ui/file_messages.h"

#include <QFile>
#include <QMessageBox>
#include <cerrno>
#include <cstring>

#include "machine/image_files.h"

QString FileReasonText(const TFileStatus& status)
{
    switch (status.Fault) {
    case EFileFault::None: return {};
    case EFileFault::NotRegular: return QStringLiteral("это не обычный файл (канал, устройство или сокет)");
    case EFileFault::Empty: return QStringLiteral("файл пуст");
    case EFileFault::System: break;
    }
    switch (status.Errno) {
    case ENOENT: return QStringLiteral("нет такого файла или папки");
    case EACCES:
    case EPERM: return QStringLiteral("нет прав доступа");
    case EISDIR: return QStringLiteral("это папка, а не файл");
    case ENOTDIR: return QStringLiteral("часть пути не является папкой");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("на диске нет места");
    case EROFS: return QStringLiteral("файловая система доступна только для чтения");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EIO: return QStringLiteral("ошибка ввода-вывода");
    default: break;
    }
    return QStringLiteral("%1 (ошибка %2)").arg(QString::fromLocal8Bit(std::strerror(status.Errno))).arg(status.Errno);
}

bool ReportRomLoad(const CRomFile& romFile)
{
    const TImageLoad& r = romFile.LastLoad();
    if (r.Status.Ok()) return true;
    QMessageBox::critical(nullptr, QStringLiteral("Эмулятор Зорван"),
                          QStringLiteral("Не удалось прочитать файл ПЗУ \"%1\":\n%2\nПЗУ заполнено нулями.")
                              .arg(QFile::decodeName(romFile.Path().c_str()), FileReasonText(r.Status)));
    return false;
}
