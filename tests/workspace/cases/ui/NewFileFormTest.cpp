/*
 * Drives the variable-definitions window, the new-project window, the workbook window and the
 * import path through their widgets, then checks what ends up in the shared data module and on
 * disk. Each test runs in a fixture that points the program's ini path, project folder and
 * temporary folder into a fresh temporary directory. It also swaps the open hook for one that only
 * opens the table and loads its dictionary and labels. Dialog answers come from a scripted prompts
 * object, so file choices and yes/no replies are queued before the click that asks for them. Modal
 * windows are driven from zero-delay timers, which run once the modal event loop has started.
 */
#include "workspace/cases/ui/NewFileForm.h"
#include "platform/richtext/RichEditor.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/ui/Progress2.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/DataImport.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/ImportExcelForm.h"
#include "workspace/cases/ui/NewDlg.h"
#include "workspace/cases/ui/NewRecordDlg.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/main/ui/Main.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Shared by every test here: it points the program's globals into its own temporary folder, and
// TearDown closes the table and empties the variable list and project name.
class VariableDefinitionsWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The ini path, the project folder (with its trailing slash) and the temporary folder all
        // sit inside dir, so the files these tests make land there and are deleted with it.
        ProgramIniFile = dir.filePath(QStringLiteral("CORVANEL.INI"));
        ProjectFolder = dir.path() + QLatin1Char('/');
        // A private temporary folder, as the program has for a run: the test programs that run
        // side by side never share a temporary file.
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        TempFolder = dir.filePath(QStringLiteral("tmp/"));
        // New-project mode makes the form create a fresh project; the test that extends an open
        // project sets it to false.
        NewProjectMode = true;
        // Kept so TearDown can put the program's own open sequence back; the main-window test also
        // reuses it.
        previousHook = OpenNewProjectHook;
        // What the open sequence does for this window: the table, its dictionary and labels.
        OpenNewProjectHook = [](const QString &dataFile) {
            // Set first; the tests read ProjectFileName to learn which data file was opened, e.g.
            // Study.DBF after choosing Study.lpj.
            ProjectFileName = dataFile;
            OpenCaseTableFile(dataFile);
            LoadStructure();
            LoadValueLabels();
        };
    }
    // DM.Table1, the variable list and the project name are globals shared by all tests in the
    // run, so they are emptied here even when a test fails half way.
    void TearDown() override
    {
        OpenNewProjectHook = previousHook;
        TempFolder.clear();
        DM.Table1.close();
        ClearVarList();
        ProjectFileName.clear();
        ClearFieldDefinitions();
    }

    // Types a variable into the entry fields and presses Add.
    void add(TNewFileForm &f, const QString &name, NewVariableType type, const QString &desc = {})
    {
        // keyClicks appends, so the old name is cleared first; the name goes through key events so
        // the field's filter applies, while the description is set directly.
        f.varName->clear();
        QTest::keyClicks(f.varName, name);
        f.varDesc->setText(desc);
        // The combo index is the enum value, so NewVariableType must keep the combo's order.
        f.DataType->setCurrentIndex(int(type));
        // A disabled Add, such as Nominal/Ordinal with no values yet, is skipped without a
        // message, so a test sees that case only as an unchanged row list.
        if (f.AddBtn->isEnabled())
            f.AddBtn->click();
    }

    // Removed with its contents when the fixture is destroyed, after TearDown.
    QTemporaryDir dir;
    // Tests queue fileAnswers and yesNoAnswers here before the click that asks, and read back the
    // messages, questions and errors that were shown.
    testutil::PromptsScript prompts;
    std::function<void(const QString &)> previousHook;
};

} // namespace

// Trace of '9a-b_1cdefghijk': the leading 9 is dropped, letters are raised, '-' is dropped, giving
// A B _ 1 C D E F G H; i, j and k are refused once ten characters are there.
TEST_F(VariableDefinitionsWindow, NameFieldTakesOnlyWhatANameMayHold)
{
    TNewFileForm f;
    QTest::keyClicks(f.varName, QStringLiteral("9a-b_1cdefghijk"));
    EXPECT_EQ(f.varName->text(), QStringLiteral("AB_1CDEFGH"))
        << "digit first and '-' dropped, upper case, 10 at most";
}

