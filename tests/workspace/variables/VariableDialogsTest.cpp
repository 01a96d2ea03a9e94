// The variable windows driven as a user would: the delete-variables lists, the variable editor's
// pages, labels and neighbours, the rename (read back by python3-dbfread and by reopening the
// project with a filter on the renamed variable) and the change of a memo into a document.

#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/schema/FilterExpression.h"
#include "store/schema/VariableDictionary.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/SimpleQuery.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"
#include "workspace/variables/ui/DelVarDlg.h"
#include "workspace/variables/ui/SetNameDlg.h"
#include "workspace/variables/ui/VarPropertiesDlg.h"
#include "workspace/variables/ui/VariableCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

// Drives the variable windows with real mouse clicks and key presses and checks what they leave in
// the open table and in the project's files. Each VariableWindows test copies the sample project
// into its own temporary folder, adds a filter on AGE to the project file, points the program's
// globals at that folder and opens the project in a fresh main window; TearDown clears the globals
// the next test checks. Modal windows are answered by whenShown, which must be armed before the
// click or command that opens them. Yes/no answers are queued in the prompts script before an
// action, and its recorded questions and errors are checked afterwards. Table contents are read
// back by an outside python3 process, and tests that need it skip when it returns nothing.
// PrintTo, placed in Qt's namespace, lets gtest print QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

