// Project > Export... through the main window, as a user runs it: the filtered cases as a
// workbook that LibreOffice opens, and as a new project that opens with those cases.

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/program/UiLanguage.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace corvanel;

namespace
{

// Same startup as the backup tests; TearDown also resets UserRights, which one test narrows.
class ExportDataCommand : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    QString project;

    void SetUp() override
    {
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("Study"));
        project = dir.filePath("Study");
        for (const QString &f : QDir(QStringLiteral(CORVANEL_SAMPLES "/Sample")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + f, project + "/" + f));
        main = std::make_unique<TMain>();
        CaseDescForm = new TCaseDescForm(main.get());
        main->SetCommandLineArgument(project + "/SAMPLE.lpj");
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        ASSERT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
    }
    void TearDown() override
    {
        if (main)
            main->close();
        main.reset();
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }

    void filter(const QString &expression)
    {
        // The index is flagged for rebuilding before the list is reloaded on the current record,
        // and the editor is then reread.
        main->CaseOptions.filter = expression;
        IndexRebuildNeeded = true;
        main->LoadRecordList(DM.Table1.recNo());
        main->ReadRecord(true);
    }
    void exportTo(const QString &path)
    {
        prompts->fileAnswers.push_back(path);
        main->Command("ExportData")->trigger();
        // Lets events posted by the command run before the test checks the result.
        QCoreApplication::processEvents();
    }
    // The cases the case list shows (through the filter).
    int listedCases() const { return DM.Table1.count(); }
};

TEST_F(ExportDataCommand, TheFilteredCasesAsAWorkbookThatLibreOfficeReads)
{
    filter("REGION = 'North'");
    // Six of the sample's cases are in the North region.
    ASSERT_EQ(listedCases(), 6);
    const int record = DM.Table1.recNo();
    const QString xlsx = dir.filePath("out/North.xlsx");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    exportTo(xlsx);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    // The dialog started in the project's folder; the window is back on its case.
    EXPECT_EQ(prompts->folders.value(0), project);
    EXPECT_EQ(DM.Table1.recNo(), record);
    ASSERT_TRUE(QFileInfo::exists(xlsx));
    testutil::grabIfAsked(*main, "export-filtered-cases");
    // For the pictures of the documentation: the workbook itself, to be shown by LibreOffice.
    if (const QString grab = qEnvironmentVariable("CORVANEL_GRAB_DIR"); !grab.isEmpty())
        QFile::copy(xlsx, grab + "/export-filtered-cases.xlsx");

    // LibreOffice converts the workbook to comma-separated text: the header and six cases.
    const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
    QProcess lo;
    lo.start("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "csv", "--outdir",
                         dir.filePath("lo"), xlsx});
    ASSERT_TRUE(lo.waitForFinished(180000));
    QFile csv(dir.filePath("lo/North.csv"));
    // If the conversion produced nothing, LibreOffice's error output is shown.
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << lo.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(
        text.startsWith("NAME,AGE,GENDER,REGION,EDUCATION,INTERVDATE,EMPLOYED,INCOME,INTERVIEW,NOTES"))
        << text.left(200).toStdString();
    // Exactly the six filtered cases; the other regions must not appear at all.
    EXPECT_EQ(text.count(",North,"), 6) << text.toStdString();
    for (const char *other : {",South,", ",East,", ",West,"})
        EXPECT_FALSE(text.contains(other));
}

TEST_F(ExportDataCommand, ACopyAsAProjectOpensWithTheFilteredCases)
{
    filter("REGION = 'South'");
    ASSERT_EQ(listedCases(), 5);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("copy")));
    // An .LPJ target writes a new project; its table is written beside it.
    exportTo(dir.filePath("copy/SOUTH.LPJ"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("copy/SOUTH.DBF")));
    // The open project stays as it was.
    EXPECT_EQ(ProjectFileName, project + "/SAMPLE.dbf");
    EXPECT_EQ(listedCases(), 5);

    main->CloseThefile();
    main->OpenTheFile(dir.filePath("copy/SOUTH.LPJ"));
    QCoreApplication::processEvents();
    EXPECT_EQ(QFileInfo(ProjectFileName).fileName(), "SOUTH.DBF");
    // The copy's table holds only the five filtered cases, not the whole sample.
    EXPECT_EQ(DM.Table1.recordCount(), 5);
    EXPECT_EQ(listedCases(), 5);
    testutil::grabIfAsked(*main, "export-copy-opened");
}

TEST_F(ExportDataCommand, WithoutTheRightToSeeVariablesNothingIsAskedOrWritten)
{
    UserRights = AllRights;
    // Rights are a string of flags indexed from 0, so index 13 is right 14.
    UserRights[13] = QLatin1Char('0'); // right 14
    main->ApplyCommandStates();
    EXPECT_FALSE(main->Command("ExportData")->isEnabled());
    // Even called directly, the command asks nothing and writes nothing.
    prompts->fileAnswers.push_back(dir.filePath("cases.csv"));
    main->ExportDataClick();
    // The queued file answer is still there: no dialog was opened.
    EXPECT_EQ(prompts->fileAnswers.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cases.csv")));
}

TEST_F(ExportDataCommand, AnUnknownExtensionIsRefusedAndACommaFileIsWritten)
{
    exportTo(dir.filePath("cases.txt"));
    // An unknown extension is refused before anything is written.
    EXPECT_EQ(prompts->errors, QStringList({"File extension unknown!"}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cases.txt")));
    prompts->errors.clear();
    exportTo(dir.filePath("cases.csv"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    // The comma file's lines end in CR LF; 21 are counted.
    EXPECT_EQ(testutil::readBytes(dir.filePath("cases.csv")).count("\r\n"), 21);
}

} // namespace
