// The main window's case list, current case, variables grid and case commands, driven as the
// open sequence drives them: LoadRecordList(0), ReadRecord(true), FillDocumentList('').

#include "workspace/cases/CasesFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "support/GrabUtil.h"
#include "support/TestUtil.h"
#include "support/WholeTexts.h"
#include "workspace/cases/CaseList.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/cases/ui/NewRecordDlg.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/main/ui/Main.h"
#include "workspace/main/ui/SplitterWnd.h"
#include "workspace/program/UiLanguage.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <memory>

using namespace corvanel;

namespace
{

// Types a text key by key, accented letters too (QTest::keyClicks takes ASCII only).
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as a click with Key_unknown and the character as its text. The
    // editor inserts the text itself, which also works for letters outside ASCII.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Three cases: Anna (Female, record 1), Bruno (Male, record 2) and Chloe (Female, record 3). The
// program's INI file goes into the temporary folder. FirstActivation is false, so the window does
// not apply its first-start layout unless a test sets it.
class MainCases : public corvanel::testing::CasesFixture
{
  protected:
    void SetUp() override
    {
        CasesFixture::SetUp();
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        FirstActivation = false;
        addCases({{"Anna", 1, QDate(1990, 1, 2), "Anna's interview."},
                  {"Bruno", 2, QDate(1980, 3, 4), "Bruno's interview."},
                  {"Chloe", 1, QDate(1995, 5, 6), "Chloe's interview."}});
        openProject();
        main = std::make_unique<TMain>();
        main->resize(1000, 700);
    }
    void TearDown() override
    {
        // The window is destroyed before the fixture closes the table and clears the globals it
        // still refers to.
        main.reset();
        CasesFixture::TearDown();
    }

    // What the open sequence does after the table and the dictionary are loaded.
    void open(const QString &group, bool tree, const QString &description = "{NAME}",
              const QString &filter = {})
    {
        main->CaseOptions.description = description;
        main->CaseOptions.groupVariables = group;
        main->CaseOptions.tree = tree;
        main->CaseOptions.filter = filter;
        // Forces LoadRecordList to rebuild the index with the options just set, not reuse an index
        // built for earlier options.
        IndexRebuildNeeded = true;
        main->LoadRecordList(0);
        main->ReadRecord(true);
        main->FillDocumentList(QString());
    }

    // Only the top-level rows, column 0. A grouped tree gives the group labels; a flat list gives
    // the cases, each with a leading space.
    QStringList topTexts()
    {
        QStringList r;
        const QAbstractItemModel *m = main->RecordList->model();
        for (int i = 0; i < m->rowCount(); ++i)
            r.append(m->index(i, 0).data().toString());
        return r;
    }
    QString value(const char *name)
    {
        for (int row = 0; row < main->DataGrid->rowCount(); ++row)
            if (main->DataGrid->rowName(row) == QLatin1String(name))
                return main->DataGrid->item(row, 1)->text();
        return "<none>";
    }
    // Sends only the key press, synchronously, with Ctrl held.
    void ctrlKey(QWidget *w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(w, &press);
    }

    std::unique_ptr<TMain> main;
};

TEST_F(MainCases, OpenShowsTheGroupedTreeTheFirstCaseAndItsDocument)
{
    // The description template expands {CASENUM} to the record number and {NAME} to the name. The
    // case texts then begin with a space, as in " Case #1 - Anna".
    open("GENDER", true, "Case #{CASENUM} - {NAME}");
    EXPECT_TRUE(main->RecordList->isVisibleTo(main.get()));
    EXPECT_FALSE(main->DBGrid1->isVisibleTo(main.get()));
    EXPECT_EQ(topTexts(), (QStringList{"Female", "Male"}));
    EXPECT_EQ(main->CaptionCase->text(), " CASES:");
    EXPECT_EQ(ListedCaseCount, 3);
    EXPECT_EQ(DM.Table1.recNo(), 1);
    EXPECT_EQ(main->RecordList->currentIndex().data().toString(), " Case #1 - Anna");
    EXPECT_EQ(main->StatusText->text(), "1 / 3");
    EXPECT_EQ(value("NAME"), "Anna");
    // GENDER 1 is shown through its label, not as the number.
    EXPECT_EQ(value("GENDER"), "Female");
    EXPECT_EQ(value("INTERVIEW"), "[DOCUMENT]");
    EXPECT_EQ(main->TextList->currentText(), "INTERVIEW");
    EXPECT_EQ(main->TextList->count(), 2); // INTERVIEW and NOTES
    EXPECT_EQ(CurrentDocumentVar, "INTERVIEW");
    EXPECT_EQ(main->TheMemo->toPlainText(), "Anna's interview.");
    QString desc;
    main->GetDesc(desc);
    EXPECT_EQ(desc, " Case #1 - Anna");
    // Building the list with a grouping variable writes the index file beside the table.
    EXPECT_TRUE(QFile::exists(dir.filePath("CASES.IDX")));

    // Groups show a folder and cases a file, from the program's style.
    const auto picture = [](const QVariant &icon) { return icon.value<QIcon>().pixmap(16, 16).toImage(); };
    const QModelIndex female = main->RecordList->model()->index(0, 0);
    const QImage folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16).toImage();
    const QImage file = QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16).toImage();
    ASSERT_NE(folder, file);
    EXPECT_EQ(picture(female.data(Qt::DecorationRole)), folder);
    EXPECT_EQ(picture(main->RecordList->currentIndex().data(Qt::DecorationRole)), file);
}

