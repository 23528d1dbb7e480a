/*
 * Moves programs between files and the emulated machine's memory. A load picks a file, reads and
 * checks it in full, turns it into segments, and only then writes them as machine inputs, so a
 * refusal or a cancel leaves memory as it was. A save asks for a range, then a file, and reads
 * memory byte by byte. Dialogs sit behind replaceable callbacks, and the chosen folder and the
 * last loaded name carry over from one command to the next dialog.
 */
#include "ui/program_files.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>

#include "asm/assembler.h"
#include "machine/file_io.h"
#include "machine/peek.h"
#include "ui/address_dialog.h"
#include "ui/asm_messages.h"
#include "ui/file_messages.h"

namespace {

const char* const OpenFilters = "Программы (*.hex *.ihx *.bin *.com *.asm *.a80 *.s);;Intel HEX (*.hex *.ihx);;"
                                "Двоичные файлы (*.bin *.com);;Исходные тексты на ассемблере (*.asm *.a80 *.s);;"
                                "Все файлы (*)";
const char* const HexFilter = "Intel HEX (*.hex *.ihx)";
const char* const BinaryFilter = "Двоичные файлы (*.bin *.com)";
const QString LoadTitle = QStringLiteral("Загрузка программы");
const QString SaveTitle = QStringLiteral("Сохранение программы");

// Upper-cases the digits before adding the suffix, so the "h" stays small: 0x3F gives "003Fh".
QString Hex4(uint32_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper() + u'h'; }

}  // namespace

TProgramFiles::TProgramFiles(CMachine& machine, QObject* parent) : QObject(parent), M(machine)
{
    // The lambdas read DialogParent when they are called, so the owner may set it after
    // construction.
    AskOpenProgram = [this] { return RunOpenProgramDialog(); };
    AskSaveProgram = [this] { return RunSaveProgramDialog(); };
    AskBinaryAddress = [this](uint16_t initial) {
        return TAddressDialog::AskAddress(DialogParent, LoadTitle,
                                          QStringLiteral("Адрес загрузки двоичного файла (0000-FFFF):"), initial);
    };
    AskHexOffset = [this] {
        return TAddressDialog::AskAddress(DialogParent, LoadTitle,
                                          QStringLiteral("Смещение адресов файла Intel HEX (0000-FFFF):"), 0);
    };
    AskRange = [this] {
        return TAddressDialog::AskRange(DialogParent, SaveTitle,
                                        QStringLiteral("Область памяти: начало,конец (например 2000,20FF):"));
    };
}

QString TProgramFiles::Folder() const { return LastFolder.isEmpty() ? QDir::currentPath() : LastFolder; }

QString TProgramFiles::OfferedName() const { return LastLoaded.isEmpty() ? QStringLiteral("program") : LastLoaded; }

// Keeps the directory part only. Both commands call it as soon as a path is chosen, so the folder
// is remembered even if the file is then refused or can't be written.
void TProgramFiles::Chosen(const QString& path) { LastFolder = QFileInfo(path).absolutePath(); }

QString TProgramFiles::RunOpenProgramDialog()
{
    QFileDialog dialog(DialogParent, QStringLiteral("Загрузка программы в память Зорван"), Folder(),
                       QString::fromUtf8(OpenFilters));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// An empty Path in the result means cancelled. HexFilter carries the filter choice for names whose
// extension doesn't settle the format.
TProgramFiles::TSaveChoice TProgramFiles::RunSaveProgramDialog()
{
    const QString hex = QString::fromUtf8(HexFilter), binary = QString::fromUtf8(BinaryFilter);
    QFileDialog dialog(DialogParent, QStringLiteral("Сохранение программы из памяти Зорван"), Folder(),
                       hex + QStringLiteral(";;") + binary);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The filter of the offered name's kind (a binary program is offered as binary).
    const bool offeredHex = SavesAsHex(OfferedName(), true);
    // A last load of "game.com" offers binary; "monitor.asm" or the plain "program" has no
    // deciding extension and falls back to HEX.
    dialog.selectNameFilter(offeredHex ? hex : binary);
    dialog.setDefaultSuffix(offeredHex ? QStringLiteral("hex") : QStringLiteral("bin"));
    // The default suffix must follow the filter. SavesAsHex trusts the extension first, so a bare
    // name given "hex" under the binary filter would be written as HEX. The dialog is also the
    // connection's context, so the captured reference can't outlive it.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, hex](const QString& filter) {
        dialog.setDefaultSuffix(filter == hex ? QStringLiteral("hex") : QStringLiteral("bin"));
    });
    dialog.selectFile(OfferedName());
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().first(), dialog.selectedNameFilter() == hex};
}