TEST_F(VariableDefinitionsWindow, RefusedNamesAreToldAndNotAdded)
{
    TNewFileForm f;
    // Four attempts give three refusals: a reserved word, a leading underscore, and a second AGE
    // even though its type differs; only the first AGE is added.
    add(f, QStringLiteral("DATE"), NewVariableType::Date);
    add(f, QStringLiteral("_ABC"), NewVariableType::Date);
    add(f, QStringLiteral("AGE"), NewVariableType::Numeric);
    add(f, QStringLiteral("AGE"), NewVariableType::Boolean);
    EXPECT_EQ(prompts->messages,
              (QStringList{QStringLiteral("DATE is a reserved word. Please use another name!"),
                           QStringLiteral("Variable name contains illegal characters"),
                           QStringLiteral("Variable name already exists")}));
    ASSERT_EQ(f.VarGrid->rowCount(), 1);
    // Column 1 holds the type text; a Numeric without decimals is listed as Integer.
    EXPECT_EQ(f.VarGrid->item(0, 1)->text(), QStringLiteral("Integer"));
}

// The dictionary and the value labels are cp1252 files: a description or a label holding a
// character they cannot store is refused where it is typed, naming the characters.
TEST_F(VariableDefinitionsWindow, TextsTheProjectFileCannotHoldAreRefusedWhereTyped)
{
    const QString message =
        QStringLiteral("The project file cannot store these characters: %1\nPlease replace them.");
    TNewFileForm f;
    // Omega appears twice and the check mark once, while é is in cp1252: the message names the two
    // refused characters once each, in order of first appearance, and no row is added.
    add(f, QStringLiteral("SCORE"), NewVariableType::Numeric,
        QStringLiteral("\u03a9mega \u2713 caf\u00e9 \u03a9"));
    EXPECT_EQ(prompts->messages, QStringList{message.arg(QStringLiteral("\u03a9 \u2713"))});
    EXPECT_EQ(f.VarGrid->rowCount(), 0);
    prompts->messages.clear();
    // é and € are both in cp1252, so the same name is now accepted.
    add(f, QStringLiteral("SCORE"), NewVariableType::Numeric, QStringLiteral("caf\u00e9 \u20ac"));
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_EQ(f.VarGrid->rowCount(), 1);

    TValueEditForm labels;
    // The value editor gets the form's rows; label lines meet the same cp1252 rule when OK is
    // pressed.
    labels.FormActivate(f.rows(), QString(), {});
    labels.show();
    // Typed key by key, the characters outside ASCII as the text of their key events.
    for (const QChar ch : QStringLiteral("1 \u03a9mega \u2713"))
        QTest::sendKeyEvent(QTest::Click, labels.Memo1, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    ASSERT_EQ(labels.Memo1->toPlainText(), QStringLiteral("1 \u03a9mega \u2713"));
    labels.OkBtn->click();
    EXPECT_TRUE(labels.isVisible()) << "refused: the window stays";
    testutil::grabIfAsked(labels, "value-labels-refused");
    EXPECT_EQ(prompts->messages, QStringList{message.arg(QStringLiteral("\u03a9 \u2713"))});
    // With only ASCII and é left, OK accepts and ValueTexts returns the line as typed.
    labels.Memo1->setPlainText(QStringLiteral("1 Omega \u00e9"));
    labels.OkBtn->click();
    EXPECT_EQ(labels.result(), int(QDialog::Accepted));
    EXPECT_EQ(labels.ValueTexts(), QStringList{QStringLiteral("1 Omega \u00e9")});
}

TEST_F(VariableDefinitionsWindow, ControlsFollowTheTypeAndRowsMove)
{
    TNewFileForm f;
    f.show();
    // With no rows Create is disabled; the three rows added below enable it.
    EXPECT_FALSE(f.CreateBtn->isEnabled());
    // Numeric shows the float check box; the decimals spin box appears only once it is checked.
    f.DataType->setCurrentIndex(int(NewVariableType::Numeric));
    EXPECT_TRUE(f.isFloat->isVisible());
    EXPECT_FALSE(f.VarNbDec->isVisible());
    f.isFloat->setChecked(true);
    EXPECT_TRUE(f.VarNbDec->isVisible());
    // Nominal/Ordinal swaps the string length for the values Edit button.
    f.DataType->setCurrentIndex(int(NewVariableType::NominalOrdinal));
    EXPECT_TRUE(f.EditBtn->isVisible());
    EXPECT_FALSE(f.StringLen->isVisible());
    QTest::keyClicks(f.varName, QStringLiteral("LEVEL"));
    EXPECT_FALSE(f.AddBtn->isEnabled()) << "a Nominal/Ordinal variable needs its values first";

    // add clears the LEVEL typed above, and its type change away from Nominal/Ordinal lets Add
    // work again.
    add(f, QStringLiteral("A"), NewVariableType::Boolean);
    add(f, QStringLiteral("B"), NewVariableType::Document);
    add(f, QStringLiteral("C"), NewVariableType::Date);
    EXPECT_TRUE(f.CreateBtn->isEnabled());
    // C moves from row 2 to row 0 in two clicks; at the top Up is disabled, and the selection
    // follows the row, so Remove takes C and leaves A then B.
    f.selectRow(2);
    f.UpBtn->click();
    f.UpBtn->click();
    EXPECT_FALSE(f.UpBtn->isEnabled());
    EXPECT_EQ(f.selectedRow(), 0);
    f.RemoveBtn->click();
    ASSERT_EQ(f.rows().size(), 2u);
    EXPECT_EQ(f.rows()[0].name, QStringLiteral("A"));
    EXPECT_EQ(f.rows()[1].name, QStringLiteral("B"));
}

TEST_F(VariableDefinitionsWindow, CreateMakesTheProjectWithItsLabels)
{
    TNewFileForm f;
    f.show();
    add(f, QStringLiteral("NAME"), NewVariableType::ShortString, QStringLiteral("Respondent"));
    // Values through the value editor: typed lines are cleaned on OK.
    f.DataType->setCurrentIndex(int(NewVariableType::NominalOrdinal));
    // EditBtn->click() does not return until the modal editor closes, so the editor is filled from
    // a zero timer that runs inside its event loop.
    QTimer::singleShot(0, [] {
        auto *editor = qobject_cast<TValueEditForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        // Cleaning on OK: ' Low ' is trimmed, the second Low is a duplicate and the empty line is
        // dropped, leaving Low, Mid, High.
        editor->Memo1->setPlainText(QStringLiteral(" Low \nLow\n\nMid\nHigh"));
        editor->OkBtn->click();
    });
    f.EditBtn->click();
    EXPECT_EQ(f.ValueList->count(), 3);
    // The name is typed after the values because Add stays disabled for Nominal/Ordinal until
    // values exist.
    QTest::keyClicks(f.varName, QStringLiteral("LEVEL"));
    f.AddBtn->click();
    add(f, QStringLiteral("STORY"), NewVariableType::Document, QStringLiteral("Interview"));
    ASSERT_EQ(f.rows().size(), 3u);
    // The values travel in the row's extra text, joined by CRLF.
    EXPECT_EQ(f.rows()[1].extra, QStringLiteral("Low\r\nMid\r\nHigh"));
    testutil::grabIfAsked(f, QStringLiteral("variable-definitions"));

    // Answer for the save dialog: the project is Study.lpj and its data file is Study.DBF beside
    // it.
    prompts->fileAnswers.push_back(dir.filePath(QStringLiteral("Study.lpj")));
    f.CreateBtn->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QFileInfo(ProjectFileName).fileName(), QStringLiteral("Study.DBF"));
    // Closing and reopening through the hook reads back what Create wrote to disk, not what is
    // still in memory.
    DM.Table1.close();
    ClearVarList();
    OpenNewProjectHook(dir.filePath(QStringLiteral("Study.DBF")));
    ASSERT_EQ(VarList.size(), 3);
    EXPECT_EQ(FindVariable(QStringLiteral("NAME"))->ShortDescription, QStringLiteral("Respondent"));
    // The kept values are numbered from 1 in order, so code 3 is High.
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("3"), VariableIndex(QStringLiteral("LEVEL"))),
              QStringLiteral("High"));
}