TEST_F(MainCases, SelectingACaseShowsItEverywhere)
{
    open("GENDER", true);
    const QModelIndex bruno = main->CaseTree().indexOfRecord(2);
    // Selecting a case node moves DM.Table1 to that record, and the grid, status text and document
    // follow.
    main->RecordList->setCurrentIndex(bruno);
    EXPECT_EQ(DM.Table1.recNo(), 2);
    EXPECT_EQ(value("NAME"), "Bruno");
    EXPECT_EQ(main->StatusText->text(), "2 / 3");
    EXPECT_EQ(main->TheMemo->toPlainText(), "Bruno's interview.");
    // a group node shows nothing new
    main->RecordList->setCurrentIndex(main->RecordList->model()->index(0, 0));
    EXPECT_EQ(DM.Table1.recNo(), 2);
    // Ctrl+PgDn / Ctrl+PgUp step to the next case node over group nodes (Female: Anna, Chloe;
    // Male: Bruno), nothing before the first or past the last
    main->MoveToAdjacentCase(-1);
    EXPECT_EQ(DM.Table1.recNo(), 2);
    // Forward from the Female node: Anna (1), then Chloe (3), then Bruno (2) past the Male group
    // node. The last step finds no further case and stays on 2.
    const int expected[] = {1, 3, 2, 2};
    for (int recNo : expected) {
        main->MoveToAdjacentCase(1);
        EXPECT_EQ(DM.Table1.recNo(), recNo);
    }
    main->MoveToAdjacentCase(-1);
    EXPECT_EQ(DM.Table1.recNo(), 3);
}

// On a 1024 x 768 screen the left column's captions and buttons are whole in English and French,
// the filtered cases' count included, and the column goes back when the filter is lifted.
TEST_F(MainCases, LeftColumnCaptionsAreWholeAt1024By768)
{
    // addCases opens the file itself, so the exclusive DM.Table1 is closed first.
    DM.Table1.close();
    std::vector<corvanel::testing::CaseRow> more;
    // Cases 4 to 20. An even i gives Male and an odd i Female, so 8 of the 17 are Female. With
    // Anna and Chloe that makes 10 of 20, the count the caption must show.
    for (int i = 0; i < 17; ++i)
        more.push_back({QStringLiteral("Case %1").arg(i + 4), i % 2 == 0 ? 2 : 1, QDate(), QString()});
    addCases(more);
    openProject();
    UiLanguage::setTranslationFolder(QStringLiteral(":/i18n"));
    main->resize(1024, 768);
    main->show();
    FirstActivation = true; // the program's start: the left column takes its width from the options
    main->FormActivate();
    QCoreApplication::processEvents();
    // The column width without a filter, against which the width after the filter is lifted is
    // checked.
    const int plain = main->LeftPanel->width();
    for (const auto language : {UiLanguage::English, UiLanguage::French}) {
        UiLanguage::activate(language);
        open("", true, "{NAME}", "GENDER = 1");
        QCoreApplication::processEvents();
        EXPECT_TRUE(main->CaptionCase->text().contains(QLatin1String("10/20")))
            << main->CaptionCase->text().toStdString();
        const QStringList cut = testutil::cutTexts(main->LeftPanel);
        EXPECT_TRUE(cut.isEmpty()) << language << ": " << cut.join("; ").toStdString();
        testutil::grabIfAsked(*main, QStringLiteral("main-filtered-%1").arg(language));
    }
    UiLanguage::activate(UiLanguage::English);
    open("", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->CaptionCase->text(), " CASES:");
    // The minimum width the filtered caption demanded has been given back.
    EXPECT_LE(main->LeftPanel->minimumWidth(), plain);
}

TEST_F(MainCases, FilterCaptionAndMovesToFilteredOutCases)
{
    open("", true, "{NAME}", "GENDER = 1");
    // The caption shows listed cases over all cases: two Female cases of three.
    EXPECT_EQ(main->CaptionCase->text(), " CASES: (Filtered: 2/3)");
    EXPECT_EQ(topTexts(), (QStringList{" Anna", " Chloe"}));
    main->MoveToRecord(3);
    EXPECT_EQ(DM.Table1.recNo(), 3);
    main->MoveToRecord(2); // filtered out of the tree: nothing happens
    EXPECT_EQ(DM.Table1.recNo(), 3);
    EXPECT_EQ(value("NAME"), "Chloe");

    // Same filter as a flat grid. Here a filtered-out record can still be reached, as the next
    // lines show.
    open("", false, "{NAME}", "GENDER = 1");
    EXPECT_TRUE(main->DBGrid1->isVisibleTo(main.get()));
    EXPECT_EQ(main->CaseGrid().rowCount(), 2);
    EXPECT_EQ(main->CaseGrid().index(1, 0).data().toString(), " Chloe");
    main->MoveToRecord(2); // the grid moves the table
    EXPECT_EQ(DM.Table1.recNo(), 2);
    EXPECT_EQ(value("NAME"), "Bruno");

    // A filter no case meets leaves the tree empty and the caption at 0/3.
    open("", true, "{NAME}", "GENDER = 9");
    EXPECT_EQ(main->CaptionCase->text(), " CASES: (Filtered: 0/3)");
    EXPECT_EQ(main->RecordList->model()->rowCount(), 0);
}

