// The windows of the cases on a copy of the sample project: the new-project windows, the
// variable definitions and their labels, the workbook and database imports, the new case and the
// case filter. Switched to French at run time no text stays in English, switched back every text
// is English again, and at the size each gets on a 1024 x 768 screen every text is whole in both
// languages.

#include "workspace/SampleWindowsFixture.h"

#include "workspace/cases/ui/ImportAccessDlg.h"
#include "workspace/cases/ui/ImportExcelForm.h"
#include "workspace/cases/ui/NewDlg.h"
#include "workspace/cases/ui/NewFileForm.h"
#include "workspace/cases/ui/NewRecordDlg.h"
#include "workspace/cases/ui/SimpleQuery.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class CasesWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
};

} // namespace

TEST_F(CasesWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    struct Case {
        const char *name;
        std::function<QWidget *(QWidget *parent)> open;
    } cases[] = {
        {"cases-new-project", [](QWidget *p) { return new TNewDlg(p); }},
        {"cases-variable-definitions", [](QWidget *p) { return new TNewFileForm(p); }},
        {"cases-value-labels", [](QWidget *p) { return new TValueEditForm(p); }},
        {"cases-workbook-import",
         [](QWidget *p) {
             auto *w = new TImportExcelForm(p);
             w->LoadXLS(testutil::fixturePath(QStringLiteral("workbooks/book.ods")));
             return w;
         }},
        {"cases-workbook-import-preview",
         [](QWidget *p) {
             auto *w = new TImportExcelForm(p);
             w->LoadXLS(testutil::fixturePath(QStringLiteral("workbooks/book.ods")));
             w->show();
             QTest::mouseClick(w->PreviewBtn, Qt::LeftButton); // the sheets unfold
             return w;
         }},
        {"cases-database-import", [](QWidget *p) { return new TImportAccessDlg(p); }},
        {"cases-filter",
         [](QWidget *p) {
             auto *w = new TSimpleQuery(p);
             w->FormActivate();
             return w;
         }},
    };
    for (const Case &c : cases) {
        QWidget *window = c.open(main.get());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QCoreApplication::processEvents();
        QStringList data{"Survey", "Second"};
        if (auto *workbook = qobject_cast<TImportExcelForm *>(window)) // the sheets' own cells
            for (QTableView *sheet : workbook->findChildren<QTableView *>())
                for (int r = 0; r < sheet->model()->rowCount(); ++r)
                    for (int col = 0; col < sheet->model()->columnCount(); ++col)
                        data << sheet->model()->index(r, col).data().toString();
        const QStringList faults = faultsOf(QString::fromLatin1(c.name), window, data);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(u'\n').toStdString();
        window->close();
    }
    // The new case window, as its command opens it.
    const QStringList faults =
        faultsOfCommandWindow(QStringLiteral("cases-new-case"), QStringLiteral("Addcase1"));
    EXPECT_TRUE(faults.isEmpty()) << "new case:\n" << faults.join(u'\n').toStdString();
}