TEST_F(VariableDefinitionsWindow, CancelledSaveCreatesNothing)
{
    TNewFileForm f;
    // No file answer is queued for this test.
    add(f, QStringLiteral("AGE"), NewVariableType::Numeric);
    f.CreateBtn->click(); // the scripted save dialog is cancelled
    // The form still closes as accepted; what this test checks is that no data file, in either
    // case of extension, appears in dir.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.DBF"), QStringLiteral("*.dbf")}).isEmpty());
}

TEST_F(VariableDefinitionsWindow, DecliningToReplaceKeepsTheOldProject)
{
    const QString old = dir.filePath(QStringLiteral("Study.DBF"));
    // An older project under the chosen name, with the single field OLD.
    DbfTable::createFromDefinitions(old, QStringLiteral("OLD,C,5,0;"));
    TNewFileForm f;
    add(f, QStringLiteral("AGE"), NewVariableType::Numeric);
    prompts->fileAnswers.push_back(dir.filePath(QStringLiteral("Study.lpj")));
    // 0 answers no to the overwrite question.
    prompts->yesNoAnswers.push_back(0);
    f.CreateBtn->click();
    ASSERT_FALSE(prompts->questions.isEmpty());
    // The question starts with the data file's full path, so only its tail is compared.
    EXPECT_TRUE(prompts->questions.last().endsWith(
        QStringLiteral("Study.DBF already exists.  Do you want to overwrite it?")));
    // Reopened from disk: the unchanged field list shows the old file was not rewritten.
    DbfTable t;
    t.setFileName(old);
    t.open();
    EXPECT_EQ(t.fieldNames(), QStringList{QStringLiteral("OLD")});
    EXPECT_EQ(f.rows().size(), 1u) << "the definitions stay for another try";
}

