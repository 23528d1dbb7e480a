/*
 * Resolves an address field's text through the program's symbols and words its refusal.
 */
#include "ui/label_field.h"

#include "machine/program_symbols.h"

std::optional<uint16_t> LabelFieldValue(const CProgramSymbols& names, const QString& text, unsigned max)
{
    const auto a = names.Address(text.toStdString());
    if (!a || *a > max) return std::nullopt;
    return a;
}

QString LabelFieldRefusal(const QString& what, const QString& text, unsigned max)
{
    // All three texts are substituted in one pass, so a "%1" typed by the user stays as typed.
    return QStringLiteral("%1 — шестнадцатеричное число от 0 до %2 или метка программы: «%3».")
        .arg(what, QString::number(max, 16).toUpper(), text);
}
