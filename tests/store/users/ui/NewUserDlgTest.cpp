/*
 * Drives TNewUserDlg through its widgets as a user would, typing with QTest and clicking, then
 * reads the results from the boxes, from colour() and passwordChanged(), and from the error
 * messages the fixture's scripted prompts record. Each test and each case builds its own dialog,
 * so no state passes between them.
 */
#include "store/users/ui/NewUserDlg.h"
#include "store/base/Prompts.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class NewUserDlgTest : public ::testing::Test
{
  protected:
    // The tests read the error messages the dialog reports from prompts->errors, clearing it
    // before each check.
    testutil::PromptsScript prompts;
    void SetUp() override {}
};

} // namespace

TEST_F(NewUserDlgTest, TypingDropsRefusedKeysAndForcesCapitals)
{
    TNewUserDlg dlg;
    // Every character of the name but J, o and e is refused, so only "Joe" stays; in the password
    // "ab%c" the % is dropped and the letters come out as "ABC".
    QTest::keyClicks(dlg.UserName, QString::fromUtf8("Jo/%&:=|¦e"));
    QTest::keyClicks(dlg.Password1, "ab%c");
    QTest::keyClicks(dlg.Password2, "AbC");
    EXPECT_EQ(dlg.UserName->text(), "Joe");
    EXPECT_EQ(dlg.Password1->text(), "ABC");
    EXPECT_EQ(dlg.Password2->text(), "ABC");
    EXPECT_EQ(dlg.Password1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.colour(), 255); // red by default
}

TEST_F(NewUserDlgTest, OkChecksInOrder)
{
    struct Case {
        const char *name, *p1, *p2, *message;
    };
    // The cases show the order of the checks: mismatched passwords are reported before a blank
    // name, a name of spaces counts as blank, and " admin " meets "Admin" once it is trimmed and
    // compared without regard to case.
    const Case cases[] = {
        {"", "A", "B", "Passwords not identical"},
        {"   ", "", "", "User name cannot be left blank"},
        {" admin ", "", "", "User name already exists"},
        {"  Newcomer ", "PW", "PW", nullptr},
    };
    for (const Case &c : cases) {
        TNewUserDlg dlg;
        dlg.setOtherNames({"Admin", "Guest"});
        dlg.UserName->setText(c.name);
        dlg.Password1->setText(c.p1);
        dlg.Password2->setText(c.p2);
        prompts->errors.clear();
        dlg.show();
        QTest::mouseClick(dlg.ElPopupButton1, Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(prompts->errors, QStringList{c.message}) << c.name;
            EXPECT_TRUE(dlg.isVisible()) << c.name;
        } else {
            EXPECT_TRUE(prompts->errors.isEmpty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.UserName->text(), "Newcomer"); // trimmed and put back
        }
    }
}

TEST_F(NewUserDlgTest, StoredPasswordIsNeverShown)
{
    TNewUserDlg dlg;
    dlg.setUser("Marie", true, 65280);
    EXPECT_FALSE(dlg.passwordChanged());
    EXPECT_EQ(dlg.colour(), 65280);
    dlg.show();
    testutil::grabIfAsked(dlg, "NewUserDlg");
    // Typing into a box holding the marker replaces it.
    dlg.Password1->selectAll();
    QTest::keyClicks(dlg.Password1, "n");
    QTest::keyClick(dlg.Password2, Qt::Key_End);
    // The caret was moved to the end of Password2 before typing, yet the box still ends as "N":
    // typing replaces the marker wherever the caret stands.
    QTest::keyClicks(dlg.Password2, "N");
    EXPECT_TRUE(dlg.passwordChanged());
    EXPECT_EQ(dlg.Password1->text(), "N");
    EXPECT_EQ(dlg.Password2->text(), "N");

    // A colour outside the standard ones is offered as it is.
    TNewUserDlg other;
    other.setUser("Paul", false, 1234567);
    EXPECT_TRUE(other.passwordChanged()); // no stored password: the boxes are empty
    EXPECT_TRUE(other.Password1->text().isEmpty());
    EXPECT_EQ(other.colour(), 1234567);
}