TEST_F(VariableDefinitionsWindow, NewProjectWindowOffersItsFourWays)
{
    TNewDlg d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Create a new project"));
    EXPECT_EQ(d.SpeedButton2->text(), QStringLiteral("Create a &blank project"));
    EXPECT_TRUE(d.ImportBtn->isEnabled()) << "the delimited-text and SPSS readers are there";
    // Called directly rather than through a button.
    d.FromQueryClick();
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("Database Importation Wizard not found")});
    // A missing document wizard is named, with where its path is set.
    prompts->messages.clear();
    // ProgramFolder points at dir, which holds no wizard, so the message gives the path looked for
    // under dir and the ini path set in SetUp.
    ProgramFolder = dir.path() + QLatin1Char('/');
    QTest::mouseClick(d.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(prompts->messages,
              QStringList{QStringLiteral("Document Conversion Wizard not found\n%1\nIts path is the setting "
                                         "\"Document Conversion Wizard\" of the section [Programs] in %2.")
                              .arg(dir.filePath(QStringLiteral("LXTOOLS4.EXE")), ProgramIniFile)});
    testutil::grabIfAsked(d, QStringLiteral("new-project"));
}

TEST_F(VariableDefinitionsWindow, VariablesAddedToTheOpenProjectKeepItsCases)
{
    const QString dataFile = dir.filePath(QStringLiteral("Open.DBF"));
    // An open project with one integer field and one case whose GENDER is 2.
    DbfTable::createFromDefinitions(dataFile, QStringLiteral("GENDER,I,4,0;"));
    OpenNewProjectHook(dataFile);
    DM.Table1.append();
    DM.Table1.setValue(QStringLiteral("GENDER"), 2);
    DM.Table1.post();
    // A label starting with '*' is hidden; the editor below lists only Male and Female.
    FindVariable(QStringLiteral("GENDER"))->Labels = QStringList{
        QStringLiteral("1 = 'Male'"), QStringLiteral("2 = '*Old'"), QStringLiteral("3 = 'Female'")};
    // Gives the form a way to reopen the data file and reload its structure after changing its
    // fields; the table is checked as open at the end.
    DM.Hooks.ReopenDataFile = [dataFile] {
        OpenCaseTableFile(dataFile);
        LoadStructure();
    };
    // The form now extends the open project, and no file answer is queued for Create.
    NewProjectMode = false;

    TNewFileForm f;
    // The name field raises 'gender' to GENDER, so it clashes with the existing variable.
    add(f, QStringLiteral("gender"), NewVariableType::Boolean);
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("Variable name already exists")});
    // The value editor offers the project's labelled variable, without its hidden labels.
    f.DataType->setCurrentIndex(int(NewVariableType::NominalOrdinal));
    QTimer::singleShot(0, [] {
        auto *editor = qobject_cast<TValueEditForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        // Index 1 links the values to GENDER, whose labels are then shown read-only.
        ASSERT_EQ(editor->LinkTo->count(), 2);
        editor->LinkTo->setCurrentIndex(1);
        EXPECT_EQ(editor->Memo1->toPlainText(), QStringLiteral("Male\nFemale"));
        EXPECT_TRUE(editor->Memo1->isReadOnly());
        editor->OkBtn->click();
    });
    f.EditBtn->click();
    f.varName->clear();
    QTest::keyClicks(f.varName, QStringLiteral("SEX2"));
    f.AddBtn->click();
    add(f, QStringLiteral("NOTE"), NewVariableType::ShortString, QStringLiteral("Remark"));
    ASSERT_EQ(f.rows().size(), 2u);
    // A linked row stores '@' and the source variable's name instead of its own values.
    EXPECT_EQ(f.rows()[0].extra, QStringLiteral("@GENDER"));
    f.CreateBtn->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);

    ASSERT_TRUE(DM.Table1.isOpen());
    // The new fields follow the existing one in the order added, and the old case keeps GENDER =
    // 2.
    EXPECT_EQ(DM.Table1.fieldNames(),
              (QStringList{QStringLiteral("GENDER"), QStringLiteral("SEX2"), QStringLiteral("NOTE")}));
    EXPECT_EQ(DM.Table1.recordCount(), 1);
    DM.Table1.first();
    EXPECT_EQ(DM.Table1.value(QStringLiteral("GENDER")).toInt(), 2);
    // 0 is the value expected for SEX2's link to GENDER, the project's first variable.
    EXPECT_EQ(FindVariable(QStringLiteral("SEX2"))->LinkedLabels, 0);
    EXPECT_EQ(FindVariable(QStringLiteral("NOTE"))->ShortDescription, QStringLiteral("Remark"));
}

