// The main window on a copy of the sample project, with its menus and bars, and the start
// window. Switched to French at run time no text stays in English, switched back every text is
// English again, and on a 1024 x 768 screen every text is whole in both languages.

#include "workspace/SampleWindowsFixture.h"

#include "workspace/main/ui/IntroScreen.h"
#include "workspace/retrieval/ui/RetrievalCommands.h"

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class MainWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
  protected:
    void installCommands(TMain &m) override { InstallRetrievalCommands(m); }
};

} // namespace

TEST_F(MainWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    main->resize(1024, 768);
    main->MoveToRecord(1);
    QCoreApplication::processEvents();
    // The project's path (in the caption and the recent projects) and the languages offered,
    // each named in its own language, stay as they are.
    const QString path = QDir::toNativeSeparators(lpj);
    QStringList names = {path, QStringLiteral("Corvanel - ") + path};
    for (const UiLanguage::Entry &language : UiLanguage::available())
        names << language.name;
    // The first case's values, and the marks of documents and memos with and without text.
    names << QStringList{"Anna",       "Female", "North",      "Secondary school",
                         "[DOCUMENT]", "[MEMO]", "[document]", "[memo]"};
    QStringList faults = faultsOf(QStringLiteral("main-window"), main.get(), names);
    EXPECT_TRUE(faults.isEmpty()) << "main window:\n" << faults.join(u'\n').toStdString();

    IntroScreen = new TIntroScreen(main.get());
    IntroScreen->show();
    QCoreApplication::processEvents();
    faults = faultsOf(QStringLiteral("main-start"), IntroScreen, names);
    EXPECT_TRUE(faults.isEmpty()) << "start window:\n" << faults.join(u'\n').toStdString();
    IntroScreen->close();
}
