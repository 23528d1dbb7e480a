/*
 * Turns a file's bytes into LF-only editor text and back. What that drops, the mark and the
 * prevailing line end, stays in two flags that EncodeSource reads to put them back.
 */
#include "ui/source_text.h"

#include <QStringDecoder>
#include <algorithm>

std::optional<TSourceText> DecodeSource(std::span<const uint8_t> bytes, QString* reason)
{
    auto refuse = [reason](const QString& why) -> std::optional<TSourceText> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    if (std::find(bytes.begin(), bytes.end(), uint8_t(0)) != bytes.end())
        return refuse(QStringLiteral("в файле есть нулевые байты: это не текст"));
    TSourceText s;
    QByteArrayView view(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (view.startsWith("\xEF\xBB\xBF")) {
        s.Bom = true;
        view = view.sliced(3);
    }
    // Stateless makes a sequence cut off at the end of the bytes an error; a stateful decoder
    // would hold it for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    if (utf8.hasError()) return refuse(QStringLiteral("текст не в кодировке UTF-8"));
    qsizetype crlf = 0, lf = 0;
    // A tie counts as LF: "a\r\nb\nc" gives 1 and 1, so Crlf stays false and the save writes LF
    // throughout.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') ++(i > 0 && text[i - 1] == u'\r' ? crlf : lf);
    s.Crlf = crlf > lf;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.Text = std::move(text);
    return s;
}

QByteArray EncodeSource(const TSourceText& source)
{
    QString text = source.Text;
    if (source.Crlf) text.replace(u'\n', QStringLiteral("\r\n"));
    QByteArray bytes = source.Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    return bytes;
}

int ColumnPosition(const QString& line, int column)
{
    qsizetype at = 0;
    // A surrogate pair is one column but two units: if the line starts with one, column 2 is
    // offset 2. Columns below 1 give 0.
    for (int c = 1; c < column && at < line.size(); ++c)
        at += line[at].isHighSurrogate() && at + 1 < line.size() ? 2 : 1;
    return int(at);
}
