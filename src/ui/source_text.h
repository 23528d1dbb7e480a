#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

// A program's source file as the editor holds it: UTF-8 text with its lines
// joined by LF. The file's own line ends and byte order mark are kept for
// the next save.
struct TSourceText {
    QString Text;
    bool Crlf = false;      // the file's lines ended mostly with CR LF
    bool Bom = false;       // the file began with the UTF-8 byte order mark
};

// The text of a file's bytes; nullopt, with the reason in Russian, for bytes
// that are no UTF-8 text (a NUL byte, an invalid sequence).
std::optional<TSourceText> DecodeSource(std::span<const uint8_t> bytes, QString* reason);
// The bytes to write for the text: its line ends and mark as the file had them.
QByteArray EncodeSource(const TSourceText& source);

// Where a 1-based column, counted in characters as the assembler counts
// them, stands in a line's text (in UTF-16 units); past its end: its length.
int ColumnPosition(const QString& line, int column);
