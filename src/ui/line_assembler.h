#pragma once
#include <QPalette>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "machine/machine.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The debugger's line assembler: a line of 8080 assembly typed at an address
// (hexadecimal or a label) is assembled with the program's names and written
// to main memory (not under the ROM and shadow RAM while they are on). Only
// while the machine stands; a line in error writes nothing and says why
// under the fields.
class TLineAssembler : public QWidget {
    Q_OBJECT
public:
    TLineAssembler(CMachine& machine, QWidget* parent = nullptr);

    QLineEdit* AddressEdit;
    QLineEdit* TextEdit;
    QPushButton* WriteButton;
    QLabel* Error;

    // A line to change: its address and its instruction in source form.
    void Fill(uint16_t address, const QString& text);
    // Assembles the line and writes it; then the address moves past it and the
    // text is cleared. False, nothing written, with the reason shown.
    bool Write();
    // Follows the run: while the machine runs the fields are read-only and
    // Enter only says why.
    void Refresh();

signals:
    // Bytes went into memory.
    void Written(uint16_t address, int length);

private:
    CMachine& M;
    int ShownRunning = -1;
    QPalette EditPalette, ReadOnlyPalette;
    void Refuse(const QString& why);
};
