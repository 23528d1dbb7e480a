/*
 * Loads the font files that come with the data folder and builds the QFont values that the windows
 * ask for. LoadFaces registers the files with Qt and sets the default font, so it needs a
 * QApplication and should run before windows are laid out. The builders name a family and a style
 * hint only, so a face that failed to load gives a substitute and not an error.
 */
#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace {

QFont Face(const QString& family, QFont::StyleHint hint, int pixels)
{
    QFont f(family);
    f.setStyleHint(hint);
    // A size in pixels keeps text within fixed window coordinates whatever the screen's DPI;
    // DefaultFont uses points and follows the DPI.
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

const QStringList& FaceFiles()
{
    static const QStringList files{
        QStringLiteral("NimbusSans-Regular.otf"), QStringLiteral("NimbusSans-Bold.otf"),
        QStringLiteral("P052-Roman.otf"),         QStringLiteral("DejaVuSans.ttf"),
        QStringLiteral("DejaVuSans-Bold.ttf"),    QStringLiteral("DejaVuSansCondensed.ttf"),
        QStringLiteral("DejaVuSerif-Bold.ttf"),   QStringLiteral("DejaVuSansMono.ttf"),
        QStringLiteral("DejaVuSansMono-Bold.ttf")};
    return files;
}

QStringList LoadFaces(const QString& dataFolder)
{
    QStringList errors;
    const QDir dir(QDir(dataFolder).filePath(QStringLiteral("fonts")));
    for (const QString& name : FaceFiles()) {
        const QString path = dir.filePath(name);
        // A bad file adds its line and the loop goes on, so one missing face does not cost the
        // others.
        if (!QFileInfo::exists(path))
            errors << QStringLiteral("Нет файла шрифта %1").arg(QDir::toNativeSeparators(path));
        else if (QFontDatabase::addApplicationFont(path) < 0)
            errors << QStringLiteral("Не удалось загрузить шрифт %1").arg(QDir::toNativeSeparators(path));
    }
    QApplication::setFont(DefaultFont());
    return errors;
}

QFont DefaultFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(9);
    return f;
}

QFont SansFont(int pixels)
{
    return Face(QStringLiteral("Nimbus Sans"), QFont::SansSerif, pixels);
}

QFont SerifFont(int pixels)
{
    return Face(QStringLiteral("P052"), QFont::Serif, pixels);
}

QFont FixedFont(int pixels)
{
    QFont f = Face(QStringLiteral("DejaVu Sans Mono"), QFont::TypeWriter, pixels);
    f.setFixedPitch(true);
    return f;
}

QFont PlainFont(int pixels, bool bold)
{
    QFont f = Face(QStringLiteral("DejaVu Sans"), QFont::SansSerif, pixels);
    f.setBold(bold);
    return f;
}

QFont CondensedFont(int pixels)
{
    QFont f = Face(QStringLiteral("DejaVu Sans"), QFont::SansSerif, pixels);
    // The condensed cut is picked by stretch, under the same family name as the normal width.
    f.setStretch(QFont::SemiCondensed);
    return f;
}
