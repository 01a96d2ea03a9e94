// The Access import window, driven as a user would from the new-project window.

#include "workspace/cases/ui/ImportAccessDlg.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/NewProject.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "workspace/cases/ui/NewDlg.h"
#include "workspace/cases/ui/NewFileForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Joins a database name onto the folder set at compile time by CORVANEL_ACCESS_FIXTURES.
QString fixture(const char *name)
{
    return QStringLiteral(CORVANEL_ACCESS_FIXTURES "/") + QLatin1String(name);
}

// SetUp skips every test when the sample databases are absent. It puts ProjectFolder and
// TempFolder inside a temporary folder and replaces OpenNewProjectHook for the test's duration.
class AccessWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(fixture("nwind.mdb")))
            GTEST_SKIP() << "The Access databases are not in " CORVANEL_ACCESS_FIXTURES;
        ProjectFolder = dir.path() + QLatin1Char('/');
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        TempFolder = dir.filePath(QStringLiteral("tmp/"));
        // Saved here so TearDown can restore the hook the program had.
        previousHook = OpenNewProjectHook;
        // The replacement only opens the new data file and loads its structure. No main window is
        // involved, so the test can inspect DM.Table1 afterwards.
        OpenNewProjectHook = [](const QString &dataFile) {
            ProjectFileName = dataFile;
            OpenCaseTableFile(dataFile);
            LoadStructure();
        };
    }
    void TearDown() override
    {
        OpenNewProjectHook = previousHook;
        TempFolder.clear();
        DM.Table1.close();
        ClearVarList();
        ProjectFileName.clear();
        // Also clears the field definitions left by the import, on top of the case globals.
        ClearFieldDefinitions();
    }
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::function<void(const QString &)> previousHook;
};

// The file prompts answer in order: first the database to import, then the project file to create.
TEST_F(AccessWindow, TablesPreviewAndTheImportOfTheChosenTable)
{
    TNewDlg d;
    d.show();
    prompts->fileAnswers = {fixture("nwind.mdb"), dir.filePath(QStringLiteral("Staff.lpj"))};
    bool shown = false;
    // Clicking ImportBtn below blocks in the import window's modal loop. This zero-delay timer
    // runs inside that loop, where the window is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TImportAccessDlg *>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        shown = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Import MS Access file"));
        EXPECT_EQ(w->MSFilename->text(), fixture("nwind.mdb"));
        EXPECT_TRUE(w->MSFilename->isReadOnly());
        // Nothing chosen yet: Import waits for a table.
        EXPECT_FALSE(w->CreateBtn->isEnabled());
        QStringList tables;
        for (int i = 0; i < w->TableNames->count(); ++i)
            tables << w->TableNames->itemText(i);
        // Nine tables are offered. The join check shows that no Access system table (names
        // starting with "MSys") is among them.
        EXPECT_EQ(tables.size(), 9);
        EXPECT_FALSE(tables.join(',').contains(QStringLiteral("MSys")));
        // The preview unfolds and folds.
        EXPECT_FALSE(w->PreviewGrid->isVisible());
        // Button1 toggles the preview grid and its caption.
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        EXPECT_TRUE(w->PreviewGrid->isVisible());
        EXPECT_EQ(w->Button1->text(), QStringLiteral("Preview <<"));
        // The keyboard chooses "Employees".
        w->TableNames->setFocus();
        const int employees = int(tables.indexOf(QStringLiteral("Employees")));
        ASSERT_GE(employees, 0);
        // The combo starts with no table chosen, so reaching index k takes k + 1 presses. For
        // example, with Employees at index 3, four Down presses go -1, 0, 1, 2, 3.
        for (int i = 0; i <= employees; ++i)
            QTest::keyClick(w->TableNames, Qt::Key_Down);
        EXPECT_EQ(w->tableName(), QStringLiteral("Employees"));
        EXPECT_TRUE(w->CreateBtn->isEnabled());
        // Row 0 the field names, row 1 their type codes, then the rows numbered.
        EXPECT_EQ(w->PreviewGrid->item(0, 2)->text(), QStringLiteral("LastName"));
        EXPECT_EQ(w->PreviewGrid->item(1, 2)->text(), QStringLiteral("10"));
        EXPECT_EQ(w->PreviewGrid->item(2, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(w->PreviewGrid->item(2, 2)->text(), QStringLiteral("Davolio"));
        // Two header rows plus the nine Employees rows.
        EXPECT_EQ(w->PreviewGrid->rowCount(), 2 + 9);
        // Seventeen source fields are listed; the imported table below has sixteen, because the
        // photo is dropped.
        EXPECT_EQ(w->FieldList->count(), 17);
        testutil::grabIfAsked(*w, QStringLiteral("import-access"));
        // Import accepts the import window, which returns control to the new-project window and
        // ends its modal loop.
        QTest::mouseClick(w->CreateBtn, Qt::LeftButton);
    });
    QTest::mouseClick(d.ImportBtn, Qt::LeftButton);
    // Fails if the timer never found the import window.
    EXPECT_TRUE(shown);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
    // The project was named Staff.lpj, and the data file takes the same base name with a .DBF
    // extension.
    EXPECT_EQ(QFileInfo(ProjectFileName).fileName(), QStringLiteral("Staff.DBF"));
    ASSERT_TRUE(DM.Table1.isOpen());
    EXPECT_EQ(DM.Table1.recordCount(), 9);
    // The photo (OLE) is left out; the notes became a document variable.
    EXPECT_EQ(DM.Table1.fieldCount(), 16);
    EXPECT_LT(DM.Table1.fieldIndex(QStringLiteral("PHOTO")), 0);
    EXPECT_EQ(DM.Table1.field(DM.Table1.fieldIndex(QStringLiteral("NOTES"))).type, FieldType::Blob);
    // The last name's width in the imported table is 20.
    EXPECT_EQ(DM.Table1.field(DM.Table1.fieldIndex(QStringLiteral("LASTNAME"))).length, 20);
}

TEST_F(AccessWindow, AFileThatIsNoDatabaseIsToldAndOffersNoTable)
{
    // A file with the .mdb extension whose content is plain text.
    QFile bad(dir.filePath(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    TImportAccessDlg w;
    // Opening happens inside setFileName, so the error is already recorded when it returns,
    // without showing the window.
    w.setFileName(bad.fileName());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].contains(QStringLiteral("is not an Access database")));
    EXPECT_EQ(w.TableNames->count(), 0);
    EXPECT_FALSE(w.CreateBtn->isEnabled());
}

} // namespace