// The NoEnd text still holds a %1 for the line number, which the caller has to fill in; the other
// texts are complete.
QString TProgramFiles::HexReasonText(THexError error)
{
    switch (error) {
    case THexError::None: return {};
    case THexError::Empty: return QStringLiteral("файл пуст");
    case THexError::NoColon: return QStringLiteral("запись не начинается с двоеточия");
    case THexError::NotHex: return QStringLiteral("знак, не являющийся шестнадцатеричной цифрой");
    case THexError::BadLength: return QStringLiteral("неверная длина записи");
    case THexError::BadChecksum: return QStringLiteral("неверная контрольная сумма");
    case THexError::UnknownType: return QStringLiteral("неизвестный тип записи");
    case THexError::PastEnd: return QStringLiteral("данные выходят за адрес FFFFh");
    case THexError::NoEnd: return QStringLiteral("нет записи конца файла (тип 01) после строки %1");
    }
    return {};
}

bool TProgramFiles::SavesAsHex(const QString& path, bool hexFilter)
{
    // Only the part after the last dot counts, in any case: "a.b.HEX" is HEX, while "boot.v2" is
    // left to the filter.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"hex" || suffix == u"ihx" || suffix == u"ihex") return true;
    if (suffix == u"bin" || suffix == u"com") return false;
    return hexFilter;
}

QString TProgramFiles::AsmErrorsText(const std::vector<TAsmError>& errors)
{
    // Keeps the message box to a readable height: 15 errors give 12 lines and a tail saying 3
    // more, exactly 12 give no tail.
    constexpr size_t shown = 12;
    QString text = errors.size() == 1 ? QStringLiteral("ошибка в программе") : QStringLiteral("ошибки в программе");
    for (size_t i = 0; i < errors.size() && i < shown; ++i) {
        text += u'\n' + AsmErrorLine(errors[i]);
    }
    if (errors.size() > shown) text += QStringLiteral("\n... и ещё %1").arg(errors.size() - shown);
    return text;
}

// The text promises that memory is unchanged, so this may be called only before WriteSegments.
// Path and reason are filled in by one arg call, so a "%2" inside a file name is not taken for a
// placeholder.
void TProgramFiles::Refuse(const QString& path, const QString& reason)
{
    QMessageBox::critical(DialogParent, LoadTitle,
                          QStringLiteral("Не удалось загрузить программу из файла \"%1\":\n%2.\nПамять не изменена.")
                              .arg(path, reason));
}

void TProgramFiles::LoadProgram()
{
    const QString path = AskOpenProgram ? AskOpenProgram() : QString();
    if (path.isEmpty()) return;
    Chosen(path);
    const std::string name = QFile::encodeName(path).toStdString();
    const TFileRead read = ReadRegularFile(name, TextFileLimit);
    if (!read.Status.Ok()) return Refuse(path, FileReasonText(read.Status));
    // The format comes from both the name and the content, not from the filter picked in the
    // dialog.
    const TProgramFormat format = DetectProgramFormat(name, read.Bytes);

    std::vector<TProgramSegment> segments;
    std::optional<TAsmResult> source;
    if (format == TProgramFormat::Assembly) {
        if (read.Longer) return Refuse(path, QStringLiteral("файл длиннее 1 МБ"));
        // The view points into read.Bytes without copying; read lives to the end of the function.
        source = Assemble(std::string_view(reinterpret_cast<const char*>(read.Bytes.data()), read.Bytes.size()));
        if (!source->Ok()) return Refuse(path, AsmErrorsText(source->Errors));
        // Copied rather than moved, because LoadAssembled below still needs the whole result. This
        // copy serves the cover calculation.
        segments = source->Segments;
    } else if (format == TProgramFormat::IntelHex) {
        if (read.Longer) return Refuse(path, QStringLiteral("файл длиннее 1 МБ"));
        // With no callback the file loads at its own addresses; an empty answer from the callback
        // is a cancel and ends the load without a message.
        const auto offset = AskHexOffset ? AskHexOffset() : std::optional<uint16_t>(0);
        if (!offset) return;
        const std::string_view text(reinterpret_cast<const char*>(read.Bytes.data()), read.Bytes.size());
        THexResult r = ParseIntelHex(text, *offset);
        if (!r.Ok()) {
            // The missing end record is missing after the last line, not at it.
            if (r.Error == THexError::NoEnd) return Refuse(path, HexReasonText(r.Error).arg(r.Line));
            const QString where = r.Line > 0 ? QStringLiteral("строка %1: ").arg(r.Line) : QString();
            return Refuse(path, where + HexReasonText(r.Error));
        }
        segments = std::move(r.Segments);
    } else {
        if (read.Bytes.empty()) return Refuse(path, FileReasonText({EFileFault::Empty, 0}));
        // Longer than memory from any address: said before anything is asked.
        if (read.Longer || read.Bytes.size() > 0x10000)
            return Refuse(path, QStringLiteral("%1 байт не помещаются в память (65536 байт)")
                                    .arg(read.Longer ? QStringLiteral("более %1").arg(TextFileLimit)
                                                     : QString::number(read.Bytes.size())));
        const auto at = AskBinaryAddress ? AskBinaryAddress(LastBinaryAddress) : std::optional<uint16_t>();
        if (!at) return;
        // From F000h there is room for 1000h bytes: a file of 4096 bytes ends exactly at FFFFh and
        // fits, one of 4097 is refused.
        const size_t room = size_t(0x10000) - *at;
        if (read.Bytes.size() > room)
            return Refuse(path, QStringLiteral("%1 байт не помещаются с адреса %2: программа выходит за адрес FFFFh")
                                    .arg(read.Bytes.size())
                                    .arg(Hex4(*at)));
        // Stored only once the file fits, so a refused address is not offered next time.
        LastBinaryAddress = *at;
        segments.push_back({*at, read.Bytes});
    }

    // Checked before the first write: a source that assembles to no bytes stops here, without
    // calling Loading or SourceLoaded and without changing the offered name.
    const TProgramCover cover = CoverOf(segments);
    if (cover.Addresses == 0) {
        QMessageBox::information(DialogParent, LoadTitle,
                                 QStringLiteral("В файле \"%1\" нет данных: память не изменена.").arg(path));
        return;
    }
    if (source) LoadAssembled(*source);
    else WriteSegments(segments);
    LastLoaded = QFileInfo(path).fileName();
    QString text = QStringLiteral("Программа загружена в память Зорван:\n%1 байт, адреса %2-%3.")
                       .arg(cover.Addresses).arg(Hex4(cover.Low), Hex4(cover.High));
    if (cover.Overlap)
        text += QStringLiteral("\nЗаписи файла перекрываются: по общим адресам остались данные последней из них.");
    QMessageBox::information(DialogParent, LoadTitle, text);
}

