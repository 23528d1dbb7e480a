#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "asm/assembler.h"

#include "machine/machine.h"
#include "machine/program_file.h"

class QWidget;

// The program commands of the "Файл" menu: an Intel HEX, binary or assembly
// source file into memory (a source only when it assembles without an
// error), and a range of memory out to one. The file dialogs, the questions
// for addresses and the boxes that report the outcome.
class TProgramFiles : public QObject {
    Q_OBJECT
public:
    explicit TProgramFiles(CMachine& machine, QObject* parent = nullptr);

    // "Загрузить программу..." and "Сохранить программу...".
    void LoadProgram();
    void SaveProgram();
    // Writes a checked program's segments to memory, in order (the later win).
    void WriteSegments(const std::vector<TProgramSegment>& segments);
    // A program assembled without an error into memory, as a source file goes: then SourceLoaded.
    void LoadAssembled(const TAsmResult& program);
    // Before any program goes into memory.
    std::function<void()> Loading;

    // The chosen file of a save and whether its dialog's filter was the HEX one.
    struct TSaveChoice {
        QString Path;
        bool HexFilter = true;
    };
    // The dialogs; a test may put its own in place. Each returns nothing (an
    // empty path) when cancelled.
    std::function<QString()> AskOpenProgram;
    std::function<TSaveChoice()> AskSaveProgram;
    // The start address of a binary file (offered: initial).
    std::function<std::optional<uint16_t>(uint16_t initial)> AskBinaryAddress;
    // The offset a HEX file is moved by (offered: 0).
    std::function<std::optional<uint16_t>()> AskHexOffset;
    // The range to save, both ends included.
    std::function<std::optional<std::pair<uint16_t, uint16_t>>()> AskRange;

    QString RunOpenProgramDialog();
    TSaveChoice RunSaveProgramDialog();
    // Where the dialogs open: the folder of the last program chosen in either
    // (the working directory before), for this run only.
    QString Folder() const;
    // The name a save offers: the last program loaded, else "program".
    QString OfferedName() const;
    // The window the dialogs open over.
    QWidget* DialogParent = nullptr;

    // After a source was assembled and written to memory (a file or the
    // program window's text): its listing and symbols.
    std::function<void(const TAsmResult&)> SourceLoaded;

    // The reason a HEX text was refused, in Russian.
    static QString HexReasonText(THexError error);
    // A source's errors, one a line with its line and column, in Russian.
    static QString AsmErrorsText(const std::vector<TAsmError>& errors);
    // Whether a save into this file is Intel HEX: by its extension, else by the filter.
    static bool SavesAsHex(const QString& path, bool hexFilter);

private:
    CMachine& M;
    uint16_t LastBinaryAddress = 0x2000;
    QString LastFolder;     // empty: the working directory
    QString LastLoaded;     // the file name of the last program loaded
    void Chosen(const QString& path);
    void Refuse(const QString& path, const QString& reason);
};
