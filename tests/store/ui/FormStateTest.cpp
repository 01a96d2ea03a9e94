/*
 * Checks that SaveFormState writes the geometry and the values of the widgets passed to
 * MarkForState into the program settings file, under a section named after the top-level widget's
 * object name. It also checks that RestoreFormState reads those values back into a newly built
 * form. Each fixture test points ProgramIniFile at a file in its own temporary folder, so stored
 * state lasts only for that test. The last test installs TProgress2 as the progress display, sets
 * the task text and cancels by Escape and by its button.
 */
#include "store/ui/FormState.h"
#include "platform/ini/IniFile.h"
#include "store/Globals.h"
#include "store/Progress.h"
#include "store/ui/Progress2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Builds the same dialog each time, so one instance can save and another restore. The object names
// are the keys read back. CheckBox2 is left unmarked to show that only marked widgets are stored,
// and the radio group starts on its first button.
struct Form {
    QWidget w;
    QCheckBox *check, *unmarked;
    QRadioButton *radio;
    QComboBox *combo;
    QSpinBox *spin;
    QGroupBox *group;
    QRadioButton *g0, *g1, *g2;

    Form()
    {
        w.setObjectName("SearchDlg");
        auto *lay = new QVBoxLayout(&w);
        check = new QCheckBox("c", &w);
        check->setObjectName("CheckBox1");
        unmarked = new QCheckBox("u", &w);
        unmarked->setObjectName("CheckBox2");
        radio = new QRadioButton("r", &w);
        radio->setObjectName("RadioButton1");
        combo = new QComboBox(&w);
        combo->setObjectName("ComboBox1");
        combo->addItems({"a", "b", "c"});
        spin = new QSpinBox(&w);
        spin->setObjectName("SpinEdit1");
        spin->setRange(0, 100);
        group = new QGroupBox(&w);
        group->setObjectName("RadioGroup1");
        auto *gl = new QVBoxLayout(group);
        gl->addWidget(g0 = new QRadioButton("0", group));
        gl->addWidget(g1 = new QRadioButton("1", group));
        gl->addWidget(g2 = new QRadioButton("2", group));
        g0->setChecked(true);
        // Only these five are marked; the group box is marked as a whole and is stored under its
        // own name.
        for (QWidget *c :
             {static_cast<QWidget *>(check), static_cast<QWidget *>(radio), static_cast<QWidget *>(combo),
              static_cast<QWidget *>(spin), static_cast<QWidget *>(group)})
            MarkForState(c);
        for (QWidget *c :
             {static_cast<QWidget *>(check), static_cast<QWidget *>(unmarked), static_cast<QWidget *>(radio),
              static_cast<QWidget *>(combo), static_cast<QWidget *>(spin), static_cast<QWidget *>(group)})
            lay->addWidget(c);
        w.setGeometry(40, 50, 300, 200);
    }
};

} // namespace

class FormStateTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    // Each test writes to its own file in the temporary folder; TearDown clears the global path so
    // later tests do not write there.
    void SetUp() override { ProgramIniFile = dir.filePath("corvanel.INI"); }
    void TearDown() override { ProgramIniFile.clear(); }
};

TEST_F(FormStateTest, MarkedControlsRoundTrip)
{
    {
        // The inner block destroys the saved form before the second one is built, so the restored
        // values can only come from the file.
        Form f;
        f.check->setChecked(true);
        f.unmarked->setChecked(true);
        f.radio->setChecked(true);
        f.combo->setCurrentIndex(2);
        f.spin->setValue(42);
        f.g2->setChecked(true);
        f.w.setGeometry(70, 80, 333, 222);
        SaveFormState(&f.w);
    }
    IniFile ini(ProgramIniFile);
    EXPECT_EQ(ini.readInteger("SearchDlg", "Width", 0), 333);
    EXPECT_EQ(ini.readString("SearchDlg", "CheckBox1", ""), "1");
    // The unmarked box leaves no key, even though it was checked.
    EXPECT_FALSE(ini.valueExists("SearchDlg", "CheckBox2"));

    Form g;
    RestoreFormState(&g.w);
    EXPECT_TRUE(g.check->isChecked());
    EXPECT_FALSE(g.unmarked->isChecked());
    EXPECT_TRUE(g.radio->isChecked());
    EXPECT_EQ(g.combo->currentIndex(), 2);
    EXPECT_EQ(g.spin->value(), 42);
    EXPECT_TRUE(g.g2->isChecked());
    EXPECT_EQ(g.w.width(), 333);
    EXPECT_EQ(g.w.height(), 222);
}

TEST_F(FormStateTest, NoSectionKeepsDesignedState)
{
    // The file exists but holds only another dialog's section, so the SearchDlg section is absent.
    IniFile(ProgramIniFile).writeString("OtherDlg", "Width", "999");
    Form f;
    f.combo->setCurrentIndex(1);
    const QRect before = f.w.geometry();
    RestoreFormState(&f.w);
    EXPECT_EQ(f.w.geometry(), before);
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_TRUE(f.g0->isChecked());
}

TEST_F(FormStateTest, BadStoredValuesAreIgnored)
{
    IniFile ini(ProgramIniFile);
    // Index 17 is past the three combo items and x is no number; both must leave the designed
    // state as it is.
    ini.writeString("SearchDlg", "ComboBox1", "17");
    ini.writeString("SearchDlg", "RadioGroup1", "x");
    ini.writeString("SearchDlg", "RadioButton1", "0");
    Form f;
    f.radio->setChecked(true);
    f.combo->setCurrentIndex(1);
    RestoreFormState(&f.w);
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_TRUE(f.g0->isChecked());
    EXPECT_TRUE(f.radio->isChecked()); // False leaves a radio button as it is
}

TEST(Progress2, CancelSetsAbortAndTaskTextShows)
{
    TProgress2 p;
    // Makes this window the progress display, so SetProgressTask reaches it; the empty
    // InstallProgressDisplay at the end removes it before the window is destroyed.
    p.installAsDisplay();
    EXPECT_EQ(p.TaskName->text(), "reading data");
    EXPECT_EQ(p.windowTitle(), "Execute");
    SetProgressTask("Importing");
    // The task text is shown with three dots appended.
    EXPECT_EQ(p.TaskName->text(), "Importing...");
    AbortRequested = false;
    p.show();
    // Escape both sets the global abort flag and hides the window; the flag is reset before each
    // check so each way of cancelling is tested on its own.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_TRUE(AbortRequested);
    EXPECT_FALSE(p.isVisible());
    AbortRequested = false;
    p.show();
    QTest::mouseClick(p.BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(AbortRequested);
    AbortRequested = false;
    InstallProgressDisplay({});
}
