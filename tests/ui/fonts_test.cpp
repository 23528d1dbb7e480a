// The windows' faces come from the data folder and are found by family.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/fonts.h"

namespace {

// The family a font resolves to, without the foundry that tells apart two
// faces of one family name (the host may have its own copy of the same face).
std::string Family(const QFont& f)
{
    const QString family = QFontInfo(f).family();
    return family.left(family.indexOf(QLatin1String(" ["))).toStdString();
}

TEST(Faces, EachFontResolvesToTheProgramsOwnFace)
{
    struct TCase { const char* Name; QFont Font; const char* Family; const char* Style; };
    const TCase cases[] = {
        {"sans", SansFont(11), "Nimbus Sans", "Regular"},
        {"serif", SerifFont(13), "P052", "Roman"},
        {"fixed", FixedFont(13), "DejaVu Sans Mono", "Book"},
        {"plain bold", PlainFont(11, true), "DejaVu Sans", "Bold"},
        {"condensed", CondensedFont(11), "DejaVu Sans", "Condensed"},
        {"default", QApplication::font(), "DejaVu Sans", "Book"},
    };
    for (const TCase& c : cases) {
        const QFontInfo info(c.Font);
        EXPECT_EQ(Family(c.Font), c.Family) << c.Name;
        EXPECT_TRUE(info.styleName().contains(QLatin1String(c.Style))) << c.Name << ": " << info.styleName().toStdString();
    }
    EXPECT_TRUE(QFontInfo(FixedFont(13)).fixedPitch());
}

TEST(Faces, MissingOrBrokenFaceFilesAreNamedOneByOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No fonts folder at all: one line for each face, naming its file.
    QStringList errors = LoadFaces(dir.path());
    ASSERT_EQ(errors.size(), FaceFiles().size());
    for (int i = 0; i < errors.size(); ++i) {
        EXPECT_TRUE(errors[i].startsWith(QStringLiteral("Нет файла шрифта"))) << errors[i].toStdString();
        EXPECT_TRUE(errors[i].endsWith(FaceFiles()[i])) << errors[i].toStdString();
    }
    // A file that is no font is named as such; the others are still missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("fonts")));
    QFile broken(dir.filePath(QStringLiteral("fonts/") + FaceFiles()[2]));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    errors = LoadFaces(dir.path());
    ASSERT_EQ(errors.size(), FaceFiles().size());
    EXPECT_TRUE(errors[2].startsWith(QStringLiteral("Не удалось загрузить шрифт"))) << errors[2].toStdString();
    EXPECT_TRUE(errors[2].endsWith(FaceFiles()[2]));
    // The faces loaded at start-up stay in use.
    EXPECT_EQ(Family(SerifFont(13)), "P052");
}

}  // namespace