void TProgramFiles::WriteSegments(const std::vector<TProgramSegment>& segments)
{
    // Runs once per program, ahead of the first segment, so the listener still sees the old
    // memory.
    if (Loading) Loading();
    for (const TProgramSegment& s : segments) {
        // One input per segment, sent in list order; where segments overlap, the later input
        // overwrites the earlier one.
        TInput in = TInput::Of(TInputKind::WriteMemory, s.Address);
        in.Bytes.assign(s.Bytes.begin(), s.Bytes.end());
        M.Input(std::move(in));
    }
}

void TProgramFiles::LoadAssembled(const TAsmResult& program)
{
    WriteSegments(program.Segments);
    // Comes after the writes, so a listener that looks at memory finds the new program there.
    if (SourceLoaded) SourceLoaded(program);
}

// The range is asked first and the file second; cancelling either ends the save before memory is
// read.
void TProgramFiles::SaveProgram()
{
    const auto range = AskRange ? AskRange() : std::nullopt;
    if (!range) return;
    const TSaveChoice choice = AskSaveProgram ? AskSaveProgram() : TSaveChoice{};
    if (choice.Path.isEmpty()) return;
    Chosen(choice.Path);
    std::vector<uint8_t> bytes;
    // The counter is wider than an address on purpose. With a range ending at FFFFh it reaches
    // 10000h and the loop stops; a 16-bit counter would wrap to 0 and never end.
    for (uint32_t a = range->first; a <= range->second; ++a) bytes.push_back(PeekAsProcessor(M, uint16_t(a)));
    // The extension outranks the filter: "dump.bin" chosen under the HEX filter is saved as
    // binary.
    const bool hex = SavesAsHex(choice.Path, choice.HexFilter);
    TFileStatus status;
    if (hex) {
        const std::string text = WriteIntelHex(bytes, range->first);
        // The span only refers to the characters of text, which must stay alive until the write
        // returns.
        status = WriteFileSafely(QFile::encodeName(choice.Path).toStdString(),
                                 std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } else {
        status = WriteFileSafely(QFile::encodeName(choice.Path).toStdString(), bytes);
    }
    if (!status.Ok()) {
        QMessageBox::critical(DialogParent, SaveTitle,
                              QStringLiteral("Не удалось сохранить программу в файле \"%1\":\n%2")
                                  .arg(choice.Path, FileReasonText(status)));
        return;
    }
    // The path goes in with the last arg call, so percent signs in a file name can't be replaced
    // by a later one.
    QMessageBox::information(DialogParent, SaveTitle,
                             QStringLiteral("Память Зорван %1-%2 (%3 байт) сохранена в файле \"%4\" (%5).")
                                 .arg(Hex4(range->first), Hex4(range->second))
                                 .arg(bytes.size())
                                 .arg(choice.Path, hex ? QStringLiteral("Intel HEX") : QStringLiteral("двоичный")));
}
