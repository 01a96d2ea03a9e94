#pragma once
// The main window on a copy of the sample project, for checking windows in both interface
// languages: each window, opened as the program opens it, is switched to French and back and
// laid out at the size it gets on a 1024 x 768 screen (tests/support/BothLanguages.h). The
// project's variable names, code names and categories are its data, left as they are.

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/BothLanguages.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"
#include "workspace/program/UiLanguage.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvanel::testing
{

class SampleWindowsFixture : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    ::testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    QString lpj;

    void SetUp() override
    {
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        TempFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(::testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        QDir(dir.path()).mkpath("a");
        const QString from = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample/");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"}) {
            const QString to = dir.filePath(QStringLiteral("a/") + QLatin1String(f));
            ASSERT_TRUE(QFile::copy(from + QLatin1String(f), to));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        lpj = dir.filePath("a/SAMPLE.lpj");
        main = std::make_unique<TMain>();
        Main = main.get();
        CaseDescForm = new TCaseDescForm(main.get());
        installCommands(*main);
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(lpj);
        ASSERT_TRUE(DM.Table1.isOpen());
    }
    void TearDown() override
    {
        UiLanguage::activate(UiLanguage::English);
        if (main)
            main->close();
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        QCoreApplication::processEvents();
    }

    // The commands of the rooms under test, put on the main window before the project opens.
    virtual void installCommands(TMain &) {}

    // Names of the open project, which no language changes.
    QStringList projectData() const
    {
        QStringList data = DM.Table1.fieldNames();
        if (main->Codes)
            data << main->Codes->codeNames() << main->Codes->categoryNames();
        return data;
    }

    static ::testutil::LanguageSwitch switchLanguage()
    {
        return [](bool french) { UiLanguage::activate(french ? UiLanguage::French : UiLanguage::English); };
    }

    // The faults of a shown window in both languages, empty when there is none; a picture of it in
    // French is kept when pictures are asked for.
    QStringList faultsOf(const QString &name, QWidget *window, const QStringList &data = {})
    {
        if (!window)
            return {QStringLiteral("the window did not open")};
        const QStringList faults = ::testutil::bothLanguagesFaults(
            window, switchLanguage(), QStringLiteral(CORVANEL_TS_DIR "/corvanel_fr.ts"),
            data + projectData());
        UiLanguage::activate(UiLanguage::French);
        ::testutil::settle();
        ::testutil::grabIfAsked(*window, name + QStringLiteral("-fr"));
        UiLanguage::activate(UiLanguage::English);
        ::testutil::settle();
        return faults;
    }

    // Runs a command of the main window; the modal window it opens is made ready by prepare,
    // checked in both languages and cancelled. Empty when the window is whole and translated.
    QStringList faultsOfCommandWindow(const QString &name, const QString &command,
                                      const std::function<void(QDialog *)> &prepare = {},
                                      const QStringList &data = {})
    {
        QStringList faults{QStringLiteral("no window opened")};
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer.stop();
            if (prepare)
                prepare(dialog);
            QCoreApplication::processEvents();
            faults = faultsOf(name, dialog, data);
            dialog->reject();
        });
        timer.start();
        if (!main->ExecuteCommand(command))
            faults = {QStringLiteral("the command did not run")};
        timer.stop();
        return faults;
    }
};

} // namespace corvanel::testing
