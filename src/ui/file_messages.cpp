/*
 * Turns the fault codes of file, state and ROM loading into Russian text for the user.
 * FileReasonText is the base: StateReasonText hands it faults of the file itself, and
 * ReportRomLoad puts its answer into a message box. The two text functions only build strings, and
 * return an empty one when there is no fault.
 */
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
    // Only a System fault goes on to the errno table; the other kinds are fully described by the
    // fault itself.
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
    // Other codes get the system's own wording, which comes in the local 8-bit encoding, with the
    // number added so that the error can still be identified.
    return QStringLiteral("%1 (ошибка %2)").arg(QString::fromLocal8Bit(std::strerror(status.Errno))).arg(status.Errno);
}

QString StateReasonText(const TStateCheck& c)
{
    switch (c.Fault) {
    case EStateFault::None: return {};
    case EStateFault::File: return FileReasonText(c.Status);
    case EStateFault::NotStateFile: return QStringLiteral("это не файл состояния Зорван");
    // Names both versions, the file's and the highest this program reads, so the user can see how
    // far apart they are.
    case EStateFault::NewerVersion:
        return QStringLiteral("файл записан более новой программой (версия формата %1, эта программа читает до %2)")
            .arg(c.Version).arg(state_file::Version);
    case EStateFault::BadVersion: return QStringLiteral("неизвестная версия формата (0)");
    case EStateFault::TooLong: return QStringLiteral("файл длиннее любого файла состояния: это не файл состояния Зорван");
    case EStateFault::Checksum: return QStringLiteral("контрольная сумма не сходится: файл повреждён");
    case EStateFault::Structure: {
        const QString tag = QString::fromStdString(c.Tag);
        // The section fault narrows down a structure fault. None leaves the switch and gets the
        // general "damaged" text below, so the answer is not empty.
        switch (c.Section) {
        case ESectionFault::None: break;
        case ESectionFault::EndsEarly: return QStringLiteral("файл повреждён: он обрывается внутри раздела");
        case ESectionFault::Unknown: return QStringLiteral("файл повреждён: неизвестный раздел «%1»").arg(tag);
        case ESectionFault::Twice: return QStringLiteral("файл повреждён: раздел «%1» дважды").arg(tag);
        case ESectionFault::Length:
            // The found length comes first, then the expected one: Length 10 with Expected 12
            // reads "10 байт вместо 12".
            return QStringLiteral("файл повреждён: длина раздела «%1» %2 байт вместо %3").arg(tag).arg(c.Length).arg(c.Expected);
        case ESectionFault::Missing: return QStringLiteral("файл повреждён: нет раздела «%1»").arg(tag);
        case ESectionFault::Trailing: return QStringLiteral("файл повреждён: лишние байты после последнего раздела");
        }
        return QStringLiteral("файл повреждён");
    }
    case EStateFault::Value:
        return QStringLiteral("в файле значение, которого у машины быть не может (%1)").arg(QString::fromStdString(c.Field));
    }
    // Reached only by a fault value outside the cases above.
    return {};
}

bool ReportRomLoad(const CRomFile& romFile)
{
    // Looks at the result of a load already done and reads no file itself, so it must be called
    // after the load. Each call after a failed one shows the box again.
    const TImageLoad& r = romFile.LastLoad();
    if (r.Status.Ok()) return true;
    QMessageBox::critical(nullptr, QStringLiteral("Эмулятор Зорван"),
                          QStringLiteral("Не удалось прочитать файл ПЗУ \"%1\":\n%2\nПЗУ заполнено нулями.")
                              .arg(QFile::decodeName(romFile.Path().c_str()), FileReasonText(r.Status)));
    return false;
}
