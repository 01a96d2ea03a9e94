// The hand-over window to the content-analysis program on a copy of the sample project, opened
// by its command. Switched to French at run time no text stays in English, switched back every
// text is English again, and at the size it gets on a 1024 x 768 screen every text is whole in
// both languages.

#include "workspace/SampleWindowsFixture.h"

#include "workspace/handover/ui/HandoverCommands.h"

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class HandoverWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
  protected:
    void installCommands(TMain &m) override { InstallHandoverCommands(m); }
};

} // namespace

TEST_F(HandoverWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    const QStringList faults =
        faultsOfCommandWindow(QStringLiteral("handover-content-analysis"), QStringLiteral("RunLexorn"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
