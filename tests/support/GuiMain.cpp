#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// Windows and pictures are drawn with the DejaVu fonts, which scripts/install-deps.sh installs
// (fonts-dejavu-core), loaded from their files: what a test reads back from a picture does not
// depend on the other fonts the machine has, nor on which of them fontconfig prefers.
const char *const FontFolder = "/usr/share/fonts/truetype/dejavu/";
const char *const FontFiles[] = {"DejaVuSans.ttf",       "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                 "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf",  "DejaVuSansMono-Bold.ttf"};

// The families the program asks for by name, and the generic ones, each drawn with the DejaVu
// font of its kind.
struct Substitute {
    const char *family, *dejavu;
};
const Substitute Substitutes[] = {
    {"Sans Serif", "DejaVu Sans"},       {"sans-serif", "DejaVu Sans"},    {"Arial", "DejaVu Sans"},
    {"Helvetica", "DejaVu Sans"},        {"MS Sans Serif", "DejaVu Sans"}, {"serif", "DejaVu Serif"},
    {"Times New Roman", "DejaVu Serif"}, {"Times", "DejaVu Serif"},        {"monospace", "DejaVu Sans Mono"},
    {"Courier New", "DejaVu Sans Mono"}, {"Courier", "DejaVu Sans Mono"},
};

bool UseTestFonts()
{
    for (const char *file : FontFiles)
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(FontFolder) + QString::fromLatin1(file)) <
            0) {
            std::fprintf(stderr, "The test font %s%s is missing: run scripts/install-deps.sh --tests\n",
                         FontFolder, file);
            return false;
        }
    for (const Substitute &s : Substitutes)
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.dejavu));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(QApplication::font().pointSizeF());
    QApplication::setFont(font);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!UseTestFonts())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