TEST_F(MainCases, FilterAndDescriptorCommandsHandOver)
{
    open("", true, "{NAME}", "GENDER = 1");
    // The Filter hook stands in for the filter window. It always sets GENDER = 2 and returns
    // whatever answer holds.
    int answer = FilterIgnoreResult;
    CaseDialogHooks hooks;
    hooks.Filter = [&](QString &filter) {
        filter = "GENDER = 2";
        return answer;
    };
    // The descriptor hook groups by GENDER and then NAME, separated by a tab. The list below then
    // has one top row per combination, labels joined by " / ".
    hooks.CaseDescriptor = [](CaseListOptions &o) {
        o.description = "#{CASENUM} {NAME}";
        o.groupVariables = "GENDER\tNAME";
        return true;
    };
    main->SetCaseDialogs(hooks);
    // The command is only enabled once SetCaseDialogs has plugged in the hooks.
    ASSERT_TRUE(main->Command("FilterCmd")->isEnabled());
    main->Command("FilterCmd")->trigger(); // Ignore: the filter is dropped
    EXPECT_EQ(main->CaptionCase->text(), " CASES:");
    EXPECT_EQ(ListedCaseCount, 3);
    EXPECT_FALSE(DM.Table1.filtered());
    answer = QDialog::Accepted;
    main->Command("Filtercases1")->trigger();
    EXPECT_EQ(main->CaptionCase->text(), " CASES: (Filtered: 1/3)");
    answer = QDialog::Rejected;
    // Rejected leaves the options as the accepted filter set them.
    main->Command("FilterCmd")->trigger();
    EXPECT_EQ(main->CaseOptions.filter, "GENDER = 2");

    // Cleared so the descriptor's rebuild lists all three cases.
    main->CaseOptions.filter.clear();
    main->Command("CaseDescriptor")->trigger();
    EXPECT_EQ(topTexts(), (QStringList{"Female / Anna", "Female / Chloe", "Male / Bruno"}));
    // The descriptor command writes its choices into the OPTIONS section of the project's
    // CASES.lpj.
    const IniFile lpj(dir.filePath("CASES.lpj"));
    EXPECT_EQ(lpj.readString("OPTIONS", "Description", ""), "#{CASENUM} {NAME}");
    EXPECT_EQ(lpj.readString("OPTIONS", "Group", ""), "GENDER\tNAME");
    // Row 2 is "Male / Bruno", the last top row, so expanding and collapsing all are both seen on
    // it.
    main->Command("Expandall1")->trigger();
    EXPECT_TRUE(main->RecordList->isExpanded(main->RecordList->model()->index(2, 0)));
    main->Command("Collapseall2")->trigger();
    EXPECT_FALSE(main->RecordList->isExpanded(main->RecordList->model()->index(2, 0)));
}

TEST_F(MainCases, DeletingACaseNeedsRightsAndAYes)
{
    open("", true);
    main->MoveToRecord(2);
    // Each character of UserRights is one right, counted from 1. Here position 2 is 0, and in the
    // next string position 14 is. Without its right neither command asks anything.
    UserRights = "10111111111111111111"; // no right 2
    main->Command("Delete1")->trigger();
    UserRights = "11111111111110111111"; // no right 14
    main->Command("Deleterecord1")->trigger();
    EXPECT_TRUE(prompts->questions.isEmpty());
    UserRights = AllRights;
    // Answer 0 (No) keeps all three records.
    prompts->yesNoAnswers = {0};
    main->Command("Delete1")->trigger();
    EXPECT_EQ(DM.Table1.recordCount(), 3);
    prompts->yesNoAnswers = {1};
    main->Command("Delete1")->trigger();
    EXPECT_EQ(prompts->questions, (QStringList{"Are you sure you want to deleted the current case?",
                                               "Are you sure you want to deleted the current case?"}));
    EXPECT_EQ(DM.Table1.recordCount(), 2);
    EXPECT_EQ(topTexts(), (QStringList{" Anna", " Chloe"}));
    EXPECT_EQ(value("NAME"), "Chloe"); // the case that followed the deleted one
    prompts->yesNoAnswers = {1};
    // Deleterecord1 deletes too, with a question worded differently.
    main->Command("Deleterecord1")->trigger();
    EXPECT_EQ(prompts->questions.last(), "Are you sure you want to delete this case?");
    EXPECT_EQ(topTexts(), (QStringList{" Anna"}));
    EXPECT_EQ(main->StatusText->text(), "1 / 1");
}

