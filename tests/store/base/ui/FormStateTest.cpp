#include "store/base/ui/FormState.h"
#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/ui/Progress2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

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
    void SetUp() override { ProgramIniFile = dir.filePath("corvanel.INI"); }
    void TearDown() override { ProgramIniFile.clear(); }
};

TEST_F(FormStateTest, MarkedControlsRoundTrip)
{
    {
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

// A shown window saved and restored again and again, session after session, stays where it was
// and keeps its size: the place kept is the frame's, which is what a move takes back.
TEST_F(FormStateTest, SavedPlaceRoundTripsExactlySessionAfterSession)
{
    QRect first;
    QPoint firstPos;
    {
        Form f;
        f.w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
        f.w.move(130, 140);
        f.w.resize(333, 222);
        QCoreApplication::processEvents();
        first = f.w.geometry();
        firstPos = f.w.pos();
        SaveFormState(&f.w);
    }
    for (int session = 1; session <= 4; ++session) {
        Form g;
        RestoreFormState(&g.w);
        g.w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.w));
        QCoreApplication::processEvents();
        EXPECT_EQ(g.w.pos(), firstPos) << "session " << session;
        EXPECT_EQ(g.w.geometry(), first) << "session " << session;
        SaveFormState(&g.w);
        g.w.hide();
    }
}

// A window that was never shown nor placed does not write its unplaced 0/0 over the place kept.
TEST_F(FormStateTest, NeverShownWindowKeepsTheSavedPlace)
{
    {
        Form f;
        f.w.setGeometry(150, 160, 300, 200);
        SaveFormState(&f.w);
    }
    {
        QWidget unshown;
        unshown.setObjectName("SearchDlg");
        unshown.resize(500, 400);
        SaveFormState(&unshown);
    }
    IniFile ini(ProgramIniFile);
    EXPECT_EQ(ini.readInteger("SearchDlg", "Left", 0), 150);
    EXPECT_EQ(ini.readInteger("SearchDlg", "Top", 0), 160);
    EXPECT_EQ(ini.readInteger("SearchDlg", "Width", 0), 300);
}

// A place off every screen (a screen taken away, a broken file) is moved onto a screen, whole.
TEST_F(FormStateTest, PlaceOffEveryScreenLandsOnAScreen)
{
    const struct {
        const char *name;
        int left, top, width, height;
    } cases[] = {{"far left and up", -5000, -4000, 300, 200},
                 {"far right and down", 90000, 70000, 300, 200},
                 {"straddling the top left corner", -150, -100, 300, 200},
                 {"larger than any screen", 10, 10, 50000, 40000},
                 {"no size", -3000, 20, 0, -5}};
    for (const auto &c : cases) {
        IniFile ini(ProgramIniFile);
        ini.writeInteger("SearchDlg", "Left", c.left);
        ini.writeInteger("SearchDlg", "Top", c.top);
        ini.writeInteger("SearchDlg", "Width", c.width);
        ini.writeInteger("SearchDlg", "Height", c.height);
        Form f;
        RestoreFormState(&f.w);
        const QRect placed(f.w.pos(), f.w.size());
        bool onScreen = false;
        for (const QScreen *screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().contains(placed);
        EXPECT_TRUE(onScreen) << c.name;
        EXPECT_GT(placed.width(), 0) << c.name;
    }
}

// A window centred over another shown one has its centre there; over none, or over one that is
// hidden, it is centred on its screen; either way it lies whole on the screen.
TEST_F(FormStateTest, CentredOverTheOwnerOrTheScreenAndWholeOnIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.x() + 100, area.y() + 80, 500, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QWidget hidden;
    hidden.setGeometry(area.x() + 10, area.y() + 10, 100, 100);
    const struct {
        const char *name;
        QWidget *over;
        QPoint centre;
    } cases[] = {{"over the owner", &owner, owner.frameGeometry().center()},
                 {"over nothing", nullptr, area.center()},
                 {"over a hidden window", &hidden, area.center()}};
    for (const auto &c : cases) {
        QWidget w;
        w.resize(200, 120);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        CentreWindow(&w, c.over);
        QCoreApplication::processEvents();
        const QPoint d = w.frameGeometry().center() - c.centre;
        EXPECT_LE(d.manhattanLength(), 2) << c.name;
        EXPECT_TRUE(area.contains(w.frameGeometry())) << c.name;
    }
}

TEST(Progress2, CancelSetsAbortAndTaskTextShows)
{
    TProgress2 p;
    p.installAsDisplay();
    EXPECT_EQ(p.TaskName->text(), "reading data");
    EXPECT_EQ(p.windowTitle(), "Execute");
    SetProgressTask("Importing");
    EXPECT_EQ(p.TaskName->text(), "Importing...");
    AbortRequested = false;
    p.show();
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