// As a new user: a blank project with a document variable, opened by the main window, then a
// case added through the case list with its interview.
TEST_F(VariableDefinitionsWindow, NewProjectOpensAndTakesACase)
{
    // With the program's own open, the test can check that opening writes the .lpj settings file
    // and sets the main window's title.
    OpenNewProjectHook = previousHook; // the main window's own open
    // A rights string of twenty '1' characters, so the commands used here are allowed.
    UserRights = QString(20, QLatin1Char('1'));
    TMain main;
    main.resize(1000, 700);
    main.show();
    QCoreApplication::processEvents();

    TNewFileForm f(&main);
    add(f, QStringLiteral("NAME"), NewVariableType::ShortString, QStringLiteral("Respondent"));
    add(f, QStringLiteral("STORY"), NewVariableType::Document, QStringLiteral("Interview"));
    prompts->fileAnswers.push_back(dir.filePath(QStringLiteral("Study.lpj")));
    f.CreateBtn->click();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    ASSERT_EQ(QFileInfo(ProjectFileName).fileName(), QStringLiteral("Study.DBF"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Study.lpj"))))
        << "the open wrote its settings file";
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Corvanel - ") +
                                      QDir::toNativeSeparators(dir.filePath(QStringLiteral("Study.lpj"))));
    EXPECT_EQ(FindVariable(QStringLiteral("STORY"))->ShortDescription, QStringLiteral("Interview"));

    // Add1 opens the new-case dialog modally, so a zero timer fills it: NAME gets a value in the
    // grid, and STORY's editor is replaced by one that returns a fixed RTF document.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TNewRecordDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        for (int row = 0; row < dlg->NewGrid->rowCount(); ++row) {
            const QString name = dlg->NewGrid->item(row, 0)->text();
            if (name == QLatin1String("NAME"))
                dlg->NewGrid->item(row, 1)->setText(QStringLiteral("Dora"));
            if (name == QLatin1String("STORY")) {
                dlg->EditText = [](const QString &, bool, QByteArray &content) {
                    content = "{\\rtf1\\ansi Dora's interview.}";
                    return true;
                };
                dlg->EditTextRow(row);
            }
        }
        dlg->OKBtn->click();
    });
    main.Command(QStringLiteral("Add1"))->trigger();
    EXPECT_EQ(DM.Table1.recordCount(), 1);
    // The memo shows the RTF's plain text, without its control words.
    EXPECT_EQ(main.TheMemo->toPlainText(), QStringLiteral("Dora's interview."));
    testutil::grabIfAsked(main, QStringLiteral("new-project-first-case"));
    // Closing the file empties ProjectFileName, so the next test starts without a project.
    main.CloseThefile();
    EXPECT_TRUE(ProjectFileName.isEmpty());
}