// Runs act on the next modal window of type W once it shows.
template <typename W> void whenShown(std::function<void(W *)> act)
{
    // The timer lives on the heap because the modal window blocks its caller inside a nested event
    // loop; polling every 20 ms runs act from within that loop.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Any other modal window makes qobject_cast return null, so it is left alone and polling
        // goes on.
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // Stopping before act keeps act from running a second time if it spins the event loop
            // while the window is still modal.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

void clickItem(QListWidget *list, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Exact matching expects exactly one item; a missing or repeated text fails the assertion,
    // which returns only from this helper, not from the test.
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    // Scrolling first keeps visualItemRect inside the viewport, or the click would land outside
    // the item.
    list->scrollToItem(items.front());
    // Passing Qt::ControlModifier adds the item to the selection instead of replacing it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(items.front()).center());
}

// python3-dbfread's reading of a table: the field names, then one line per record.
QStringList dbfread(const QString &path)
{
    // Prints the field names joined by commas, then each record as name=value pairs joined by '|';
    // bytes are decoded as cp1252, and CR and LF are written as backslash sequences so a
    // multi-line memo stays on one output line.
    const QString script =
        QStringLiteral("import sys, dbfread\n"
                       "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
                       "print(','.join(t.field_names))\n"
                       "for r in t:\n"
                       "    print('|'.join(k + '=' + (v.decode('cp1252') if isinstance(v, bytes) else str(v))"
                       ".replace('\\r', '\\\\r').replace('\\n', '\\\\n') for k, v in r.items()))\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // A missing module, a nonzero exit or a 60-second timeout all give an empty list, which the
    // tests read as dbfread not being installed.
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so entry 0 is the header and
    // entry i is record i.
    return QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(DelVarDlgUi, MovesTheSelectedNamesAcrossAsAUserWould)
{
    TDelVarDlg dlg;
    dlg.SrcList->addItems({"A", "B", "C", "D", "E"});
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_FALSE(dlg.AddBtn->isEnabled());
    EXPECT_FALSE(dlg.RemoveBtn->isEnabled());
    clickItem(dlg.SrcList, "B");
    clickItem(dlg.SrcList, "D", Qt::ControlModifier);
    EXPECT_TRUE(dlg.AddBtn->isEnabled());
    QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    // The moved names arrive as D then B, not in source order.
    EXPECT_EQ(TDelVarDlg::names(dlg.DstList), (QStringList{"D", "B"}));
    EXPECT_EQ(TDelVarDlg::names(dlg.SrcList), (QStringList{"A", "C", "E"}));
    // The item now at the first moved place is selected and has the focus.
    ASSERT_EQ(dlg.SrcList->selectedItems().size(), 1);
    // B was at index 1; once B and D leave, index 1 holds C, so C is selected.
    EXPECT_EQ(dlg.SrcList->selectedItems().front()->text(), "C");
    EXPECT_TRUE(dlg.SrcList->hasFocus());
    EXPECT_FALSE(dlg.RemoveBtn->isEnabled());
    // Entering the other list clears this one's selection.
    clickItem(dlg.DstList, "B");
    EXPECT_TRUE(dlg.SrcList->selectedItems().isEmpty());
    EXPECT_TRUE(dlg.RemoveBtn->isEnabled());
    EXPECT_FALSE(dlg.AddBtn->isEnabled());
    QTest::mouseClick(dlg.RemoveBtn, Qt::LeftButton);
    // A name moved back is appended after E rather than returned to its old place.
    EXPECT_EQ(TDelVarDlg::names(dlg.SrcList), (QStringList{"A", "C", "E", "B"}));
    EXPECT_EQ(TDelVarDlg::names(dlg.DstList), (QStringList{"D"}));
    // Moving the last item selects the last one left.
    dlg.SrcList->clearSelection();
    // B is at index 3 of A, C, E, B; after it moves there is no index 3, so the last remaining
    // item, E, is selected.
    clickItem(dlg.SrcList, "B");
    QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.SrcList->selectedItems().front()->text(), "E");
}

TEST(SetNameDlgUi, TakesCapitalsDigitsAndUnderscoreALetterFirstAndRefusesEmpty)
{
    // Each typed text is filtered as it is entered: "1a_b" loses its leading digit, "_x9" its
    // leading underscore, "a-b c" its hyphen and space, and the twelve letters of "abcdefghijkl"
    // are cut to ten.
    const struct {
        const char *typed, *shown;
    } cases[] = {
        {"years", "YEARS"}, {"1a_b", "A_B"}, {"_x9", "X9"}, {"a-b c", "ABC"}, {"abcdefghijkl", "ABCDEFGHIJ"}};
    for (const auto &c : cases) {
        TSetNameDlg dlg;
        dlg.show();
        QTest::keyClicks(dlg.VarName, QString::fromUtf8(c.typed));
        EXPECT_EQ(dlg.VarName->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_TRUE(dlg.OKBtn->isEnabled());
        // Selecting all and deleting leaves the name empty, which must disable OK.
        dlg.VarName->selectAll();
        QTest::keyClick(dlg.VarName, Qt::Key_Backspace);
        EXPECT_FALSE(dlg.OKBtn->isEnabled());
    }
}

class VariableWindows : public ::testing::Test
{
  protected:
    // Declared first, so it is destroyed last, after main.
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    QString lpj;

    void SetUp() override
    {
        // Every file of the sample project is copied into the fresh temporary folder.
        const QString sample = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample");
        for (const QString &name : QDir(sample).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(sample + "/" + name, dir.filePath(name)));
            // QFile::copy carries over the source's permissions, and the tests rewrite the table,
            // dictionary and label files, so the owner is given write access.
            QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        }
        lpj = dir.filePath("SAMPLE.lpj");
        // A filter on AGE and a description naming it.
        IniFile ini(lpj);
        // Written before the project opens so the filter is loaded with it; the rename test counts
        // the records with AGE above 40 against it.
        ini.writeString("FILTER", "Expression", "(AGE > 40)");
        ini.writeString("FILTER", "Var1", "AGE");
        // The program's INI, folders and temporary files all point into the temporary folder, so
        // nothing outside it is written.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        TempFolder = dir.path() + "/";
        FirstActivation = false;
        UserRights = AllRights;
        main = std::make_unique<TMain>();
        InstallVariableCommands(*main);
        main->resize(1100, 720);
        main->show();
        main->OpenTheFile(lpj);
        // Set again after opening so the tests run with all rights whatever opening the project
        // left.
        UserRights = AllRights;
        QCoreApplication::processEvents();
        // An empty project name means the open failed, and every test would then be meaningless.
        ASSERT_FALSE(ProjectFileName.isEmpty());
    }
    void TearDown() override
    {
        // The window is closed and destroyed before the globals are cleared, so the next test's
        // check on ProjectFileName cannot pass on a stale name.
        if (main)
            main->close();
        main.reset();
        ProjectFileName.clear();
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }
    QString table() const { return dir.filePath("SAMPLE.dbf"); }
    QByteArray file(const char *ext) const
    {
        return testutil::readBytes(dir.filePath(QStringLiteral("SAMPLE.") + ext));
    }
    QStringList tabs(const TVarPropertiesDlg &dlg) const
    {
        QStringList out;
        for (int i = 0; i < dlg.Pages->count(); ++i)
            out.append(dlg.Pages->tabText(i));
        return out;
    }
};

TEST_F(VariableWindows, DeleteThroughTheMenuLeavesTheTableDictionaryAndLabelsWithoutThem)
{
    // Read before the change, as the reference for every kept value.
    const QStringList before = dbfread(table());
    if (before.isEmpty())
        GTEST_SKIP() << "python3-dbfread is not installed";
    // Armed before the command, because the delete window is modal and blocks inside
    // ExecuteCommand.
    whenShown<TDelVarDlg>([](TDelVarDlg *dlg) {
        clickItem(dlg->SrcList, "EDUCATION");
        clickItem(dlg->SrcList, "INCOME", Qt::ControlModifier);
        QTest::mouseClick(dlg->AddBtn, Qt::LeftButton);
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    // One queued answer, 1, accepts the single confirmation; 0 declines, as the RTF test shows.
    prompts->yesNoAnswers = {1};
    ASSERT_TRUE(main->ExecuteCommand("Delete2"));
    EXPECT_EQ(prompts->questions, QStringList{"Are you sure you want to delete 2 variable(s)?"});
    EXPECT_TRUE(DM.Table1.isOpen());
    // Closed before reading so python3 reads the files as the program finished them.
    main->CloseThefile();
    const QStringList after = dbfread(table());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], "NAME,AGE,GENDER,REGION,INTERVDATE,EMPLOYED,INTERVIEW,NOTES");
    // Every other value is as it was.
    for (int i = 1; i < before.size(); ++i) {
        QStringList kept;
        for (const QString &cell : before[i].split(u'|'))
            if (!cell.startsWith("EDUCATION=") && !cell.startsWith("INCOME="))
                kept.append(cell);
        EXPECT_EQ(after[i], kept.join(u'|')) << i;
    }
    EXPECT_FALSE(file("STR").contains("EDUCATION"));
    EXPECT_FALSE(file("STR").contains("INCOME"));
    EXPECT_TRUE(file("STR").contains("GENDER\t"));
    // The label file is expected to hold exactly GENDER's block.
    EXPECT_EQ(file("VLB"), QByteArray("GENDER\t2\r\n1 = 'Female'\r\n2 = 'Male'\r\n\r\n"));
}

TEST_F(VariableWindows, EditorShowsTheVariableItsLabelsAndItsNeighbours)
{
    TVarPropertiesDlg dlg(main.get());
    dlg.LoadLabels("GENDER");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "Variable Properties Editor - GENDER");
    EXPECT_EQ(dlg.TypeText->text(), "Nominal/Ordinal");
    EXPECT_EQ(tabs(dlg), (QStringList{"Properties", "Values"}));
    EXPECT_EQ(dlg.Pages->currentIndex(), 0);
    // GENDER has fields on both sides, so both neighbour buttons are enabled.
    EXPECT_TRUE(dlg.PrevBtn->isEnabled());
    EXPECT_TRUE(dlg.NextBtn->isEnabled());
    EXPECT_TRUE(dlg.ChangeToRtfBtn->isHidden());
    testutil::grabIfAsked(dlg, "variable-editor");
    dlg.Pages->setCurrentIndex(1);
    // The static names helper reads any list widget, here the editor's label list.
    EXPECT_EQ(TDelVarDlg::names(dlg.LabelList), (QStringList{"Female", "Male"}));
    testutil::grabIfAsked(dlg, "variable-editor-values");

    // Labels: "Male" removed, "Other" added, then ">" saves and moves on.
    clickItem(dlg.LabelList, "Male");
    EXPECT_TRUE(dlg.EditBtn->isEnabled());
    // Removing Male is expected to mark it with '*' in the label file rather than drop it, so the
    // count stays at 3 with Other added.
    QTest::mouseClick(dlg.RemoveBtn, Qt::LeftButton);
    EXPECT_FALSE(dlg.AddBtn->isEnabled());
    // The surrounding spaces are expected to be trimmed, since the file holds 'Other'.
    QTest::keyClicks(dlg.ValueEdit, "  Other ");
    QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    EXPECT_TRUE(dlg.ValueEdit->text().isEmpty());
    // Next saves the labels before loading REGION, the following field, whose String type gets no
    // Values page.
    QTest::mouseClick(dlg.NextBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.EditedVarName, "REGION");
    EXPECT_EQ(dlg.TypeText->text(), "String");
    EXPECT_EQ(tabs(dlg), QStringList{"Properties"});
    EXPECT_TRUE(file("VLB").startsWith("GENDER\t3\r\n1 = 'Female'\r\n2 = '*Male'\r\n3 = 'Other'\r\n"))
        << file("VLB").toStdString();

    // In table order: only the first has no Prev, only the last no Next, only the floating-point
    // field shows Decimals and only the plain-text memo offers the change to a document.
    const struct {
        const char *name, *type;
        bool prev, next, decimals, toRtf;
    } cases[] = {{"NAME", "String", false, true, false, false},
                 {"AGE", "Integer", true, true, false, false},
                 {"INCOME", "Floating point", true, true, true, false},
                 {"INTERVDATE", "Date", true, true, false, false},
                 {"EMPLOYED", "Boolean", true, true, false, false},
                 {"INTERVIEW", "Document", true, true, false, false},
                 {"NOTES", "Plain text", true, false, false, true}};
    for (const auto &c : cases) {
        dlg.LoadLabels(c.name);
        EXPECT_EQ(dlg.TypeText->text(), QString(c.type)) << c.name;
        EXPECT_EQ(dlg.PrevBtn->isEnabled(), c.prev) << c.name;
        EXPECT_EQ(dlg.NextBtn->isEnabled(), c.next) << c.name;
        EXPECT_EQ(!dlg.Decimals->isHidden(), c.decimals) << c.name;
        EXPECT_EQ(!dlg.ChangeToRtfBtn->isHidden(), c.toRtf) << c.name;
    }

    // Descriptions and the read-only flag reach the dictionary on Close.
    dlg.LoadLabels("AGE");
    dlg.ShortDesc->clear();
    QTest::keyClicks(dlg.ShortDesc, "Age at the interview");
    EXPECT_TRUE(dlg.ReadOnly->isVisible());
    QTest::mouseClick(dlg.ReadOnly, Qt::LeftButton, {}, QPoint(6, dlg.ReadOnly->height() / 2)); // on the box
    EXPECT_TRUE(dlg.ReadOnly->isChecked());
    // Close is what writes the description and the read-only flag.
    QTest::mouseClick(dlg.CloseBtn, Qt::LeftButton);
    EXPECT_TRUE(file("STR").contains("Age at the interview"));
    EXPECT_TRUE(FindVariable("AGE")->ReadOnly);
}

TEST_F(VariableWindows, RenameRewritesEveryReferenceAndTheProjectReopensWithItsFilter)
{
    const QStringList rows = dbfread(table());
    if (rows.isEmpty())
        GTEST_SKIP() << "python3-dbfread is not installed";
    // Counts the records with AGE above 40 from the file itself; equal to the open table's count,
    // this shows the filter is in force.
    int older = 0;
    for (const QString &row : rows.mid(1))
        for (const QString &cell : row.split(u'|'))
            if (cell.startsWith("AGE=") && cell.mid(4).toInt() > 40)
                ++older;
    ASSERT_GT(older, 0);
    ASSERT_EQ(DM.Table1.count(), older);

    TVarPropertiesDlg dlg(main.get());
    dlg.LoadLabels("AGE");
    dlg.show();
    // Onto a name another variable has (another case): refused.
    whenShown<TSetNameDlg>([](TSetNameDlg *d) {
        d->VarName->selectAll();
        QTest::keyClicks(d->VarName, "gender");
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dlg.RenameBtn, Qt::LeftButton);
    // The message text is compared exactly as the program shows it.
    EXPECT_EQ(prompts->errors, QStringList{"Varible name already exists!"});
    EXPECT_GE(DM.Table1.fieldIndex("AGE"), 0);

    whenShown<TSetNameDlg>([](TSetNameDlg *d) {
        EXPECT_EQ(d->windowTitle(), "Rename variable AGE");
        EXPECT_EQ(d->VarName->text(), "AGE");
        d->VarName->selectAll();
        QTest::keyClicks(d->VarName, "years");
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dlg.RenameBtn, Qt::LeftButton);
    // Still one error: the valid rename added none.
    EXPECT_EQ(prompts->errors.size(), 1) << prompts->errors.join(" / ").toStdString();
    EXPECT_EQ(dlg.windowTitle(), "Variable Properties Editor - YEARS");
    // The editor reloads under the new name and keeps the description.
    EXPECT_EQ(dlg.ShortDesc->text(), "Age in years");
    EXPECT_TRUE(DM.Table1.isOpen());
    EXPECT_EQ(DM.Table1.fieldIndex("AGE"), -1);
    // The filter still applies to the renamed field, keeping the same records.
    EXPECT_EQ(DM.Table1.count(), older);
    dlg.close();

    // Closed and opened again: the filter, the description and the grouping still work.
    main->CloseThefile();
    // Reopening checks that the project file, not only the memory, carries the new name.
    main->OpenTheFile(lpj);
    QCoreApplication::processEvents();
    ASSERT_FALSE(ProjectFileName.isEmpty());
    EXPECT_TRUE(prompts->errors.size() == 1) << prompts->errors.join(" / ").toStdString();
    EXPECT_EQ(FilterExpression, "(YEARS > 40)");
    EXPECT_EQ(DM.Table1.count(), older);
    EXPECT_EQ(DescriptionTemplate, "{NAME} ({YEARS})");
    const IniFile ini(lpj);
    EXPECT_EQ(ini.readString("FILTER", "Var1", ""), "YEARS");
    const QStringList renamed = dbfread(table());
    ASSERT_EQ(renamed.size(), rows.size());
    // YEARS takes AGE's place and the other fields keep their order.
    EXPECT_EQ(renamed[0], "NAME,YEARS,GENDER,REGION,EDUCATION,INTERVDATE,EMPLOYED,INCOME,INTERVIEW,NOTES");
    for (int i = 1; i < rows.size(); ++i) {
        QString expected = rows[i];
        // AGE is the second field, so its cell is always preceded by '|', while NAME= at the start
        // of the row stays untouched.
        expected.replace("|AGE=", "|YEARS=");
        EXPECT_EQ(renamed[i], expected) << i;
    }
    EXPECT_TRUE(file("STR").contains("YEARS\t"));
    testutil::grabIfAsked(*main, "variable-renamed-filtered");
}

// The filter window, open once before the rename, names the variable by its new name: in its rows
// and in the project file its close writes.
TEST_F(VariableWindows, TheFilterWindowTakesTheRenamedVariable)
{
    // Stored in the global SimpleQuery; the test expects FilterCmd to show this same window both
    // times.
    auto *filter = new TSimpleQuery(main.get());
    SimpleQuery = filter;
    whenShown<TSimpleQuery>([](TSimpleQuery *q) {
        EXPECT_EQ(q->Var[0]->currentText(), "AGE");
        QTest::mouseClick(q->CloseBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(main->ExecuteCommand("FilterCmd"));

    TVarPropertiesDlg dlg(main.get());
    dlg.LoadLabels("AGE");
    dlg.show();
    whenShown<TSetNameDlg>([](TSetNameDlg *d) {
        d->VarName->selectAll();
        QTest::keyClicks(d->VarName, "years");
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dlg.RenameBtn, Qt::LeftButton);
    dlg.close();
    // The rename must already have rewritten the filter expression in memory.
    ASSERT_EQ(FilterExpression, "(YEARS > 40)");

    whenShown<TSimpleQuery>([](TSimpleQuery *q) {
        EXPECT_EQ(q->Var[0]->currentText(), "YEARS");
        EXPECT_EQ(q->Var[0]->findText("AGE"), -1);
        testutil::grabIfAsked(*q, "filter-after-rename");
        QTest::mouseClick(q->CloseBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(main->ExecuteCommand("FilterCmd"));
    // Closing the project writes the filter window's state into the project file read below.
    main->CloseThefile();
    const IniFile ini(lpj);
    EXPECT_EQ(ini.readString("FILTER", "Var1", ""), "YEARS");
    EXPECT_EQ(ini.readString("FILTER", "Expression", ""), "(YEARS > 40)");
    // The global is cleared before the window is deleted so it never points at a freed object.
    SimpleQuery = nullptr;
    delete filter;
}

TEST_F(VariableWindows, ChangeToRtfMakesTheMemoACodableDocument)
{
    TVarPropertiesDlg dlg(main.get());
    dlg.LoadLabels("NOTES");
    dlg.show();
    // Answering no must leave the type unchanged and make no side copy of the table.
    prompts->yesNoAnswers = {0};
    QTest::mouseClick(dlg.ChangeToRtfBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.TypeText->text(), "Plain text");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("SAMPLE.~DBF")));
    prompts->yesNoAnswers = {1};
    QTest::mouseClick(dlg.ChangeToRtfBtn, Qt::LeftButton);
    EXPECT_EQ(
        prompts->questions.last(),
        "Are you sure you want to change this plain text memo variable to a Rich Text (codable) document "
        "variable?");
    EXPECT_EQ(dlg.TypeText->text(), "Document");
    EXPECT_TRUE(dlg.ChangeToRtfBtn->isHidden());
    // The copies made aside before the change are gone once it succeeded.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("SAMPLE.~DBF")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("SAMPLE.~FPT")));
    ASSERT_TRUE(DM.Table1.isOpen());
    EXPECT_EQ(DM.Table1.field(DM.Table1.fieldIndex("NOTES")).type, FieldType::Blob);
    // The memo's text survives the change of field type.
    EXPECT_TRUE(DM.Table1.text("NOTES").startsWith("Interviewed at home."));
}

} // namespace

namespace
{

TEST_F(VariableWindows, EditorComesBackWhereItWasAndOnItsPropertiesPage)
{
    QRect placed;
    {
        TVarPropertiesDlg dlg(main.get());
        dlg.LoadLabels("GENDER");
        dlg.show();
        QCoreApplication::processEvents();
        // Placed after the first show and processEvents, so the window system does not override
        // the geometry set here.
        dlg.setGeometry(140, 120, 520, 470);
        placed = dlg.geometry();
        // Left on the Values page, while the reopened editor must start on the Properties page.
        dlg.Pages->setCurrentWidget(dlg.ValuesPage);
        // Close stores the position and size in the program INI, checked by the Width read below.
        QTest::mouseClick(dlg.CloseBtn, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
    }
    // The second editor is built after the first is destroyed, so it can only learn the geometry
    // from what was saved.
    TVarPropertiesDlg again(main.get());
    again.LoadLabels("GENDER");
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.geometry().size(), placed.size());
    // (the window system may set it off by its frame)
    EXPECT_LE((again.geometry().topLeft() - placed.topLeft()).manhattanLength(), 8);
    EXPECT_EQ(again.Pages->currentIndex(), 0);
    EXPECT_EQ(IniFile(ProgramIniFile).readInteger("VarPropertiesDlg", "Width", 0), placed.width());
}

} // namespace