TEST_F(MainCases, CtrlDeleteInTheGridAsksAndTheGridFollowsTheTable)
{
    open("", false);
    main->MoveToRecord(1);
    // Position 2 is 0, so Ctrl+Delete in the grid neither asks nor deletes.
    UserRights = "10111111111111111111";
    ctrlKey(main->DBGrid1, Qt::Key_Delete);
    EXPECT_TRUE(prompts->questions.isEmpty());
    UserRights = AllRights;
    prompts->yesNoAnswers = {1};
    ctrlKey(main->DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(prompts->questions, (QStringList{"Are you sure you want to delete this case?"}));
    EXPECT_EQ(DM.Table1.recordCount(), 2);
    EXPECT_EQ(main->CaseGrid().rowCount(), 2);
    // Anna was deleted, so the grid and the variables grid move to the next case, Bruno.
    EXPECT_EQ(value("NAME"), "Bruno");
    EXPECT_EQ(main->DBGrid1->currentIndex().data().toString(), " Bruno");
}

TEST_F(MainCases, AddingACaseStoresItsRowsAndListsIt)
{
    open("", true);
    // Removed first, so the last check shows that adding the case removed the file itself.
    QFile::remove(NewCaseTextFile("INTERVIEW"));
    // Add1 blocks in the add-case window's modal loop. This timer drives that window from inside
    // the loop.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TNewRecordDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Finds rows by the variable name in column 0 and writes the value into column 1.
        const auto set = [&](const char *name, const QString &text) {
            for (int row = 0; row < dlg->NewGrid->rowCount(); ++row)
                if (dlg->NewGrid->item(row, 0)->text() == QLatin1String(name))
                    dlg->NewGrid->item(row, 1)->setText(text);
        };
        set("NAME", "Dora");
        set("GENDER", "Male");
        set("BORN", "12/31/2001");
        set("SCORE", "");
        set("MARRIED", "True");
        // Replaces the text editor window. Returning true with RTF content makes the document row
        // count as edited.
        dlg->EditText = [](const QString &, bool document, QByteArray &content) {
            EXPECT_TRUE(document);
            content = "{\\rtf1\\ansi Dora's interview.}";
            return true;
        };
        for (int row = 0; row < dlg->NewGrid->rowCount(); ++row)
            if (dlg->NewGrid->item(row, 0)->text() == u"INTERVIEW")
                dlg->EditTextRow(row);
        dlg->OKBtn->click();
    });
    main->Command("Add1")->trigger();
    EXPECT_EQ(DM.Table1.recordCount(), 4);
    EXPECT_EQ(DM.Table1.recNo(), 4);
    EXPECT_EQ(value("NAME"), "Dora");
    EXPECT_EQ(value("GENDER"), "Male");
    EXPECT_EQ(value("BORN"), "12/31/2001");
    EXPECT_EQ(DM.Table1.value("SCORE").toDouble(), MissingDouble);
    EXPECT_EQ(DM.Table1.value("AGE").toInt(), MissingInteger);
    EXPECT_EQ(value("MARRIED"), "True");
    EXPECT_EQ(main->TheMemo->toPlainText(), "Dora's interview.");
    EXPECT_EQ(topTexts().last(), " Dora");
    EXPECT_FALSE(QFile::exists(NewCaseTextFile("INTERVIEW")));

    UserRights = "10111111111111111111";
    // Without right 2 no window opens, so no modal loop starts and the count stays at four.
    main->Command("Addcase1")->trigger(); // no window without right 2
    EXPECT_EQ(DM.Table1.recordCount(), 4);
}

// Cases > Add...: a name typed longer than the NAME field is refused whole when OK is pressed;
// the window stays open on the name as typed, which the user shortens before Enter adds the case.
TEST_F(MainCases, TheAddCaseWindowRefusesATextLongerThanItsFieldWhole)
{
    open("", true);
    // The first text is 40 characters against NAME's 30. The second is 14 characters, one of them
    // accented.
    const QString tooLong = QStringLiteral("Trois-Rivieres, Saint-Jean-sur-Richelieu");
    const QString fits = QStringLiteral("Trois-Rivières");
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TNewRecordDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QTableWidget *grid = dlg->NewGrid;
        // Looks for a visible line editor only, because a closed editor stays a child until it is
        // deleted.
        const auto openEditor = [grid]() -> QLineEdit * {
            for (QLineEdit *e : grid->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        grid->setFocus();
        grid->setCurrentCell(0, 1);
        ASSERT_EQ(grid->item(0, 0)->text(), "NAME");
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *editor = openEditor();
        // The window is rejected before FAIL so its modal loop ends and Add1 returns. FAIL only
        // leaves this lambda.
        if (!editor) {
            dlg->reject();
            FAIL() << "no editor";
        }
        typeText(editor, tooLong);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits
        // OK is refused. The window stays open with one error and the whole typed text still in
        // the cell.
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(prompts->errors,
                  QStringList{"NAME holds at most 30 characters: the longer text was not stored."});
        EXPECT_EQ(grid->item(0, 1)->text(), tooLong);
        // The cell of the name is current, with the name as typed.
        EXPECT_EQ(grid->currentRow(), 0);
        testutil::grabIfAsked(*dlg, "add-case-refused");
        QTest::keyClick(grid, Qt::Key_F2);
        editor = openEditor();
        if (!editor || !dlg->isVisible()) {
            dlg->reject();
            FAIL() << "the window closed or no editor";
        }
        EXPECT_EQ(editor->text(), tooLong);
        editor->selectAll();
        typeText(editor, fits);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Enter on the grid acts as the window's OK and adds the case with the shortened name.
        QTest::keyClick(grid, Qt::Key_Return); // the window's OK
        driven = true;
        // Closes the window if it is still open, so the modal loop always ends.
        if (dlg->isVisible())
            dlg->reject();
    });
    main->Command("Add1")->trigger();
    EXPECT_TRUE(driven);
    // Only the refusal was reported. The accepted name added record 4.
    EXPECT_EQ(prompts->errors.size(), 1);
    ASSERT_EQ(DM.Table1.recordCount(), 4);
    DM.Table1.go(4);
    EXPECT_EQ(DM.Table1.text("NAME"), fits);
}

