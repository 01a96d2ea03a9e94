// The hand-overs driven from the main window on a copy of the sample project, with a test script
// (sibling.py) in the sibling programs' place: it records its arguments, copies the files it was
// handed while it runs (read here by dbfread and configparser) and, for the statistics program,
// adds a field with python3-dbf. Then the export of retrieved segments from the coding retrieval
// window.

#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "support/WidgetDriving.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/handover/ui/CADialog.h"
#include "workspace/handover/ui/HandoverCommands.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/SiblingPrograms.h"
#include "workspace/program/UiLanguage.h"
#include "workspace/program/ui/SettingDlg.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/RetrievalCommands.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

using testutil::onNextDialog;

// A click on a radio button's own indicator (its centre may lie past its text in a wide layout).
void clickRadio(QRadioButton *button)
{
    // The click lands eight pixels in from the left edge, at half the button's height, so it hits
    // the indicator however wide the button is laid out.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Each item is set to checked exactly when its text is among names, so earlier checks not named
// are cleared and names missing from the list are ignored; with items {Work, Health, Family} and
// names {Work, Family}, Health ends unchecked.
void check(TCheckListEdit *list, const QStringList &names)
{
    const QStringList items = list->itemTexts();
    for (int i = 0; i < items.size(); ++i)
        list->setChecked(i, names.contains(items[i]));
}

// Python run on a script text; its standard output.
QString python(const QString &script, const QStringList &args)
{
    QProcess p;
    // The interpreter is started at a fixed path with the script given to -c, so the extra
    // arguments reach it as sys.argv[1] onward.
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    // Waits at most sixty seconds for the script to end.
    p.waitForFinished(60000);
    // On a nonzero exit the script's standard error is shown with the failure, and its output is
    // still returned so the caller's own check fails as well.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Trimmed so the newline that print adds does not enter comparisons.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A settings file read by configparser: "section.key=value" lines, sorted.
QString configLines(const QString &path)
{
    // Interpolation is off so '%' in values stays as written, strict is off so repeated sections
    // or keys do not raise, optionxform keeps the key case, and only '=' splits key from value.
    // The output is lines such as "OPTIONS.From Numbrix=0", which callers test with contains.
    return python(
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False, allow_no_value=True, "
        "delimiters=('=',))\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp1252')\n"
        "print('\\n'.join(sorted('%s.%s=%s' % (s, k, v) for s in c.sections() for k, v in c[s].items())))",
        {path});
}

// Every test gets a fresh temporary folder holding the program settings file, a copy of the sample
// project and the test script as both sibling programs, with the main window made and the project
// open.
class Handover : public ::testing::Test
{
  protected:
    // QTemporaryDir removes the folder and all it holds when the fixture is destroyed, so no test
    // sees another's files.
    QTemporaryDir dir;
    // Collects the messages, errors and questions the program raises, and hands out the scripted
    // file and yes/no answers.
    testutil::PromptsScript prompts;
    // The main window; the global Main points at it, so TearDown clears both.
    std::unique_ptr<TMain> main;
    // lpj is the copied project's settings file; out is the folder where the script records what
    // it was given, passed to it in HANDOVER_OUT.
    QString lpj, out;

    void SetUp() override
    {
        // Every program folder points into the temporary folder, so nothing outside it is read or
        // written.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        AppDataFolder = dir.path() + "/";
        // The temporary folder must exist before the hand-over writes its CorvanelTemp files
        // there; the first test expects it to be empty again afterwards.
        QDir(dir.path()).mkpath("tmp");
        TempFolder = dir.filePath("tmp") + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        // The choice globals are cleared so the dialog starts from its defaults and CodeChoice
        // holds only what this test chose.
        TextVariableChoice.clear();
        OtherVariableChoice.clear();
        CodeChoice.clear();
        UiLanguage::setTranslationFolder(":/i18n");
        // English is activated so the message texts compared below match.
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        QDir(dir.path()).mkpath("project");
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        // Each copy must succeed; QFile::copy will not overwrite, and the fresh folder holds
        // nothing yet.
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(QStringLiteral("project/") + f)));
        lpj = dir.filePath("project/SAMPLE.lpj");
        // The test script in both siblings' places.
        const QString script = dir.filePath("sibling.py");
        ASSERT_TRUE(QFile::copy(CORVANEL_HANDOVER_TESTS "/sibling.py", script));
        // The owner's execute bit lets the script be started directly, as a program would be.
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        // The same script stands in for both programs; the arguments it records show which
        // hand-over ran.
        ASSERT_TRUE(SetSiblingProgramPath(SiblingProgram::ContentAnalysis, script));
        ASSERT_TRUE(SetSiblingProgramPath(SiblingProgram::Statistics, script));
        out = dir.filePath("seen");
        qputenv("HANDOVER_OUT", out.toLocal8Bit());
        // A colon-separated list of files for the script to copy while it runs: the project
        // settings file and Numbr32.ini in the app data folder.
        qputenv("HANDOVER_COPY", (lpj + ":" + AppDataFolder + "Numbr32.ini").toLocal8Bit());
        // Cleared so that only the test that sets it has a field added.
        qunsetenv("HANDOVER_ADD_FIELD");

        main = std::make_unique<TMain>();
        // Main, CaseDescForm and CodeRetrieveDlg are globals the commands reach through; TearDown
        // resets each to null.
        Main = main.get();
        CaseDescForm = new TCaseDescForm(main.get());
        InstallRetrievalCommands(*main);
        CodeRetrieveDlg = new TCodeRetrieveDlg(main.get());
        InstallHandoverCommands(*main);
        // A fixed size makes layouts and screenshots the same on every run.
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        // Pending events are handled after activation so its work is done before the project is
        // opened.
        QCoreApplication::processEvents();
        main->OpenTheFile(lpj);
        // Every test relies on the table being open, and several check that it is open again after
        // a hand-over.
        ASSERT_TRUE(DM.Table1.isOpen());
    }

    void TearDown() override
    {
        // main is null when SetUp stopped at a failed assertion before creating it.
        if (main)
            main->close();
        main.reset();
        Main = nullptr;
        CodeRetrieveDlg = nullptr;
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }

    QJsonObject arguments() const
    {
        // A missing args.json gives an empty object, so lookups yield empty values and the
        // comparison fails instead of crashing.
        return QJsonDocument::fromJson(testutil::readBytes(out + "/args.json")).object();
    }
    static QStringList strings(const QJsonValue &v)
    {
        QStringList s;
        // A missing or non-array value yields an empty list.
        for (const QJsonValue &x : v.toArray())
            s.append(x.toString());
        return s;
    }
    // Counts, over all records, the bookmarks in the INTERVIEW memo whose part before the first
    // colon is one of codes. A bookmark "Work:x" counts for {"Work"}, "Workload:x" does not, and a
    // name without a colon never counts.
    int codings(const QStringList &codes) const
    {
        DbfTable &t = DM.Table1;
        const int field = t.fieldIndex("INTERVIEW");
        int n = 0;
        // Record numbers run from 1 to recordCount inclusive.
        for (int rec = 1; rec <= t.recordCount(); ++rec)
            for (const QString &name : BookmarkDoc(t.memoAt(t.recordData(rec), rec, field)).bookmarkNames())
                n += name.contains(':') && codes.contains(name.section(':', 0, 0)) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(Handover, CodedSegmentsOfChosenCodesGoToTheContentAnalysisProgram)
{
    // Counted from the project before the hand-over, so the table the program receives can be
    // checked against it; the assertion makes sure the sample has such codings.
    const int expected = codings({"Work", "Family"});
    ASSERT_GT(expected, 0);
    onNextDialog([](QDialog *d) {
        auto *w = qobject_cast<TCADialog *>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Content Analysis");
        // The document the main window shows is the first choice.
        EXPECT_EQ(w->EditTextVar->checkedTexts(), QStringList{"INTERVIEW"});
        // The code list is usable only after the coded-segments choice is made.
        EXPECT_FALSE(w->SelectCode->isEnabled());
        clickRadio(w->SelectCoded);
        EXPECT_TRUE(w->SelectCode->isEnabled());
        // OK stays disabled until at least one code is checked.
        EXPECT_FALSE(w->OkBtn->isEnabled()); // no code checked yet
        check(w->SelectCode, {"Work", "Family"});
        clickRadio(w->WithCode);
        ASSERT_TRUE(w->OkBtn->isEnabled());
        // Takes a picture of the dialog under this name only when the test run asks for one.
        testutil::grabIfAsked(*w, "content-analysis");
        QTest::mouseClick(w->OkBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("RunLexorn"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();

    const QString temp = TempFolder + "CorvanelTemp.dbf";
    const QJsonObject a = arguments();
    // For coded segments the program gets the temporary table, then SEGMENT, "/", CODE and
    // CATEGORY.
    EXPECT_EQ(strings(a["args"]), (QStringList{temp, "SEGMENT", "/", "CODE", "CATEGORY"}));
    // The program runs with the program folder as its working directory; comparing as QDir ignores
    // a trailing separator.
    EXPECT_EQ(QDir(a["cwd"].toString()), QDir(ProgramFolder));
    // The table as the program saw it: one record per coding of the two codes.
    const QString seen = python("import sys, dbfread\n"
                                "t = dbfread.DBF(sys.argv[1], load=True)\n"
                                "print(len(t.records), sorted(set(r['CODE'] for r in t.records)))",
                                {out + "/CorvanelTemp.dbf"});
    // The first and last characters of CodeChoice are dropped and the rest is split on commas, so
    // "[Work,Family]" gives two items.
    const QStringList items = CodeChoice.mid(1, CodeChoice.size() - 2).split(',');
    EXPECT_EQ(items.size(), 2);
    // The first word of the script's output is the number of records it read.
    EXPECT_EQ(seen.section(' ', 0, 0).toInt(), expected);
    // The temporary project's companion files existed while the program ran.
    EXPECT_TRUE(QFile::exists(out + "/CorvanelTemp.VLB"));
    EXPECT_TRUE(QFile::exists(out + "/CorvanelTemp.lpj"));
    // The keys while it ran, then after.
    const QString during = configLines(out + "/SAMPLE.lpj");
    EXPECT_TRUE(during.contains("Corvanel.User=None")) << during.toStdString();
    EXPECT_TRUE(during.contains("OPTIONS.From Numbrix=0")) << during.toStdString();
    EXPECT_FALSE(during.contains("Corvanel.SelectedCodes")); // only the project form writes it
    // Numbr32.ini held exactly one key, the index file name.
    EXPECT_EQ(configLines(out + "/Numbr32.ini"), "Lexorn.IndexName=" + IndexFileName);
    // Once the program has returned, no Corvanel keys remain, From Numbrix is back to 1, and the
    // temporary files are gone.
    const QString after = configLines(lpj);
    EXPECT_FALSE(after.contains("Corvanel.")) << after.toStdString();
    EXPECT_TRUE(after.contains("OPTIONS.From Numbrix=1"));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(QDir(TempFolder).entryList(QDir::Files).isEmpty())
        << QDir(TempFolder).entryList().join(' ').toStdString();
    EXPECT_TRUE(DM.Table1.isOpen());
}

TEST_F(Handover, ProjectFormWithOtherVariablesClosesTheTableAndReopensIt)
{
    onNextDialog([](QDialog *d) {
        auto *w = qobject_cast<TCADialog *>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->EditNumVar->isEnabled());
        clickRadio(w->WithVar);
        EXPECT_TRUE(w->EditNumVar->isEnabled());
        EXPECT_FALSE(w->OkBtn->isEnabled()); // no other variable yet
        check(w->EditNumVar, {"AGE", "GENDER"});
        check(w->SelectCode, {"Health"});
        // Index 1 of IsIncluded is stored as Included=1 among the keys checked below.
        w->IsIncluded->setCurrentIndex(1);
        clickRadio(w->SelectCoded);
        ASSERT_TRUE(w->OkBtn->isEnabled());
        QTest::mouseClick(w->OkBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("RunLexorn"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    // With other variables, the project's own table is handed over instead of a temporary one,
    // followed by the text variable, "/" and the chosen variables.
    EXPECT_EQ(strings(arguments()["args"]),
              (QStringList{ProjectFileName, "INTERVIEW", "/", "AGE", "GENDER"}));
    const QString during = configLines(out + "/SAMPLE.lpj");
    for (const char *key : {"Corvanel.SelectedCodes=1", "Corvanel.Code list=[Health]", "Corvanel.Included=1",
                            "Corvanel.User=None"})
        EXPECT_TRUE(during.contains(key)) << key << "\n" << during.toStdString();
    EXPECT_TRUE(DM.Table1.isOpen());
    // The keys written for the run are gone from the project file once it ends.
    EXPECT_FALSE(configLines(lpj).contains("Corvanel."));
    // The choices come back the next time.
    onNextDialog([](QDialog *d) {
        auto *w = qobject_cast<TCADialog *>(d);
        EXPECT_EQ(w->EditNumVar->checkedTexts(), (QStringList{"AGE", "GENDER"}));
        EXPECT_EQ(w->SelectCode->checkedTexts(), QStringList{"Health"});
        EXPECT_TRUE(w->WithVar->isChecked());
        w->reject();
    });
    EXPECT_TRUE(main->ExecuteCommand("RunLexorn"));
}

TEST_F(Handover, NoSegmentsStartsNothingAndAMissingProgramWritesNothing)
{
    // A code without codings: the message, the keys of the start stay, nothing started.
    CodeTreeItem unused;
    // A new code under the first top item, applied to no text, so choosing it alone yields no
    // segments.
    unused.Text = "Unused";
    Main->Codes->addCode(Main->Codes->topItem(0), unused);
    onNextDialog([](QDialog *d) {
        auto *w = qobject_cast<TCADialog *>(d);
        clickRadio(w->SelectCoded);
        check(w->SelectCode, {"Unused"});
        clickRadio(w->WithCode);
        QTest::mouseClick(w->OkBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("RunLexorn"));
    EXPECT_EQ(prompts->messages, QStringList{"No segments! Can't perform the analysis."});
    // The script never ran, so it wrote no args.json.
    EXPECT_FALSE(QFile::exists(out + "/args.json"));
    // The keys written at the start stay in the project file when nothing is started.
    const QString keys = configLines(lpj);
    EXPECT_TRUE(keys.contains("Corvanel.User=None"));
    EXPECT_TRUE(keys.contains("OPTIONS.From Numbrix=0"));

    // Without the program: its name and where to set its path, before anything is written.
    const QByteArray before = testutil::readBytes(lpj);
    // Removed so that its absence afterwards shows it was not written.
    QFile::remove(AppDataFolder + "Numbr32.ini");
    // Both paths lead into a folder that is never created.
    ASSERT_TRUE(SetSiblingProgramPath(SiblingProgram::ContentAnalysis, dir.filePath("nowhere/Lexorn.exe")));
    ASSERT_TRUE(SetSiblingProgramPath(SiblingProgram::Statistics, dir.filePath("nowhere/Numbrixw.exe")));
    onNextDialog([](QDialog *d) {
        auto *w = qobject_cast<TCADialog *>(d);
        QTest::mouseClick(w->OkBtn, Qt::LeftButton);
        // If the dialog is still open once events run, the queued reject closes it; the timer is
        // dropped if w is destroyed first.
        QTimer::singleShot(0, w, &QDialog::reject);
    });
    EXPECT_TRUE(main->ExecuteCommand("RunLexorn"));
    // Called directly because the command is disabled while the program is missing.
    RunStatisticsProgram(*main);
    ASSERT_EQ(prompts->errors.size(), 2);
    for (const char *name : {"Lexorn", "Numbrix"}) {
        // The Lexorn error comes first, since that hand-over ran first.
        const QString e = prompts->errors[QString(name) == "Lexorn" ? 0 : 1];
        EXPECT_TRUE(e.contains(QStringLiteral("The program %1 was not found").arg(name))) << e.toStdString();
        EXPECT_TRUE(e.contains(QStringLiteral("\"%1 program\"").arg(name))) << e.toStdString();
        // The message names the settings file path with the platform's own separators.
        EXPECT_TRUE(e.contains(QDir::toNativeSeparators(ProgramIniFile))) << e.toStdString();
    }
    EXPECT_EQ(testutil::readBytes(lpj), before);
    EXPECT_FALSE(QFile::exists(AppDataFolder + "Numbr32.ini"));
    EXPECT_TRUE(DM.Table1.isOpen());
    // Without the program the statistics command is not offered.
    main->ApplyCommandStates();
    EXPECT_FALSE(main->Command("RunNumbrix")->isEnabled());
}

TEST_F(Handover, StatisticsProgramSetInTheSettingsWindowIsTheOneRun)
{
    // Set to a place where there is nothing: not offered, and the message says where to set it.
    const QString nowhere = dir.filePath("nowhere/Numbrixw.exe");
    ASSERT_TRUE(SetSiblingProgramPath(SiblingProgram::Statistics, nowhere));
    main->ApplyCommandStates();
    EXPECT_FALSE(main->Command("RunNumbrix")->isEnabled());
    RunStatisticsProgram(*main);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].contains(
        "Set its path in the program settings window (Project > Program Setup...)"))
        << prompts->errors[0].toStdString();
    // Cleared so the later check for no errors covers only the run of the script.
    prompts->errors.clear();

    // The path typed into the settings window's box, then Ok.
    const QString script = dir.filePath("sibling.py");
    bool typed = false;
    // typed shows afterwards that the handler really ran; it is captured by reference.
    onNextDialog([&](QDialog *d) {
        auto *w = qobject_cast<TSettingDlg *>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->NumbrixProgram->text(), nowhere);
        QTest::mouseClick(w->NumbrixProgram, Qt::LeftButton);
        // Ctrl+A selects the old path so that the typed text replaces it.
        QTest::keyClick(w->NumbrixProgram, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->NumbrixProgram, script);
        EXPECT_EQ(w->NumbrixProgram->text(), script);
        typed = true;
        QTest::mouseClick(w->ElPopupButton1, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("Programsettings1"));
    EXPECT_TRUE(typed);
    // Ok stored the path in the program settings file under OPTIONS, key "Numbrix program".
    EXPECT_EQ(IniFile(ProgramIniFile).readString("OPTIONS", "Numbrix program", ""), script);

    // The hand-over finds it: offered, and the program run is the script.
    main->ApplyCommandStates();
    ASSERT_TRUE(main->Command("RunNumbrix")->isEnabled());
    EXPECT_TRUE(main->ExecuteCommand("RunNumbrix"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    // The statistics program gets only the project file name.
    EXPECT_EQ(strings(arguments()["args"]), QStringList{ProjectFileName});
}

TEST_F(Handover, StatisticsProgramAddsAFieldThatTheVariablesGridShows)
{
    // The first case the case list shows, then another one.
    main->LoadRecordList(0);
    const int first = DM.Table1.recNo();
    // Moves to record 5 or 6, whichever is not the first, so finding the first record again later
    // shows that the list was reloaded.
    main->MoveToRecord(first == 5 ? 6 : 5);
    // The script adds a field SCORE, numeric of width 5 with no decimals in dBase notation.
    qputenv("HANDOVER_ADD_FIELD", "SCORE N(5,0)");
    main->ApplyCommandStates();
    ASSERT_TRUE(main->Command("RunNumbrix")->isEnabled());
    EXPECT_TRUE(main->ExecuteCommand("RunNumbrix"));
    qunsetenv("HANDOVER_ADD_FIELD");
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    EXPECT_EQ(strings(arguments()["args"]), QStringList{ProjectFileName});
    // The program had the closed table: its copy is whole and readable by another reader.
    EXPECT_EQ(python("import sys, dbfread\nprint(len(dbfread.DBF(sys.argv[1], load=True).records))",
                     {out + "/SAMPLE.dbf"}),
              "20");
    ASSERT_TRUE(DM.Table1.isOpen());
    // The new field is in the reopened table and is known as a variable.
    ASSERT_GE(DM.Table1.fieldIndex("SCORE"), 0);
    ASSERT_TRUE(FindVariable("SCORE"));
    // The case list starts again at its first case, and the grid lists the new variable.
    EXPECT_EQ(DM.Table1.recNo(), first);
    VariablesGrid *grid = main->DataGrid;
    bool shown = false;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->rowName(row) == "SCORE") {
            shown = true;
            ASSERT_NE(grid->item(row, 1), nullptr);
            // The expected value is ten times the record number, for example 30 for record 3.
            EXPECT_EQ(grid->item(row, 1)->text().trimmed(), QString::number(first * 10));
            // Scrolled so that a screenshot shows the new row.
            grid->scrollToItem(grid->item(row, 0));
        }
    EXPECT_TRUE(shown);
    testutil::grabIfAsked(*main, "statistics-field-added");
}

TEST_F(Handover, RetrievedSegmentsBecomeAProject)
{
    EXPECT_TRUE(main->ExecuteCommand("CodingRetrieval1"));
    TCodeRetrieveDlg *dlg = CodeRetrieveDlg;
    // Retrieves the segments coded Work or Health, with AGE as an extra variable.
    check(dlg->CodeList1, {"Work", "Health"});
    check(dlg->VarList, {"AGE"});
    QTest::mouseClick(dlg->RunBtn, Qt::LeftButton);
    const int hits = dlg->Hits->hitCount();
    // More than two hits are needed because the test removes two rows before its last export.
    ASSERT_GT(hits, 2);
    testutil::grabIfAsked(*dlg, "code-retrieval-export");
    ASSERT_TRUE(dlg->ExportBtn->isVisible());
    ASSERT_TRUE(dlg->ExportBtn->isEnabled());
    // Removing a row makes the export hold hits - 1 records, which shows it takes the rows the
    // dialog shows.
    dlg->Hits->removeHit(0);

    // The open project's own name is refused; nothing is written.
    prompts->fileAnswers = {lpj};
    QTest::mouseClick(dlg->ExportBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->messages, QStringList{"Cannot create a project with the current project name."});

    // A new name: one record per hit row left.
    const QString target = dir.filePath("Segments.lpj");
    prompts->fileAnswers = {target};
    prompts->questions.clear();
    QTest::mouseClick(dlg->ExportBtn, Qt::LeftButton);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    // The new file raises only the Save As picker, with no question about overwriting.
    EXPECT_EQ(prompts->questions, QStringList{"Save As"}); // the file picker, no question
    const QString dbf = dir.filePath("Segments.DBF");
    // One record per remaining row, and AGE is the table's last field.
    EXPECT_EQ(python("import sys, dbfread\n"
                     "t = dbfread.DBF(sys.argv[1], load=True)\n"
                     "print(len(t.records), [f.name for f in t.fields][-1])",
                     {dbf}),
              QStringLiteral("%1 AGE").arg(hits - 1));

    // Again: the project exists, so the user is asked; No keeps it.
    const QByteArray before = testutil::readBytes(dbf);
    // A further row is removed so that an overwrite would change the file.
    dlg->Hits->removeHit(0);
    prompts->fileAnswers = {target};
    // 0 answers No to the question about overwriting.
    prompts->yesNoAnswers = {0};
    prompts->questions.clear();
    QTest::mouseClick(dlg->ExportBtn, Qt::LeftButton);
    // The second question is the one about the existing project, after Save As.
    ASSERT_EQ(prompts->questions.size(), 2);
    EXPECT_TRUE(prompts->questions[1].startsWith("The project Segments exists"))
        << prompts->questions[1].toStdString();
    EXPECT_EQ(testutil::readBytes(dbf), before);
    prompts->fileAnswers = {target};
    // 1 answers Yes, so the file is rewritten with hits - 2 records.
    prompts->yesNoAnswers = {1};
    QTest::mouseClick(dlg->ExportBtn, Qt::LeftButton);
    EXPECT_EQ(python("import sys, dbfread\nprint(len(dbfread.DBF(sys.argv[1], load=True).records))", {dbf}),
              QString::number(hits - 2));
    EXPECT_TRUE(DM.Table1.isOpen());
    // The export leaves the open project as it was.
    EXPECT_EQ(ProjectFileName, dir.filePath("project/SAMPLE.dbf"));
}
