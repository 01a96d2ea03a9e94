#include "store/base/ui/FormState.h"
#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/ui/Progress2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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
#include <QWindow>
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

namespace
{

// A window that keeps its place as the program's windows do: restored when it is first shown
// (its native window already made), saved when it is destroyed at the end of a run.
class KeptWindow : public QDialog
{
  public:
    KeptWindow(QWidget *owner, bool tool) : QDialog(owner)
    {
        setObjectName("CodeRetrieveDlg");
        setWindowTitle("Kept");
        if (tool)
            setWindowFlag(Qt::Tool, true);
        resize(420, 260);
    }
    ~KeptWindow() override { SaveFormState(this); }

  protected:
    void showEvent(QShowEvent *event) override
    {
        if (!m_restored) {
            m_restored = true;
            RestoreFormState(this);
        }
        QDialog::showEvent(event);
    }

  private:
    bool m_restored = false;
};

// Waits until the window manager has framed and placed a window: its frame the same for half a
// second.
// The frame of a window as the window system tells it now.
QRect FrameOnScreen(const QWidget &w)
{
    return w.windowHandle() ? w.windowHandle()->frameGeometry() : w.frameGeometry();
}

void WaitPlaced(QWidget &w)
{
    QRect last;
    for (int look = 0, same = 0; look < 100 && same < 10; ++look) {
        QTest::qWait(50);
        same = FrameOnScreen(w) == last ? same + 1 : 0;
        last = FrameOnScreen(w);
    }
}

void ShowFramed(QWidget &w)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    WaitPlaced(w);
}

} // namespace

// Run after run (a window made again reads the settings file again), each window comes back with
// its frame exactly where the user left it and its size, under a window manager too (run-under-x.sh
// runs this on an X server with a frame around every window); a place kept off every screen
// brings the window back whole on a screen.
TEST_F(FormStateTest, PlacesKeptExactlyRunAfterRun)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool tool : {true, false}) {
        // The main window maximised, as the program shows it, or not.
        SCOPED_TRACE(tool ? "tool window over a main window" : "window over a maximised main window");
        IniFile(ProgramIniFile).eraseSection("CodeRetrieveDlg");
        QWidget owner;
        owner.setGeometry(area.x() + 20, area.y() + 30, 600, 400);
        if (!tool)
            owner.setWindowState(Qt::WindowMaximized);
        ShowFramed(owner);
        QRect left;
        {
            KeptWindow w(&owner, tool);
            ShowFramed(w);
            w.move(area.x() + 137, area.y() + 91); // where the user puts it
            WaitPlaced(w);
            left = FrameOnScreen(w);
            ASSERT_NE(left.topLeft(), QPoint(0, 0));
            w.close();
        }
        for (int run = 1; run <= 2; ++run) {
            KeptWindow w(&owner, tool);
            ShowFramed(w);
            EXPECT_EQ(FrameOnScreen(w), left) << "run " << run;
            w.close();
        }
        IniFile ini(ProgramIniFile);
        ini.writeInteger("CodeRetrieveDlg", "Left", -5000);
        ini.writeInteger("CodeRetrieveDlg", "Top", -4000);
        KeptWindow w(&owner, tool);
        ShowFramed(w);
        EXPECT_TRUE(area.contains(FrameOnScreen(w))) << "off every screen";
        w.close();
    }
}

// A window centred when it is first shown (as the start window is, over the main window
// maximised) stands with its frame's centre at the centre of its screen's free area.
TEST_F(FormStateTest, CentredOnItsScreenWhenFirstShown)
{
    class Centred : public QDialog
    {
      public:
        using QDialog::QDialog;

      protected:
        void showEvent(QShowEvent *event) override
        {
            QDialog::showEvent(event);
            CentreWindow(this);
        }
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(1024, 700); // not yet its maximised size
    owner.setWindowState(Qt::WindowMaximized);
    owner.show();
    for (const QSize size : {QSize(360, 240), QSize(500, 300)}) {
        Centred w(&owner);
        w.setWindowFlag(Qt::Tool, true);
        w.resize(size);
        ShowFramed(w);
        const QPoint d = FrameOnScreen(w).center() - area.center();
        EXPECT_LE(std::abs(d.x()), 1) << size.width();
        EXPECT_LE(std::abs(d.y()), 1) << size.width();
        EXPECT_TRUE(area.contains(FrameOnScreen(w)));
    }
}