// A date typed into the grid's date editor is stored as typed, also into an empty cell and over
// another date; an impossible date is refused with "Invalid value"; clearing the text clears
// the date. The calendar opens at the cell's date, or at today for an empty cell.
TEST_F(MainCases, TypedDatesAreStoredAsTypedAndImpossibleOnesRefused)
{
    open("", true);
    main->show();
    struct Case {
        int record;
        QDate before; // what the record holds ('' when invalid)
        QString typed;
        QString stored; // '' clears; "refused": the record keeps `before`
    };
    // The format a date is typed in; the third case builds its text with it from the current
    // locale.
    const QString typedFormat = TypedDateFormat();
    // Each case first writes its before value into BORN, so the cases do not depend on one
    // another. Stored texts use the MM/dd/yyyy form. February 30 is impossible and is refused. An
    // empty text clears the date.
    const Case cases[] = {
        {3, QDate(), "07/15/2024", "07/15/2024"},
        {1, QDate(2024, 6, 5), "07/15/2024", "07/15/2024"},
        {2, QDate(1980, 3, 4), QLocale().toString(QDate(2001, 12, 31), typedFormat), "12/31/2001"},
        {3, QDate(1995, 5, 6), "02/30/2024", "refused"},
        {3, QDate(1995, 5, 6), "", ""},
    };
    for (const Case &c : cases) {
        prompts->messages.clear();
        main->MoveToRecord(c.record);
        DM.Table1.edit();
        DM.Table1.setValue(QStringLiteral("BORN"), c.before.isValid() ? QVariant(c.before) : QVariant());
        DM.Table1.post();
        // Reloads the grid from the record just written.
        main->ReadRecord(true);
        int born = -1;
        for (int row = 0; row < main->DataGrid->rowCount(); ++row)
            if (main->DataGrid->rowName(row) == u"BORN")
                born = row;
        ASSERT_GE(born, 0);
        const QModelIndex cell = main->DataGrid->model()->index(born, 1);
        main->DataGrid->setCurrentIndex(cell);
        main->DataGrid->edit(cell);
        DateCellEdit *editor = nullptr; // the open one (a closed editor waits for its deletion)
        for (DateCellEdit *e : main->DataGrid->findChildren<DateCellEdit *>("DatePicker"))
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << c.typed.toStdString();
        // The calendar opens at the cell's date, or at today.
        editor->showCalendar();
        EXPECT_EQ(editor->calendar()->selectedDate(), c.before.isValid() ? c.before : QDate::currentDate());
        if (c.record == 1)
            testutil::grabIfAsked(*editor->calendar(), "date-editor-calendar");
        editor->calendar()->hide();
        // Empties the editor before typing, so only the typed text is read.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return); // commits
        QCoreApplication::processEvents();
        // A refused date leaves before in the record, shown in the table's own date text.
        const QString expected = c.stored == "refused" ? tabletext::dateText(c.before) : c.stored;
        EXPECT_EQ(DM.Table1.text(QStringLiteral("BORN")).trimmed(), expected) << c.typed.toStdString();
        EXPECT_EQ(value("BORN"), expected) << c.typed.toStdString(); // the grid shows what is stored
        EXPECT_EQ(prompts->messages, c.stored == "refused" ? QStringList{"Invalid value"} : QStringList{})
            << c.typed.toStdString();
    }
}

// The add-case window's date editor reads what is typed the same way.
TEST_F(MainCases, TheAddCaseWindowTakesATypedDateIntoAnEmptyCell)
{
    open("", true);
    // Only NAME and BORN are offered, so row 1 is the date cell.
    TNewRecordDlg dlg({"NAME", "BORN"});
    dlg.show();
    struct Case {
        QString typed;
        QString shown;
        QStringList messages;
    } cases[] = {{"07/15/2024", "07/15/2024", {}}, {"13/40/2024", "07/15/2024", {"Invalid value"}}};
    for (const Case &c : cases) {
        prompts->messages.clear();
        const QModelIndex cell = dlg.NewGrid->model()->index(1, 1);
        dlg.NewGrid->setCurrentIndex(cell);
        dlg.NewGrid->edit(cell);
        DateCellEdit *editor = nullptr;
        for (DateCellEdit *e : dlg.NewGrid->findChildren<DateCellEdit *>("DatePicker"))
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.NewGrid->item(1, 1)->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(prompts->messages, c.messages) << c.typed.toStdString();
    }
}