TEST_F(VariableDefinitionsWindow, ImportedSurveyOpensAndFiltersOnALabelledVariable)
{
    // A survey written by PSPP, imported as a user would: the button, the data file, the project.
    TNewDlg d;
    d.show();
    // The two answers in order: the data file to import, then the project name; the space in 'My
    // survey' becomes '_' in the data file's name.
    prompts->fileAnswers = {testutil::fixturePath(QStringLiteral("imports/survey_compressed.sav")),
                            dir.filePath(QStringLiteral("My survey.lpj"))};
    QTest::mouseClick(d.ImportBtn, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QFileInfo(ProjectFileName).fileName(), QStringLiteral("My_survey.DBF"));
    ASSERT_TRUE(DM.Table1.isOpen());
    EXPECT_EQ(DM.Table1.recordCount(), 4);
    const VariableRef sex = FindVariable(QStringLiteral("SEX"));
    ASSERT_TRUE(sex);
    EXPECT_EQ(sex->Labels, (QStringList{QStringLiteral("1 = 'Male'"), QStringLiteral("2 = 'Female'")}));

    // The main window lists the cases through a filter on the labelled variable and shows the
    // label of the current case's value.
    UserRights = AllRights;
    FirstActivation = false;
    {
        TMain main;
        main.resize(1000, 640);
        main.CaseOptions.description = QStringLiteral("{NAME}");
        main.CaseOptions.filter = QStringLiteral("SEX = 2");
        IndexRebuildNeeded = true;
        main.LoadRecordList(0);
        main.ReadRecord(true);
        main.FillDocumentList(QString());
        // Only one of the four cases has SEX = 2.
        EXPECT_EQ(main.CaptionCase->text(), QStringLiteral(" CASES: (Filtered: 1/4)"));
        EXPECT_TRUE(main.TheMemo->toPlainText().startsWith(QString::fromUtf8("Un très long récit")))
            << "the long text became the case's document";
        QString shown;
        // The SEX row shows the label of the stored code 2, not the code itself.
        for (int row = 0; row < main.DataGrid->rowCount(); ++row)
            if (main.DataGrid->rowName(row) == QLatin1String("SEX"))
                shown = main.DataGrid->item(row, 1)->text();
        EXPECT_EQ(shown, QStringLiteral("Female"));
        main.show();
        QCoreApplication::processEvents();
        testutil::grabIfAsked(main, QStringLiteral("import-survey-filtered"));
    }
    // The filter stays on the shared table after the window is destroyed, so it is switched off
    // before other tests use that table.
    DM.Table1.setFiltered(false);
}

TEST_F(VariableDefinitionsWindow, ImportStopsWhereTheUserSaysNo)
{
    // An old project of the chosen name is kept when the user declines to overwrite it.
    const QString old = dir.filePath(QStringLiteral("Study.DBF"));
    DbfTable::createFromDefinitions(old, QStringLiteral("OLD,C,5,0;"));
    // Read before the cases run, so the end can show that no case touched the old file.
    const QByteArray before = testutil::readBytes(old);
    struct Case {
        const char *name;
        QStringList files; // the open dialog's answer, then the save dialog's
        QString question;  // the question asked ('' for none)
        QStringList errors;
        QStringList messages;
    };
    const QString csv = testutil::fixturePath(QStringLiteral("imports/survey_utf8.csv"));
    // Each case is one press of the import button; an empty file answer cancels that dialog and
    // ends the import there, and the declined case queues no yes/no answer.
    const Case cases[] = {
        {"no data file chosen", {QString()}, {}, {}, {}},
        {"no project name chosen", {csv, QString()}, {}, {}, {}},
        {"declined overwrite",
         {csv, dir.filePath(QStringLiteral("Study.lpj"))},
         dir.filePath(QStringLiteral("Study")) +
             QStringLiteral(".DBF already exists.  Do you want to overwrite it?"),
         {},
         {}},
        {"unknown extension",
         {dir.filePath(QStringLiteral("notes.txt")), dir.filePath(QStringLiteral("N.lpj"))},
         {},
         {QStringLiteral("Unknow file extension")},
         {}},
        {"reader still to come",
         {dir.filePath(QStringLiteral("notes.mmo")), dir.filePath(QStringLiteral("B.lpj"))},
         {},
         {},
         {QStringLiteral("Not available yet!")}},
        {"format no library reads",
         {dir.filePath(QStringLiteral("old.wk1")), dir.filePath(QStringLiteral("L.lpj"))},
         {},
         {QStringLiteral("old.wk1 cannot be read on this system.")},
         {}},
        {"truncated workbook",
         {testutil::fixturePath(QStringLiteral("workbooks/truncated.xlsx")),
          dir.filePath(QStringLiteral("T.lpj"))},
         {},
         {QStringLiteral("truncated.xlsx is damaged or is not a workbook.")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each run starts with only its own answers and with empty records of what was shown.
        prompts->fileAnswers.assign(c.files.begin(), c.files.end());
        prompts->questions.clear();
        prompts->errors.clear();
        prompts->messages.clear();
        // A fresh window for each case, since the import is expected to leave it open and not
        // accepted.
        TNewDlg d;
        d.show();
        QTest::mouseClick(d.ImportBtn, Qt::LeftButton);
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.isVisible()) << "the window comes back";
        // (the file dialogs' captions are recorded among the questions too)
        EXPECT_EQ(prompts->questions.filter(QStringLiteral("already exists")),
                  c.question.isEmpty() ? QStringList() : QStringList{c.question});
        EXPECT_EQ(prompts->errors, c.errors);
        EXPECT_EQ(prompts->messages, c.messages);
        EXPECT_TRUE(ProjectFileName.isEmpty());
    }
    // After all seven runs the old Study.DBF is byte for byte the same, and the refused inputs
    // left no T.* or L.* file.
    EXPECT_EQ(testutil::readBytes(old), before);
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QStringList{QStringLiteral("T.*"), QStringLiteral("L.*")}, QDir::Files)
                    .isEmpty())
        << "nothing is made for a refused file";
}

