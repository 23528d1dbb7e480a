#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "machine/machine.h"
#include "machine/program_file.h"

class QWidget;

// The program commands of the "Файл" menu: an Intel HEX or binary file into
// memory, and a range of memory out to one. The file dialogs, the questions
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
    // Before a program goes into memory.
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
    // The window the dialogs open over.
    QWidget* DialogParent = nullptr;

    // The reason a HEX text was refused, in Russian.
    static QString HexReasonText(THexError error);
    // Whether a save into this file is Intel HEX: by its extension, else by the filter.
    static bool SavesAsHex(const QString& path, bool hexFilter);

private:
    CMachine& M;
    uint16_t LastBinaryAddress = 0x2000;
    void Refuse(const QString& path, const QString& reason);
};