// GENDER groups the tree, so changing it on record 1 must regroup the list.
TEST_F(MainCases, EditingAGroupingValueRebuildsTheList)
{
    open("GENDER", true);
    main->RecordList->expandAll();
    ASSERT_EQ(DM.Table1.recNo(), 1);
    int gender = -1;
    for (int row = 0; row < main->DataGrid->rowCount(); ++row)
        if (main->DataGrid->rowName(row) == u"GENDER")
            gender = row;
    const QModelIndex cell = main->DataGrid->model()->index(gender, 1);
    main->DataGrid->setCurrentIndex(cell);
    main->DataGrid->edit(cell);
    // A variable with labels is edited in a combo of its labels, which starts at the current
    // value's label.
    auto *combo = main->DataGrid->findChild<QComboBox *>("PickList");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "Female");
    combo->setCurrentText("Male");
    // Moving the current cell commits the combo's label as the number 2.
    main->DataGrid->setCurrentIndex(main->DataGrid->model()->index(0, 1)); // commits
    QCoreApplication::processEvents();
    EXPECT_EQ(DM.Table1.value("GENDER").toInt(), 2);
    // The last top group is Male, which now holds Anna and Bruno.
    EXPECT_EQ(main->CaseTree().content().top.back().children.size(), 2u); // Male: Anna, Bruno
    // After the rebuild the current node is still record 1.
    EXPECT_EQ(main->RecordList->currentIndex().data(CaseRecNoRole).toInt(), 1);
}