TEST_F(VariableDefinitionsWindow, CancelInTheProgressWindowStopsTheImportAndMakesNothing)
{
    TProgress2 progress;
    // Used as the progress display during the import; InstallProgressDisplay({}) removes it once
    // the click returns, before this local window is destroyed.
    progress.installAsDisplay();
    const QString old = dir.filePath(QStringLiteral("Survey.DBF"));
    DbfTable::createFromDefinitions(old, QStringLiteral("OLD,C,5,0;"));
    const QByteArray before = testutil::readBytes(old);
    prompts->fileAnswers = {testutil::fixturePath(QStringLiteral("imports/survey_utf8.csv")),
                            dir.filePath(QStringLiteral("Survey.lpj"))};
    // Yes to replacing Survey.DBF, yet the check at the end finds the old file unchanged after the
    // cancelled import.
    prompts->yesNoAnswers = {1}; // replace the old project
    bool clicked = false;
    // The progress window lets window events run while it works: Cancel is pressed then.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(progress.isVisible());
        QStringList labels;
        for (const QLabel *l : progress.findChildren<QLabel *>())
            labels << l->text();
        // While importing, the window shows an import label; once the import stops, it shows its
        // own label again.
        EXPECT_TRUE(labels.contains(QStringLiteral("Number of variables:")))
            << labels.join(u'|').toStdString();
        testutil::grabIfAsked(progress, QStringLiteral("import-progress"));
        QTest::mouseClick(progress.BitBtn2, Qt::LeftButton);
        clicked = true;
    });
    TNewDlg d;
    d.show();
    QTest::mouseClick(d.ImportBtn, Qt::LeftButton);
    InstallProgressDisplay({});
    EXPECT_TRUE(clicked);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.first().startsWith(QStringLiteral("The import was cancelled after")))
        << prompts->messages.first().toStdString();
    EXPECT_FALSE(progress.isVisible());
    QStringList labels;
    for (const QLabel *l : progress.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Number of analysis:")))
        << "the window's own label comes back";
    EXPECT_TRUE(ProjectFileName.isEmpty());
    EXPECT_EQ(testutil::readBytes(old), before);
    // Only the old data file remains; the import left no other Survey.* file.
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{QStringLiteral("Survey.*")}, QDir::Files),
              QStringList{QStringLiteral("Survey.DBF")});
}

// ---- workbooks ----

