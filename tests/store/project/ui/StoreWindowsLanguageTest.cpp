// The windows of the store, each opened on a small project: switched to French at run time, no
// text stays in English and every text comes back in English after; at the size each gets on a
// 1024 x 768 screen every label and button is whole in both languages.

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/ui/Progress2.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/project/ui/ProjectProp.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "store/users/UsersFixture.h"
#include "store/users/ui/NewUserDlg.h"
#include "store/users/ui/UserLogDlg.h"
#include "support/BothLanguages.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"

#include <QComboBox>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

class StoreWindowsLanguage : public corvanel::testing::UsersFixture
{
  protected:
    testutil::PromptsScript prompts;
    QTranslator french;

    void SetUp() override
    {
        UsersFixture::SetUp();
        // The load fails when the compiled French catalogue is missing from the resources;
        // ASSERT_TRUE then stops the test before any window is opened.
        ASSERT_TRUE(french.load(QStringLiteral(":/i18n/corvanel_fr.qm")));
    }
    void TearDown() override
    {
        // The translator is removed first, so a test that stops while in French leaves later tests
        // in English; Qt's removeTranslator only returns false when the translator is not
        // installed.
        QCoreApplication::removeTranslator(&french);
        // The test opened the case table on DM.Table1 itself, and GroupVariables is global state,
        // so both are reset before the users fixture tears down.
        DM.Table1.close();
        GroupVariables.clear();
        UsersFixture::TearDown();
    }
    // The program installs the French translations over the English texts and removes them to go
    // back; Qt tells every window.
    testutil::LanguageSwitch switchTo()
    {
        // Every call returns a new callable over the same translator: true installs it and false
        // removes it, so one window can switch back and forth.
        return [this](bool toFrench) {
            if (toFrench)
                QCoreApplication::installTranslator(&french);
            else
                QCoreApplication::removeTranslator(&french);
        };
    }
};

} // namespace

TEST_F(StoreWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    // The project lives in the fixture's temporary folder. Its fields are the integer, text,
    // binary and memo kinds that the windows list.
    const QString table = dir.filePath(QStringLiteral("P.dbf"));
    DbfTable::createFromDefinitions(
        table, QStringLiteral("AGE,I,4,0;NAME,C,40,0;SEX,I,4,0;INTERVIEW,BINARY,10,0;NOTES,MEMO,10,0;"));
    // ProjectFileName and the open DM.Table1 are what the case description form reads from, so
    // both are set before any window is built.
    ProjectFileName = table;
    OpenCaseTableFile(table);
    const QString lpj = dir.filePath(QStringLiteral("P.lpj"));
    // Log-on is required and names come from the list. Ann gets AllRights and Bob gets a rights
    // text of twenty '0' characters; each entry's last text is the colour.
    CoderList coders;
    coders.logonRequired = true;
    coders.fromList = true;
    coders.entries = {{"Ann", "", AllRights, "255"}, {"Bob", "", QString(20, '0'), "blue"}};
    WriteCoderList(lpj, coders, ReadSecuritySettings());
    // These texts come from the project rather than from the translation, so they are passed in to
    // keep the check from reporting them as English left untranslated.
    const QStringList data = {"AGE",   "NAME", "SEX", "INTERVIEW",
                              "NOTES", "Ann",  "Bob", "blue"}; // "blue": a coder's colour

    // name labels the failure message and the screenshot file, and open builds a fresh window for
    // each case.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> open;
    } cases[] = {
        {"case description",
         [] {
             auto w = std::make_unique<TCaseDescForm>();
             // The descriptor is read after construction, so the form is filled from the open
             // table.
             w->ReadCaseDescriptor();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"new user", [] { return std::unique_ptr<QWidget>(std::make_unique<TNewUserDlg>()); }},
        {"progress", [] { return std::unique_ptr<QWidget>(std::make_unique<TProgress2>()); }},
        {"project properties",
         [lpj] {
             auto w = std::make_unique<TProjectProp>();
             // The properties window shows what it loads from the settings file written above.
             w->LoadProperties(lpj);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"log-on, typed name", [] { return std::unique_ptr<QWidget>(std::make_unique<TUserLogDlg>()); }},
        {"log-on, list",
         [lpj] {
             auto w = std::make_unique<TUserLogDlg>();
             // With the settings file set, the same dialog shows the coder list; the case before
             // leaves it unset and gets the typed-name form.
             w->setProjectSettingsFile(lpj);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
    };
    // Each window is destroyed at the end of its pass, when its unique_ptr goes out of scope.
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> window = c.open();
        window->show();
        // Pending show and layout events run before the sizes and texts are checked.
        QCoreApplication::processEvents();
        // The check receives the window, the language switch, the French source catalogue and the
        // project data. It returns one text per fault, and an empty list when there are none.
        const QStringList faults = testutil::bothLanguagesFaults(
            window.get(), switchTo(), QStringLiteral(CORVANEL_TS_DIR "/corvanel_fr.ts"), data);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(u'\n').toStdString();
        // A French screenshot is taken only when one is asked for. The switch back to English
        // before closing lets the next window start in English.
        switchTo()(true);
        testutil::settle();
        testutil::grabIfAsked(*window, QStringLiteral("store-%1-fr").arg(QString::fromLatin1(c.name)));
        switchTo()(false);
        window->close();
    }
}
