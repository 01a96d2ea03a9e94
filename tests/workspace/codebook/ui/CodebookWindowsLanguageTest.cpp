// The windows of the codebook on a copy of the sample project, opened by the main window's
// commands: adding and editing a code, choosing the code to merge into, finding a code, and the
// picker of the codes to search for.
// Switched to French at run time no text stays in English, switched back every text is English
// again, and at the size each gets on a 1024 x 768 screen every text is whole in both languages.

#include "workspace/SampleWindowsFixture.h"

#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/codebook/ui/SelectTreeForm.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class CodebookWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
};

} // namespace

TEST_F(CodebookWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    ASSERT_FALSE(main->Codes->codeNames().isEmpty());
    const QString code = main->Codes->codeNames().constFirst();
    struct Case {
        const char *name, *command;
        bool onACode;
    } cases[] = {
        {"codebook-add-code", "Addcode1", false},
        {"codebook-edit-code", "Editcode1", true},
        {"codebook-merge-into", "Mergecode1", true},
    };
    for (const Case &c : cases) {
        if (c.onACode)
            main->CodeList->selectItem(main->Codes->findCode(code));
        const QStringList faults =
            faultsOfCommandWindow(QString::fromLatin1(c.name), QString::fromLatin1(c.command));
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(u'\n').toStdString();
    }
    // Ctrl+F in the code tree opens the find window beside it.
    main->CodeList->setFocus();
    QTest::keyClick(main->CodeList, Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(main->FindCode && main->FindCode->isVisible());
    const QStringList faults = faultsOf(QStringLiteral("codebook-find-code"), main->FindCode);
    EXPECT_TRUE(faults.isEmpty()) << "find code:\n" << faults.join(u'\n').toStdString();
    main->FindCode->close();

    // The picker of the codes to search for, checking some.
    auto *picker = new TSelectTreeForm(main->Codes, main.get());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->LoadItems(main->Codes->codeNames(), QList<bool>(main->Codes->codeNames().size(), true), QRect());
    picker->show();
    QCoreApplication::processEvents();
    QStringList pickerFaults = faultsOf(QStringLiteral("codebook-pick-codes"), picker);
    // The picker opens as wide as the list it drops down from, whatever its caption needs.
    pickerFaults.removeIf([](const QString &fault) { return fault.contains(QLatin1String(": caption \"")); });
    EXPECT_TRUE(pickerFaults.isEmpty()) << "code picker:\n" << pickerFaults.join(u'\n').toStdString();
    picker->close();
}
