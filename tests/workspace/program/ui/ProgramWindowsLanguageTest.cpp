// The program's windows over a copy of the sample project, opened by the main window's commands:
// the program settings, the about window, the web update (on an address it refuses) and the help
// window. Switched to French at run time no text stays in English, switched back every text is
// English again, and at the size each gets on a 1024 x 768 screen every text is whole in both
// languages.

#include "workspace/SampleWindowsFixture.h"

#include "platform/ini/IniFile.h"
#include "store/base/FileHelpers.h"
#include "workspace/program/WebLinks.h"
#include "workspace/program/ui/UseHTMLHelp.h"

#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class ProgramWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
};

} // namespace

TEST_F(ProgramWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    IniFile(ProgramIniFile)
        .writeString(QStringLiteral("WEB"), QStringLiteral("Update file"),
                     QStringLiteral("http://127.0.0.1:1/Updates/Corvanel11.inf"));
    // The update check is over, with what it told.
    const auto checked = [](QDialog *d) {
        auto *close = d->findChild<QPushButton *>(QStringLiteral("CancelBtn"));
        EXPECT_TRUE(QTest::qWaitFor([close] { return close->text() == QLatin1String("Close"); }, 10000));
    };
    // The product, its maker, their address and the version are names.
    const QString site = ReadWebLinks().homePage.toHtmlEscaped();
    const QStringList names = {"Corvanel", "Hestermoor", "Version " + GetFileVersionText(),
                               QStringLiteral("<a href=\"%1\">%1</a>").arg(site)};
    struct Case {
        const char *name, *command;
        std::function<void(QDialog *)> prepare;
    } cases[] = {
        {"program-settings", "Programsettings1", {}},
        {"program-about", "About1", {}},
        {"program-web-update", "WebUpdate2", checked},
    };
    for (const Case &c : cases) {
        const QStringList faults = faultsOfCommandWindow(QString::fromLatin1(c.name),
                                                         QString::fromLatin1(c.command), c.prepare, names);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(u'\n').toStdString();
    }

    InstallHelpHandler();
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Help2")));
    QCoreApplication::processEvents();
    THelpWindow *help = UseHTMLHelp->HelpWindow();
    ASSERT_TRUE(help && help->isVisible());
    const QStringList faults = faultsOf(QStringLiteral("program-help"), help);
    EXPECT_TRUE(faults.isEmpty()) << "help:\n" << faults.join(u'\n').toStdString();
    help->close();
}