// Typing a name longer than the NAME field: the editor takes the whole text, and Enter refuses
// it whole with a message naming the width; the record and the grid keep the name before. A
// name of exactly the width, accents included (one byte each in the ANSI code page), is stored.
TEST_F(MainCases, ATextTypedLongerThanItsFieldIsRefusedWholeAndSaysSo)
{
    open("", false);
    int name = -1;
    for (int row = 0; row < main->DataGrid->rowCount(); ++row)
        if (main->DataGrid->rowName(row) == u"NAME")
            name = row;
    ASSERT_GE(name, 0);
    main->show();
    const QString before = DM.Table1.text("NAME");
    ASSERT_EQ(before, "Anna");
    struct Case {
        QString typed;
        QString stored;
        QStringList errors;
    };
    // Thirty characters with four accented letters. Each takes one byte in the ANSI code page, so
    // the text just fits the 30-byte field.
    const QString exact = QStringLiteral("Anaïs-Hélène de la Tour-Épines");
    ASSERT_EQ(exact.size(), 30);
    // The first name is 37 characters, so it is refused and the record keeps "Anna".
    const Case cases[] = {
        {QStringLiteral("Anais-Marie Dupont de la Tour-Lambert"),
         before,
         {"NAME holds at most 30 characters: the longer text was not stored."}},
        {exact, exact, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cleared per case, so each case expects its own errors only.
        prompts->errors.clear();
        main->DataGrid->setFocus();
        main->DataGrid->setCurrentIndex(main->DataGrid->model()->index(name, 1));
        QTest::keyClick(main->DataGrid, Qt::Key_F2);
        QLineEdit *editor = nullptr; // the open one (a closed editor waits for its deletion)
        for (QLineEdit *e : main->DataGrid->findChildren<QLineEdit *>("TextEditor"))
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeText(editor, c.typed);
        EXPECT_EQ(editor->text(), c.typed); // typing is not stopped half-way
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(DM.Table1.text("NAME"), c.stored);
        EXPECT_EQ(value("NAME"), c.stored);
        EXPECT_EQ(prompts->errors, c.errors);
    }
}

// Moving away from a document and back writes nothing to the memo file unless the document was
// changed.
TEST_F(MainCases, AChangedDocumentIsPostedBeforeTheListMoves)
{
    open("", true);
    const QByteArray before = testutil::readBytes(dir.filePath("CASES.FPT"));
    main->MoveToRecord(2);
    main->MoveToRecord(1);
    EXPECT_EQ(testutil::readBytes(dir.filePath("CASES.FPT")), before); // nothing changed, nothing posted
    main->TheMemo->moveCursor(QTextCursor::End);
    main->TheMemo->insertPlainText(" Added.");
    // Moving away posts the added text to record 1, so it is read back there.
    main->MoveToRecord(3);
    main->MoveToRecord(1);
    EXPECT_EQ(main->TheMemo->toPlainText(), "Anna's interview. Added.");
    // read-only without right 4
    UserRights = "11101111111111111111";
    main->FillDocumentList("NOTES");
    EXPECT_EQ(CurrentDocumentVar, "NOTES");
    EXPECT_TRUE(main->TheMemo->isReadOnly());
    EXPECT_TRUE(main->Command("MemoReadOnly")->isChecked());
}

TEST_F(MainCases, DoubleClickOnAMemoRowShowsIt)
{
    // NOTES is written before open, so the grid reads the note as it is loaded.
    DM.Table1.go(1);
    DM.Table1.edit();
    DM.Table1.setValue("NOTES", "A note on Anna.");
    DM.Table1.post();
    open("", true);
    int notes = -1;
    for (int row = 0; row < main->DataGrid->rowCount(); ++row)
        if (main->DataGrid->rowName(row) == u"NOTES")
            notes = row;
    // A memo is not edited in the grid; the row shows a marker and cannot be edited.
    EXPECT_EQ(value("NOTES"), "[MEMO]");
    EXPECT_FALSE(main->DataGrid->item(notes, 1)->flags() & Qt::ItemIsEditable);
    // Double-clicking the row selects NOTES in the document list and shows its text.
    emit main->DataGrid->cellDoubleClicked(notes, 1);
    EXPECT_EQ(main->TextList->currentText(), "NOTES");
    EXPECT_EQ(CurrentDocumentVar, "NOTES");
    EXPECT_EQ(main->TheMemo->toPlainText(), "A note on Anna.");
    EXPECT_FALSE(main->CodePanel->isVisibleTo(main.get())); // no code margin beside a memo
}

TEST_F(MainCases, AnIndexThatCannotBeWrittenStillGivesTheList)
{
    // A folder stands where the index file would be written, so writing it fails.
    QDir().mkpath(dir.filePath("CASES.IDX")); // a folder where the index file should go
    open("NAME", true);
    // The error names the index expression built for the NAME grouping.
    EXPECT_EQ(prompts->errors, (QStringList{"Cannot create index: PADR(TRIM(NAME),100)"}));
    // Without an index the list still shows every case, in record order.
    EXPECT_EQ(topTexts(), (QStringList{"Anna", "Bruno", "Chloe"})); // natural order
    EXPECT_EQ(ListedCaseCount, 3);
    // The rebuild's progress bar is hidden again and the busy flag cleared.
    EXPECT_FALSE(main->ProgressBar1->isVisibleTo(main.get()));
    EXPECT_FALSE(CaseListBusy);
    // The rebuild itself clears the flag, even when the index could not be written (showing the
    // case afterwards lays the window out again, which asks for the next rebuild).
    IndexRebuildNeeded = true;
    main->LoadRecordList(0);
    EXPECT_FALSE(IndexRebuildNeeded);
}

TEST_F(MainCases, ABadFilterFailsTheRebuildButLeavesTheWindowUsable)
{
    open("", true);
    main->CaseOptions.filter = "NOSUCH > 1";
    // Passes 2 to LoadRecordList with a filter naming an unknown field. The rebuild throws.
    EXPECT_ANY_THROW(main->LoadRecordList(2));
    // Even after the throw, the busy flag is cleared, the table's controls are enabled again and
    // no override cursor is left.
    EXPECT_FALSE(CaseListBusy);
    EXPECT_FALSE(DM.Table1.controlsDisabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainCases, VariableCommandsHandOverToTheirWindows)
{
    open("GENDER", true);
    CaseDialogHooks hooks;
    QStringList offered;
    QStringList chosen;
    // The count of variables the hook reports as left after the deletion.
    int left = 0;
    hooks.DeleteVariables = [&](const QStringList &fields, QStringList &toDelete, int &leftOver) {
        offered = fields;
        toDelete = chosen;
        leftOver = left;
        return true;
    };
    QString edited;
    bool affected = false;
    hooks.VariableProperties = [&](const QString &name) {
        edited = name;
        return affected;
    };
    int computed = 0;
    hooks.ComputeVariables = [&] { ++computed; };
    // Delete2 stays disabled until SetCaseDialogs plugs in a delete window.
    EXPECT_FALSE(main->Command("Delete2")->isEnabled());
    main->SetCaseDialogs(hooks);
    EXPECT_TRUE(main->Command("Delete2")->isEnabled());
    EXPECT_FALSE(main->Command("Add2")->isEnabled()); // no window plugged in

    // every variable chosen: refused before any question
    chosen = offered;
    main->Command("Delete2")->trigger();
    // The hook was offered every field name of the table.
    EXPECT_EQ(offered, DM.Table1.fieldNames());
    // Refused without asking; the table keeps its fields.
    EXPECT_EQ(prompts->errors, (QStringList{"Cannot delete all variables!"}));
    EXPECT_TRUE(prompts->questions.isEmpty());
    // two chosen, the question answered No: nothing changes
    chosen = {"AGE", "SCORE"};
    // Eight fields minus the two chosen leaves six.
    left = 6;
    main->Command("Deletevariables1")->trigger();
    // The question counts the chosen variables. An empty yesNoAnswers does not delete, so the
    // table stays open with its fields.
    EXPECT_EQ(prompts->questions, (QStringList{"Are you sure you want to delete 2 variable(s)?"}));
    EXPECT_TRUE(DM.Table1.isOpen());
    // Yes: the table loses the fields (the project lifecycle reopens it)
    prompts->yesNoAnswers = {1};
    main->Command("Delete2")->trigger();
    // The grid-loading flag is cleared again after the deletion.
    EXPECT_FALSE(GridLoading);
    // The deletion may leave the table closed, so it is reopened to check the fields.
    if (!DM.Table1.isOpen())
        OpenCaseTableFile(path);
    EXPECT_EQ(DM.Table1.fieldIndex("AGE"), -1);
    EXPECT_EQ(DM.Table1.fieldIndex("SCORE"), -1);
    EXPECT_EQ(DM.Table1.recordCount(), 3);
    // The dictionary and grid are reloaded for the changed structure before the property commands
    // run.
    LoadStructure();
    main->ReadRecord(true);

    // properties of the grid's current variable; an affected case list is rebuilt
    main->DataGrid->setCurrentCell(1, 1);
    affected = true;
    main->Command("Editproperties1")->trigger();
    EXPECT_EQ(edited, "GENDER");
    main->Command("Compute1")->trigger();
    EXPECT_EQ(computed, 1);
    // Position 3 is 0. Neither command reaches the compute hook, so the count stays at 1.
    UserRights = "11011111111111111111"; // no right 3
    main->Command("Compute1")->trigger();
    main->Command("Editlabels1")->trigger();
    EXPECT_EQ(computed, 1);
}

TEST_F(MainCases, TheAddCaseGridOffersEveryLabelAndEditsDocumentsApart)
{
    open("", true);
    // A third label starting with "*" is added to the dictionary before the window reads it.
    FindVariable("GENDER")->Labels.append("3 = '*Former'");
    TNewRecordDlg dlg({"NAME", "GENDER", "BORN", "MARRIED", "INTERVIEW"});
    dlg.show();
    // Opens the editor of a row's value cell. The combo is then found by its object name.
    const auto editorOf = [&](int row) {
        const QModelIndex cell = dlg.NewGrid->model()->index(row, 1);
        dlg.NewGrid->setCurrentIndex(cell);
        dlg.NewGrid->edit(cell);
        return QApplication::focusWidget() ? QApplication::focusWidget() : nullptr;
    };
    editorOf(1);
    auto *labels = dlg.NewGrid->findChild<QComboBox *>("PickList");
    ASSERT_NE(labels, nullptr);
    QStringList items;
    for (int i = 0; i < labels->count(); ++i)
        items.append(labels->itemText(i));
    EXPECT_EQ(items, (QStringList{"Female", "Male", "*Former"})); // hidden labels too
    // Moving to row 0 closes the combo editor before the document row is checked.
    dlg.NewGrid->setCurrentCell(0, 1);
    QCoreApplication::processEvents();
    // The document row shows a placeholder instead of an editor.
    EXPECT_EQ(dlg.NewGrid->item(4, 1)->text(), " [F2 or double-click to edit]");
    EXPECT_FALSE(dlg.NewGrid->item(4, 1)->flags() & Qt::ItemIsEditable);
    int edits = 0;
    dlg.EditText = [&](const QString &name, bool document, QByteArray &content) {
        ++edits;
        EXPECT_EQ(name, "INTERVIEW");
        EXPECT_TRUE(document);
        content = "{\\rtf1 x}";
        return true;
    };
    dlg.NewGrid->setCurrentCell(4, 1);
    QTest::keyClick(dlg.NewGrid, Qt::Key_F2);
    EXPECT_EQ(edits, 1);
    // After an edit the placeholder turns upper case, and the content waits in the new-case text
    // file.
    EXPECT_EQ(dlg.NewGrid->item(4, 1)->text(), " [F2 OR DOUBLE-CLICK TO EDIT]");
    EXPECT_TRUE(QFile::exists(NewCaseTextFile("INTERVIEW")));
    // RemoveTextFiles deletes that file.
    dlg.RemoveTextFiles();
    EXPECT_FALSE(QFile::exists(NewCaseTextFile("INTERVIEW")));
}

} // namespace

namespace
{

// The sample project as a new user meets it: grouped by region, every interview shown.
TEST(SampleProject, ShowsItsCasesGroupedByRegionAndTheirInterviews)
{
    QTemporaryDir dir;
    const QString sample = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample");
    // Copies every file of the sample project. Owner read and write are set so the copies can be
    // written even when the sources are read-only.
    for (const QString &name : QDir(sample).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(sample + "/" + name, dir.filePath(name)));
        QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    testutil::PromptsScript prompts;
    ProgramIniFile = dir.filePath("CORVANEL.INI");
    TempFolder = dir.path() + "/";
    UserRights = AllRights;
    FirstActivation = false;
    ProjectFileName = dir.filePath("SAMPLE.dbf");
    OpenCaseTableFile(ProjectFileName);
    LoadStructure();
    LoadValueLabels();
    {
        TMain main;
        main.resize(1100, 720);
        // The list options (grouping and description) come from the sample's own project file.
        main.CaseOptions = ReadCaseListOptions(dir.filePath("SAMPLE.lpj"));
        IndexRebuildNeeded = true;
        main.LoadRecordList(0);
        main.ReadRecord(true);
        main.FillDocumentList(QString());
        EXPECT_EQ(ListedCaseCount, 20);
        QStringList regions;
        const QAbstractItemModel *m = main.RecordList->model();
        for (int i = 0; i < m->rowCount(); ++i)
            regions.append(m->index(i, 0).data().toString());
        EXPECT_EQ(regions, (QStringList{"East", "North", "South", "West"}));
        // every case shows its interview, most of them coded
        int coded = 0;
        // Selecting each case under each region loads its document. coded counts the cases whose
        // document has bookmarks: 16 of the 20.
        for (int i = 0; i < m->rowCount(); ++i)
            for (int j = 0; j < m->rowCount(m->index(i, 0)); ++j) {
                main.RecordList->setCurrentIndex(m->index(j, 0, m->index(i, 0)));
                EXPECT_GT(main.TheMemo->toPlainText().size(), 4000);
                coded += main.TheMemo->bookmarkNames().isEmpty() ? 0 : 1;
            }
        EXPECT_EQ(coded, 16);
        // North is the second region in the sorted list.
        const QModelIndex north = m->index(1, 0);
        main.RecordList->expandAll();
        main.RecordList->setCurrentIndex(m->index(0, 0, north));
        EXPECT_EQ(main.RecordList->currentIndex().data().toString(), " Anna (34)");
        EXPECT_TRUE(main.TheMemo->toPlainText().startsWith("I started at the factory"));
        main.show();
        QCoreApplication::processEvents();
        testutil::grabIfAsked(main, QStringLiteral("cases-main-window"));
    }
    DM.Table1.close();
    ClearVarList();
    ProjectFileName.clear();
    TempFolder.clear();
}

} // namespace
