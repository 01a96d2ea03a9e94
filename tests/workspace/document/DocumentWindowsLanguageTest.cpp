// The windows of the document pane on a copy of the sample project, opened by their commands:
// find, replace, paragraph, border, tab stops, bullets, the spelling settings and the spelling check.
// Switched to French at run time no text stays in English, switched back every text is English
// again, and at the size each gets on a 1024 x 768 screen every text is whole in both languages.

#include "workspace/SampleWindowsFixture.h"

#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"
#include "workspace/document/ui/DocumentCommands.h"
#include "workspace/document/ui/FindDialog.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class DocumentWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
  protected:
    void installCommands(TMain &m) override { InstallDocumentCommands(m); }
};

} // namespace

TEST_F(DocumentWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    main->MoveToRecord(1);
    QCoreApplication::processEvents();
    for (const char *command : {"Searchtext1", "Replacetext1"}) {
        ASSERT_TRUE(main->ExecuteCommand(QLatin1String(command)));
        QCoreApplication::processEvents();
        auto *d = main->findChild<TFindDialog *>(
            QLatin1String(qstrcmp(command, "Searchtext1") == 0 ? "FindDialog2" : "FindDialog"));
        ASSERT_TRUE(d && d->isVisible()) << command;
        const QStringList faults = faultsOf(QStringLiteral("document-%1").arg(QLatin1String(command)), d);
        EXPECT_TRUE(faults.isEmpty()) << command << ":\n" << faults.join(u'\n').toStdString();
        d->close();
    }
    // The dictionaries offered are named by their language codes.
    const QStringList dictionaries = SpellChecker::languages(QStringLiteral("/usr/share/hunspell"));
    for (const char *command : {"Paragraph1", "Border1", "Tabstops1", "Bullets1", "SpellCheckSetting1"}) {
        main->TheMemo->setFocus();
        const QStringList faults =
            faultsOfCommandWindow(QStringLiteral("document-%1").arg(QLatin1String(command)),
                                  QLatin1String(command), {}, dictionaries);
        EXPECT_TRUE(faults.isEmpty()) << command << ":\n" << faults.join(u'\n').toStdString();
    }
}

// The spelling check stops on a word no dictionary knows.
TEST_F(DocumentWindowsLanguage, TheSpellingCheckIsWholeAndTranslatedInBothLanguages)
{
    if (!SpellChecker::languages(QStringLiteral("/usr/share/hunspell")).contains(QStringLiteral("en_US")))
        GTEST_SKIP() << "the en_US hunspell dictionary is not installed";
    main->MoveToRecord(1);
    QCoreApplication::processEvents();
    RichEditor *memo = main->TheMemo;
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("Qzwxyvk "));
    const QStringList faults = faultsOfCommandWindow(QStringLiteral("document-spelling"),
                                                     QStringLiteral("SpellCheckDocument1"), {}, {"Qzwxyvk"});
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
