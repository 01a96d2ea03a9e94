/*
 * Tests TUserLogDlg against coder lists in .lpj files in the fixture's folder dir: typed names and
 * passwords, choosing from a list, reading the list again after the window loses focus, and a list
 * that cannot be read. A test either copies a stored list or writes one with WriteCoderList, then
 * points the dialog at it through ProjectFileName or setProjectSettingsFile. Outcomes are read
 * from LogonName, LogonRights, result() and the error messages the scripted prompts record.
 */
#include "store/users/ui/UserLogDlg.h"
#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/users/Users.h"
#include "store/users/UsersFixture.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class UserLogDlgTest : public corvanel::testing::UsersFixture
{
  protected:
    testutil::PromptsScript prompts;
};

} // namespace

TEST_F(UserLogDlgTest, TypedNamesAndPasswords)
{
    // An older project with plain passwords, found through the open project's file name.
    const QString lpj = dir.filePath("study.lpj");
    ASSERT_TRUE(QFile::copy(testutil::fixturePath("users/colors.lpj"), lpj));
    // Only the extension differs from the copied list's name, so the two base names must be kept
    // in step.
    ProjectFileName = dir.filePath("study.dbf");

    struct Case {
        const char *name, *password, *error;
        const char *logonName;
    };
    // Names are trimmed and matched without regard to case, and LogonName takes the stored
    // spelling, so " MARIE " logs on as "Marie"; "jean-luc" logs on with an empty password.
    const Case cases[] = {
        {"Nobody", "ZUQ", "User does not exists!", nullptr},
        {"marie", "wrong", "Invalid password!", nullptr},
        {" MARIE ", "secret", nullptr, "Marie"},
        {"jean-luc", "", nullptr, "Jean-Luc"},
        {"Paul", "zuq", nullptr, "Paul"}, // the master password opens any entry
    };
    for (const Case &c : cases) {
        TUserLogDlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Name and password");
        EXPECT_TRUE(dlg.UserName->isVisible());
        EXPECT_FALSE(dlg.UserList->isVisible());
        testutil::grabIfAsked(dlg, "UserLogDlg");
        prompts->errors.clear();
        QTest::keyClicks(dlg.UserName, c.name);
        QTest::keyClicks(dlg.Password, c.password);
        QTest::keyClick(dlg.Password, Qt::Key_Return); // Enter runs OK
        if (c.error) {
            EXPECT_EQ(prompts->errors, QStringList{c.error}) << c.name;
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_TRUE(dlg.LogonName.isEmpty());
        } else {
            EXPECT_TRUE(prompts->errors.isEmpty())
                << c.name << ": " << prompts->errors.join(',').toStdString();
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.name;
            EXPECT_EQ(dlg.LogonName, c.logonName);
            // In every accepted case here the rights come back 20 characters long.
            EXPECT_EQ(dlg.LogonRights.size(), 20);
        }
    }
}

TEST_F(UserLogDlgTest, ChoosingFromTheList)
{
    const QString lpj = dir.filePath("list.lpj");
    CoderList list;
    list.logonRequired = true;
    list.fromList = true;
    list.entries = {{"Ann", "SECRET", "00001111111111111111", "255"}, {"Bob", "", "0101", ""}};
    WriteCoderList(lpj, list, ReadSecuritySettings());

    {
        TUserLogDlg dlg;
        dlg.setProjectSettingsFile(lpj);
        dlg.show();
        ASSERT_TRUE(dlg.UserList->isVisible());
        EXPECT_FALSE(dlg.UserName->isVisible());
        ASSERT_EQ(dlg.UserList->count(), 2);
        EXPECT_EQ(dlg.UserList->itemText(0), "Ann");
        // No coder is chosen when the list opens, so index 0 must be set below to make the choice.
        EXPECT_EQ(dlg.UserList->currentIndex(), -1);
        testutil::grabIfAsked(dlg, "UserLogDlg-list");
        // A coder with a password is asked for it.
        dlg.UserList->setCurrentIndex(0);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.UserName->text(), "Ann");
        QTest::keyClicks(dlg.Password, "secret");
        QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.LogonRights, "00001111111111111111");
    }
    {
        // A coder without a password logs on as soon as chosen.
        TUserLogDlg dlg;
        dlg.setProjectSettingsFile(lpj);
        dlg.show();
        dlg.UserList->setCurrentIndex(1);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.LogonName, "Bob");
        // Bob's stored rights "0101" have four characters; after logon they are filled out with
        // '1' to 20, giving "0101" followed by sixteen ones.
        EXPECT_EQ(dlg.LogonRights, "01011111111111111111");
        EXPECT_TRUE(prompts->errors.isEmpty());
    }
}

TEST_F(UserLogDlgTest, ListIsReadAgainAfterDeactivation)
{
    const QString lpj = dir.filePath("again.lpj");
    CoderList list;
    list.entries = {{"Solo", "ONE", "1", ""}};
    WriteCoderList(lpj, list, ReadSecuritySettings());
    TUserLogDlg dlg;
    dlg.setProjectSettingsFile(lpj);
    dlg.show();
    // FormDeactivate comes before the rewrite, so the accepted "two" shows the dialog does not
    // rely on the list it read when shown.
    dlg.FormDeactivate();
    // Another window changed the password meanwhile: the new one counts.
    list.entries[0].password = "TWO";
    WriteCoderList(lpj, list, ReadSecuritySettings());
    QTest::keyClicks(dlg.UserName, "solo");
    QTest::keyClicks(dlg.Password, "two");
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.LogonName, "Solo");
}

TEST_F(UserLogDlgTest, UnreadableListIsReportedOnce)
{
    // A message box in front of the window deactivates it, and closing the box activates it
    // again; a list that cannot be read must not bring the same box back for ever.
    struct BoxInFront : ScriptedPrompts {
        TUserLogDlg *dlg = nullptr;
        void errorBox(const QString &message) override
        {
            ScriptedPrompts::errorBox(message);
            // The cap stops a dialog that reported the error on each activation from recursing
            // through errorBox without end; the test expects one message.
            if (errors.size() < 5) {
                dlg->FormDeactivate();
                dlg->FormActivate();
            }
        }
    };
    auto box = std::make_unique<BoxInFront>();
    // The raw pointer is kept before ownership moves to Prompts::install, which hands back the
    // prompts it replaces; the scope guard puts those back however the test ends.
    BoxInFront *script = box.get();
    auto previous = Prompts::install(std::move(box));
    const auto restore = qScopeGuard([&] { Prompts::install(std::move(previous)); });
    // A folder under the list's name makes the path unreadable as a list file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked.lpj"));
    TUserLogDlg dlg;
    // Set before FormActivate, since errorBox reaches the dialog through it.
    script->dlg = &dlg;
    dlg.setProjectSettingsFile(dir.filePath("locked.lpj"));
    dlg.FormActivate();
    EXPECT_EQ(script->errors.size(), 1);
    EXPECT_EQ(dlg.UserList->count(), 0);
}
