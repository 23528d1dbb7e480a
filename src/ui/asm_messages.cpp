/*
 * Fills a Russian template with an error's line, column and UTF-8 wording.
 */
#include "ui/asm_messages.h"

QString AsmErrorLine(const TAsmError& error)
{
    return QStringLiteral("строка %1, позиция %2: %3")
        .arg(error.Line)
        .arg(error.Column)
        .arg(QString::fromUtf8(AsmErrorWords(error.Code).Russian));
}
