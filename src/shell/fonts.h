#pragma once
#include <QFont>
#include <QStringList>

// The fonts the machine's windows are drawn in, with what stands in for them
// where the original faces are not installed.

// The small sans serif of labels, buttons and the message line.
inline QFont SansFont(int pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("sans-serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    return f;
}

// The fixed-pitch face of register fields and dump cells.
inline QFont FixedFont(int pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("Terminal"), QStringLiteral("Noto Sans Mono"), QStringLiteral("DejaVu Sans Mono"),
                   QStringLiteral("monospace")});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(pixels);
    return f;
}
