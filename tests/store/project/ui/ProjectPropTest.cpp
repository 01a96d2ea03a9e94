/*
 * Tests the project properties window: its grid of users (administrator mark, name, hidden
 * password, rights string, colour), the rights check boxes, the description and logon options, and
 * what OK writes to the .lpj. The fixture supplies a temporary folder and copies of sample project
 * files, and the prompts script records errors instead of showing them. Adding and editing a user
 * open a modal user window that blocks the click, so the helpers fill it from a zero-delay timer
 * that runs inside that modal loop.
 */
#include "store/project/ui/ProjectProp.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/users/Passwords.h"
#include "store/users/Users.h"
#include "store/users/UsersFixture.h"
#include "store/users/ui/NewUserDlg.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>

using namespace corvanel;

namespace
{

// Fills the user window that the next command opens modally; closes it when fill left it open.
void onUserWindow(std::function<void(TNewUserDlg &)> fill)
{
    // No receiver is given, so the timer fires in whatever event loop runs next, which is the
    // modal one the following click opens.
    QTimer::singleShot(0, [fill] {
        auto *dlg = qobject_cast<TNewUserDlg *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no user window open";
            return;
        }
        fill(*dlg);
        // A window that fill left open (for example after a refused name) is rejected, so the
        // click that opened it can return instead of blocking the test.
        if (dlg->isVisible())
            dlg->reject();
    });
}

// The name is cleared and typed; each password box has its text selected and deleted before
// typing; the button click then ends the window, after which the tests expect the entry to be
// taken.
void typeUser(TNewUserDlg &dlg, const QString &name, const QString &password)
{
    dlg.UserName->clear();
    QTest::keyClicks(dlg.UserName, name);
    for (QLineEdit *box : {dlg.Password1, dlg.Password2}) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, password);
    }
    QTest::mouseClick(dlg.ElPopupButton1, Qt::LeftButton);
}

class ProjectPropTest : public corvanel::testing::UsersFixture
{
  protected:
    testutil::PromptsScript prompts;

    static void select(TProjectProp &w, int row)
    {
        w.CoderGrid->setCurrentCell(row, TProjectProp::NameColumn);
    }
    // A click on the box itself (the middle of a wide check box may be empty space).
    static void toggle(QCheckBox *box)
    {
        // Clicks six pixels in from the left edge at half the height, where the box itself is
        // drawn.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Columns used by the tests: 0 administrator mark, 1 name, 2 password (always shown empty), 3
    // rights as twenty '0'/'1' characters, 4 colour.
    static QString cell(TProjectProp &w, int row, int column)
    {
        return w.CoderGrid->item(row, column)->text();
    }
};

} // namespace

TEST_F(ProjectPropTest, NewListHasAdministratorAndGuest)
{
    TProjectProp w;
    w.LoadProperties(dir.filePath("new.lpj"));
    w.show();
    EXPECT_EQ(w.windowTitle(), "Project properties");
    ASSERT_EQ(w.CoderGrid->rowCount(), 2);
    EXPECT_EQ(cell(w, 0, 1), "Admin");
    EXPECT_EQ(cell(w, 0, 0), "*");
    EXPECT_TRUE(w.CoderGrid->item(0, 1)->font().bold());
    EXPECT_EQ(cell(w, 1, 1), "Guest");
    EXPECT_EQ(cell(w, 1, 0), "");
    // The guest starts with no rights at all.
    EXPECT_EQ(cell(w, 1, 3), QString(20, '0'));
    for (int r = 0; r < 2; ++r)
        EXPECT_TRUE(cell(w, r, 2).isEmpty()); // no password in the grid
    EXPECT_FALSE(w.DeleteBtn->isEnabled());
    EXPECT_FALSE(w.SetAdminBtn->isEnabled());
    for (QCheckBox *box : w.Option)
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(w.Option[1]->text(), "Add or delete variables && documents");
    EXPECT_FALSE(w.Option[10]->isVisibleTo(&w));
    EXPECT_EQ(w.ShowDesc->text(), "Snow description upon opening");
    testutil::grabIfAsked(w, "ProjectProp-description");
    w.PageControl1->setCurrentIndex(1);
    testutil::grabIfAsked(w, "ProjectProp-security");

    // Selecting the guest row shows its all-zero rights, so every box turns unchecked.
    select(w, 1);
    EXPECT_TRUE(w.DeleteBtn->isEnabled());
    EXPECT_TRUE(w.SetAdminBtn->isEnabled());
    for (QCheckBox *box : w.Option)
        EXPECT_FALSE(box->isChecked());
}