TEST_F(VariableDefinitionsWindow, WorkbookWindowShowsASheetPerPageAndRefusesABadRange)
{
    TImportExcelForm form;
    // book.ods holds two sheets, Survey and Second, and its cells hold their own addresses, as the
    // B3 check below shows.
    form.LoadXLS(testutil::fixturePath(QStringLiteral("workbooks/book.ods")));
    form.show();
    ASSERT_EQ(form.PageList->count(), 2);
    EXPECT_EQ(form.PageList->itemText(0), QStringLiteral("Survey"));
    EXPECT_EQ(form.PageList->itemText(1), QStringLiteral("Second"));
    EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("Second"));
    // The preview and the range edit start hidden; the Preview button's arrows flip with each
    // press.
    EXPECT_FALSE(form.PageControl1->isVisible()) << "the preview starts folded";
    EXPECT_FALSE(form.edRange->isVisible());
    EXPECT_EQ(form.PreviewBtn->text(), QStringLiteral("Preview >>"));

    QTest::mouseClick(form.PreviewBtn, Qt::LeftButton);
    EXPECT_TRUE(form.PageControl1->isVisible());
    EXPECT_EQ(form.PreviewBtn->text(), QStringLiteral("<< Preview"));
    // The second sheet chosen from the list shows its page; its grid is headed by letters and
    // numbers and holds the cells.
    form.PageList->setFocus();
    // Key_Down in the sheet list moves to the second sheet, and the page control follows.
    QTest::keyClick(form.PageList, Qt::Key_Down);
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    auto *grid = form.PageControl1->currentWidget()->findChild<QTableView *>(QStringLiteral("Grid1"));
    ASSERT_TRUE(grid);
    // Headers are spreadsheet style: column 1 is headed B and row 2 is headed 3, so cell (2, 1)
    // holds B3.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
    EXPECT_EQ(grid->model()->index(2, 1).data().toString(), QStringLiteral("B3"));
    EXPECT_EQ(grid->model()->columnCount(), 5);
    testutil::grabIfAsked(form, QStringLiteral("import-workbook"));

    // "Range" shows the edit; it takes capitals, digits and ":" only.
    QTest::mouseClick(form.rbRange, Qt::LeftButton);
    EXPECT_TRUE(form.edRange->isVisible());
    // The filter keeps only '1': 'a' is lower case and ';' is not allowed.
    QTest::keyClicks(form.edRange, QStringLiteral("a1;"));
    EXPECT_EQ(form.edRange->text(), QStringLiteral("1"));
    form.edRange->clear();
    QTest::keyClicks(form.edRange, QStringLiteral("A1"));
    // A single cell with no ':' is refused as a range.
    QTest::mouseClick(form.OkBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("Not a valid range")});
    EXPECT_TRUE(form.isVisible()) << "the window stays open";
    form.edRange->clear();
    QTest::keyClicks(form.edRange, QStringLiteral("B2:C3"));
    QTest::mouseClick(form.OkBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosenSheet(), 1);
    EXPECT_FALSE(form.all);
    // B2:C3 as zero-based bounds: row 2 and column B give 1, 1; row 3 and column C give 2, 2.
    EXPECT_EQ((std::array{form.firstRow, form.firstColumn, form.lastRow, form.lastColumn}),
              (std::array{1, 1, 2, 2}));
}

TEST_F(VariableDefinitionsWindow, ASheetRangeOfALibreOfficeWorkbookBecomesAProject)
{
    // As a user would: the import button, the workbook, the project's name, then the sheet and
    // the range in the workbook window.
    TNewDlg d;
    d.show();
    // The open answer is the workbook and the save answer is the project; the sheet and range are
    // then chosen in the modal workbook window from the zero timer.
    prompts->fileAnswers = {testutil::fixturePath(QStringLiteral("workbooks/book.ods")),
                            dir.filePath(QStringLiteral("Sheet range.lpj"))};
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TImportExcelForm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        shown = true;
        QTest::mouseClick(form->PreviewBtn, Qt::LeftButton);
        form->PageList->setFocus();
        QTest::keyClick(form->PageList, Qt::Key_Down);
        QTest::mouseClick(form->rbRange, Qt::LeftButton);
        // B1:D3 on the second sheet: three columns, and three rows of which the first gives names.
        QTest::keyClicks(form->edRange, QStringLiteral("B1:D3"));
        testutil::grabIfAsked(*form, QStringLiteral("import-workbook-range"));
        QTest::mouseClick(form->OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(d.ImportBtn, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
    // The space becomes '_' in the data file's name, as with My survey.
    EXPECT_EQ(QFileInfo(ProjectFileName).fileName(), QStringLiteral("Sheet_range.DBF"));
    ASSERT_TRUE(DM.Table1.isOpen());
    // Names from row 1 (B1, C1, D1), cases from rows 2 and 3.
    ASSERT_EQ(DM.Table1.fieldCount(), 3);
    EXPECT_EQ(DM.Table1.fieldNames().value(0), QStringLiteral("B1"));
    EXPECT_EQ(DM.Table1.fieldNames().value(2), QStringLiteral("D1"));
    ASSERT_EQ(DM.Table1.recordCount(), 2);
    DM.Table1.first();
    EXPECT_EQ(DM.Table1.value(0).toString(), QStringLiteral("B2"));
    DM.Table1.last();
    EXPECT_EQ(DM.Table1.value(2).toString(), QStringLiteral("D3"));
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{QStringLiteral("*.TAB")}, QDir::Files), QStringList())
        << "no tab file is left beside the project";
}
