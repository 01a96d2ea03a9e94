// The variable windows on a copy of the sample project: the variables to delete, opened by its
// command, the properties of variables of each kind and the new name. Switched to French at run
// time no text stays in English, switched back every text is English again, and at the size each
// gets on a 1024 x 768 screen every text is whole in both languages.

#include "workspace/SampleWindowsFixture.h"

#include "workspace/variables/ui/SetNameDlg.h"
#include "workspace/variables/ui/VarPropertiesDlg.h"
#include "workspace/variables/ui/VariableCommands.h"

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class VariableWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
  protected:
    void installCommands(TMain &m) override { InstallVariableCommands(m); }
};

} // namespace

TEST_F(VariableWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    QStringList faults = faultsOfCommandWindow(QStringLiteral("variables-delete"), QStringLiteral("Delete2"));
    EXPECT_TRUE(faults.isEmpty()) << "delete:\n" << faults.join(u'\n').toStdString();

    // A nominal variable with labels, a number, a date, a yes/no and a document.
    for (const char *name : {"GENDER", "INCOME", "INTERVDATE", "EMPLOYED", "INTERVIEW"}) {
        auto *w = new TVarPropertiesDlg(main.get());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->LoadLabels(QLatin1String(name));
        w->show();
        QCoreApplication::processEvents();
        faults = faultsOf(QStringLiteral("variables-properties-%1").arg(QLatin1String(name)), w);
        EXPECT_TRUE(faults.isEmpty()) << name << ":\n" << faults.join(u'\n').toStdString();
        w->close();
    }
    auto *w = new TSetNameDlg(main.get());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QCoreApplication::processEvents();
    faults = faultsOf(QStringLiteral("variables-new-name"), w);
    EXPECT_TRUE(faults.isEmpty()) << "new name:\n" << faults.join(u'\n').toStdString();
    w->close();
}