TEST_F(ProjectPropTest, AddEditDeleteFillTheChangeList)
{
    const QString path = dir.filePath("p.lpj");
    TProjectProp w;
    w.LoadProperties(path);
    w.show();

    // Added while the administrator row is selected: its rights without the administrator mark.
    select(w, 0);
    // The spaces around " Zoe " are dropped; the rights are copied from the selected administrator
    // row, twenty ones, with character 0 turned to '0' since the new user is not the
    // administrator.
    onUserWindow([](TNewUserDlg &d) { typeUser(d, " Zoe ", "pw"); });
    QTest::mouseClick(w.Add, Qt::LeftButton);
    ASSERT_EQ(w.CoderGrid->rowCount(), 3);
    EXPECT_EQ(cell(w, 2, 1), "Zoe");
    EXPECT_EQ(cell(w, 2, 3), "01111111111111111111");
    EXPECT_EQ(cell(w, 2, 4), "255");

    // A name already in the list is refused and nothing changes.
    onUserWindow([this](TNewUserDlg &d) {
        // The name differs from "Guest" only in letter case and is still refused; the window stays
        // open and onUserWindow rejects it.
        typeUser(d, "GUEST", "");
        EXPECT_EQ(prompts->errors.value(0), "User name already exists");
    });
    QTest::mouseClick(w.Add, Qt::LeftButton);
    EXPECT_EQ(w.CoderGrid->rowCount(), 3);

    select(w, 2);
    onUserWindow([](TNewUserDlg &d) {
        EXPECT_EQ(d.UserName->text(), "Zoe");
        EXPECT_NE(d.Password1->text(), "PW"); // the stored password is not shown
        EXPECT_FALSE(d.passwordChanged());
        d.UserName->setText(QString::fromUtf8("Zoé"));
        QTest::mouseClick(d.ElPopupButton1, Qt::LeftButton);
    });
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(cell(w, 2, 1), QString::fromUtf8("Zoé"));

    select(w, 2);
    QTest::mouseClick(w.DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(w.CoderGrid->rowCount(), 2);
    // Each change is "old name, tab, new name": the rename gives "Zoe\tZoé" and the deletion of
    // the renamed user gives "Zoé\t" with an empty new name.
    EXPECT_EQ(w.CoderChangeList(), QStringList({QString::fromUtf8("Zoe\tZoé"), QString::fromUtf8("Zoé\t")}));

    // The administrator row cannot go; after moving the mark it can.
    select(w, 0);
    EXPECT_FALSE(w.DeleteBtn->isEnabled());
    select(w, 1);
    // Moving the mark also sets the old administrator's first rights character to '0'.
    QTest::mouseClick(w.SetAdminBtn, Qt::LeftButton);
    EXPECT_EQ(cell(w, 1, 0), "*");
    EXPECT_EQ(cell(w, 0, 0), "");
    EXPECT_EQ(cell(w, 0, 3)[0], '0');
    select(w, 0);
    EXPECT_TRUE(w.DeleteBtn->isEnabled());
    QTest::mouseClick(w.DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(w.CoderChangeList().last(), "Admin\t");

    QTest::mouseClick(w.OkBtn, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Only Guest is saved, with rights "1" plus nineteen zeros: its first character now carries
    // the administrator mark it was given.
    const CoderList saved = ReadCoderList(path, ReadSecuritySettings().scrambleKey);
    ASSERT_EQ(saved.entries.size(), 1u);
    EXPECT_EQ(saved.entries[0].name, "Guest");
    EXPECT_EQ(saved.entries[0].rights, "1" + QString(19, '0'));
}

TEST_F(ProjectPropTest, RightsBoxesFollowTheirDependencies)
{
    TProjectProp w;
    w.LoadProperties(dir.filePath("r.lpj"));
    w.show();
    w.PageControl1->setCurrentIndex(1);
    select(w, 1); // Guest: no rights
    // The lambdas take box numbers counted from 1, hence k - 1.
    auto enabled = [&](std::initializer_list<int> boxes) {
        for (int k : boxes)
            if (!w.Option[k - 1]->isEnabled())
                return false;
        return true;
    };
    auto disabled = [&](std::initializer_list<int> boxes) {
        for (int k : boxes)
            if (w.Option[k - 1]->isEnabled())
                return false;
        return true;
    };
    EXPECT_TRUE(disabled({5, 6, 7, 8, 1, 2, 9, 10, 14}));
    EXPECT_TRUE(enabled({3, 4, 13}));

    toggle(w.Option[3]); // coding features
    EXPECT_TRUE(enabled({5, 6, 7, 8}));
    EXPECT_TRUE(disabled({1, 2, 9, 10, 14}));
    toggle(w.Option[4]);  // modify codebook
    toggle(w.Option[12]); // view content of variables
    EXPECT_TRUE(enabled({1, 2, 9, 10, 14}));
    // Character k of the rights string follows box k counted from 1, character 0 being the
    // administrator mark: boxes 4, 5 and 13 give ones at characters 4, 5 and 13.
    EXPECT_EQ(cell(w, 1, 3), "00001100000001000000");

    // A disabled box keeps its value and is stored as it stands.
    toggle(w.Option[3]);
    EXPECT_TRUE(w.Option[4]->isChecked());
    EXPECT_FALSE(w.Option[4]->isEnabled());
    EXPECT_EQ(cell(w, 1, 3), "00000100000001000000");

    // Changing rows shows that row without writing into it.
    select(w, 0);
    EXPECT_EQ(cell(w, 0, 3), QString(20, '1'));
    EXPECT_EQ(cell(w, 1, 3), "00000100000001000000");
    testutil::grabIfAsked(w, "ProjectProp-rights");
}

TEST_F(ProjectPropTest, CancelWritesNothing)
{
    // The file's bytes before any edit, to prove Cancel writes nothing even after an add and a
    // delete.
    const QString path = copyFixture("colors.lpj");
    const QByteArray before = testutil::readBytes(path);
    TProjectProp w;
    w.LoadProperties(path);
    w.show();
    EXPECT_TRUE(w.UserLogon->isChecked());
    EXPECT_EQ(w.FileDesc->toPlainText(), "First line\nSecond line");
    onUserWindow([](TNewUserDlg &d) { typeUser(d, "Extra", "X"); });
    QTest::mouseClick(w.Add, Qt::LeftButton);
    select(w, 1);
    QTest::mouseClick(w.DeleteBtn, Qt::LeftButton);
    QTest::mouseClick(w.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(testutil::readBytes(path), before);
}

// The sample project stores users in a CODERS section; after OK that section is gone, the two
// users are in CODES, and every password is stored hashed.
TEST_F(ProjectPropTest, OkStoresOlderProjectsHashed)
{
    const QString path = copyFixture("coders.lpj");
    TProjectProp w;
    w.LoadProperties(path);
    w.show();
    EXPECT_TRUE(w.LogFromList->isChecked());
    w.FileDesc->setPlainText("Line one\nLine two");
    w.UserLogon->setChecked(false);

    // A new password for Helper; Boss keeps his.
    select(w, 1);
    onUserWindow([](TNewUserDlg &d) {
        // Selecting all first makes the typed text replace the password shown in each box.
        for (QLineEdit *box : {d.Password1, d.Password2}) {
            box->selectAll();
            QTest::keyClicks(box, "fresh");
        }
        QTest::mouseClick(d.ElPopupButton1, Qt::LeftButton);
    });
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QTest::mouseClick(w.OkBtn, Qt::LeftButton);
    ASSERT_EQ(w.result(), QDialog::Accepted);

    const IniFile ini(path);
    EXPECT_FALSE(ini.sectionExists("CODERS"));
    EXPECT_EQ(ini.readString("COLORS", "Custom", ""), "0");
    // The two lines are stored as one value, joined by LineBreakChar.
    EXPECT_EQ(ini.readString("OPTIONS", "File desc", ""),
              QString("Line one") + QChar(LineBreakChar) + "Line two");
    EXPECT_EQ(ini.readRawSection("CODES").size(), 2);
    const CoderList list = ReadCoderList(path, ReadSecuritySettings().scrambleKey);
    ASSERT_EQ(list.entries.size(), 2u);
    for (const CoderEntry &e : list.entries)
        EXPECT_TRUE(IsPasswordHash(e.password)) << e.name.toStdString();
    // The test expects logon to accept a user name and a password that differ only in letter case,
    // and the replaced password "help" to be refused.
    EXPECT_EQ(CheckLogon(list.entries, "boss", "zebra", {}).result, LogonResult::Accepted);
    EXPECT_EQ(CheckLogon(list.entries, "helper", "help", {}).result, LogonResult::InvalidPassword);
    EXPECT_EQ(CheckLogon(list.entries, "helper", "FRESH", {}).result, LogonResult::Accepted);
}

TEST_F(ProjectPropTest, FailedSaveKeepsTheWindowOpen)
{
    // "file" is a regular file, so "file/p.lpj" cannot be written and OK must fail with one error.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("file"), "x"));
    TProjectProp w;
    w.LoadProperties(dir.filePath("file/p.lpj"));
    w.show();
    QTest::mouseClick(w.OkBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(ProjectPropTest, ColourThatIsNoNumberCannotBeEdited)
{
    CoderList list;
    // Entries are name, password, rights and colour; "blue" is not a number, so the user window
    // must not open for that row.
    list.entries = {{"Boss", "", AllRights, "255"}, {"Helper", "", QString(20, '0'), "blue"}};
    const QString path = dir.filePath("colours.lpj");
    WriteCoderList(path, list, ReadSecuritySettings());
    TProjectProp w;
    w.LoadProperties(path);
    w.show();
    select(w, 1);
    bool opened = false;
    // Records whether any modal window opened and closes it, so a wrongly opened window cannot
    // block the test.
    QTimer::singleShot(0, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // Runs the pending timer before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompts->errors, QStringList{"Cell does not contain integer value"});
}

TEST_F(ProjectPropTest, FrenchRightsAndColours)
{
    // The translator comes from the program's resources; the widgets live in an inner block so
    // they are gone before it is removed, leaving later tests in English.
    QTranslator french;
    ASSERT_TRUE(french.load(QStringLiteral(":/i18n/corvanel_fr.qm")));
    QCoreApplication::installTranslator(&french);
    {
        TProjectProp w;
        w.LoadProperties(dir.filePath("new.lpj"));
        w.show();
        w.PageControl1->setCurrentIndex(1);
        testutil::grabIfAsked(w, "ProjectProp-security-fr");
        EXPECT_EQ(w.Option[0]->text(), QStringLiteral("Ajouter ou supprimer des cas"));
        EXPECT_EQ(w.Option[13]->text(), QStringLiteral("Modifier les variables"));
        TNewUserDlg user;
        EXPECT_EQ(user.CodeColor->itemText(0), QStringLiteral("Noir"));
        EXPECT_EQ(user.CodeColor->itemText(9), QStringLiteral("Rouge"));
        EXPECT_EQ(NoCoderName(), QStringLiteral("Aucun"));
    }
    QCoreApplication::removeTranslator(&french);
}
