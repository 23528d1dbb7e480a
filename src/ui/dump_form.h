#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "ui/machine_form.h"

class QAction;
class QLabel;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QToolButton;

// The memory dump window: 11 rows of 8 bytes of main memory or the ROM image and shadow memory.
class TDumpForm : public TMachineForm {
    Q_OBJECT
public:
    TDumpForm(const CMemory& memory, const CShadowMemory& shadow, const std::string& dataFolder,
              QWidget* parent = nullptr);

    static constexpr int Rows = 11;
    static constexpr int MaxRow = 8181;      // the last view ends at FFFFh

    // all = false rewrites only the cells whose byte changed.
    void FillCells(bool all);
    void FillAddresses();
    // The byte the view shows at an address; reading has no side effects.
    uint8_t ViewByte(uint16_t address) const;

    QScrollBar* DumpBar;
    QLabel* AddrGrid;
    QPushButton* HexButton;
    QPushButton* DecButton;
    QToolButton* SMButton;
    QTableWidget* DumpGrid;
    // "Перейти к адресу..." (Ctrl+G while the window has the keyboard; its context menu).
    QAction* GoToAction;

    bool HexMode = true;
    // Where the shadow memory button's pictures are looked up, at each click.
    std::string DataFolder;
    std::array<uint8_t, Rows * 8> ShownBytes{};

    void DumpBarChange();
    void HexButtonClick();
    void DecButtonClick();
    void SMButtonClick();
    // Asks for an address in hex and shows its row at the top (the last view at the end).
    void GoToClick();
    void ShowAddress(uint16_t address);

private:
    friend struct TRefreshProbe;   // the window tests read the count below
    // Cell texts set so far: an unchanged memory adds none.
    int CellSets = 0;
    const CMemory& Memory;
    const CShadowMemory& ShadowMemory;
    QString ByteCell(uint8_t value) const;
};
