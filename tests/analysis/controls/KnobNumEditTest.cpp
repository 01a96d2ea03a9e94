// The knob, the number box and the reporting label: their rules without a screen, then the
// controls driven by keys and the mouse as a user would (offscreen).

#include "analysis/controls/KnobRules.h"
#include "analysis/controls/NumEditRules.h"
#include "analysis/controls/ui/Knob.h"
#include "analysis/controls/ui/NewLabel.h"
#include "analysis/controls/ui/NumEdit.h"
#include "support/GrabUtil.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

using namespace corvanel;

// The knob's rules are checked without a widget: Set takes the position first and then the limits,
// and the pointer sweeps 300 degrees, from 240 at the minimum down to -60 at the maximum; for
// example, position 180 of 0..359 gives 240 - 180/359 * 300, about 89.6.
TEST(KnobRules, AnglesAndPositions)
{
    KnobState k;
    k.Set(180, 0, 359);
    // Half way points straight up.
    EXPECT_NEAR(k.PointerAngle(), 90, 1);
    k.SetPosition(0);
    EXPECT_EQ(k.PointerAngle(), 240);
    k.SetPosition(359);
    EXPECT_EQ(k.PointerAngle(), -60);
    // Mouse angles around a 40 x 40 knob's centre.
    struct Row {
        int x, y, angle;
    };
    // Screen y grows downward, so a point above the centre is 90 and one to its right is 0; points
    // in the gap below the centre fall outside the sweep and are held at its nearer end.
    const Row rows[] = {{20, 5, 90},  {20, 35, 240}, {35, 20, 0},   {5, 20, 180},  {35, 5, 45},
                        {5, 5, 135},  {5, 35, 225},  {35, 35, -45}, {19, 39, 240}, // 267 clamps to 240
                        {30, 39, -60}};                                            // -62 clamps to -60
    for (const Row &r : rows)
        EXPECT_EQ(KnobMouseAngle(r.x, r.y, 20, 20), r.angle) << r.x << "," << r.y;
    // Positions come back from their own angles within one step.
    for (int p = 0; p <= 359; p += 17) {
        k.SetPosition(p);
        EXPECT_NEAR(k.PositionAt(k.PointerAngle()), p, 1);
    }
    // Equal limits: every angle is the minimum.
    KnobState flat;
    flat.Set(5, 5, 5);
    for (const int a : {240, 90, 0, -60})
        EXPECT_EQ(flat.PositionAt(a), 5);
    // Limits keep the position within them.
    k.Set(500, 0, 359);
    EXPECT_EQ(k.position, 359);
    k.Set(-3, 0, 359);
    EXPECT_EQ(k.position, 0);
}

// Filter returns the character to insert, or a null QChar to drop the key. A typed '.' becomes the
// ',' separator, and a second separator is dropped. A minus is dropped in integer-only and
// positive-only modes, a minus is refused when the text already holds one, and backspace (8)
// always passes.
TEST(NumEditRules, KeysValuesAndLeaving)
{
    NumEditRules r;
    r.decimalSeparator = QLatin1Char(',');
    struct Row {
        bool integerOnly, positiveOnly;
        QString text;
        QChar typed, expected;
    };
    const QChar no;
    const Row rows[] = {
        {false, false, "1", '.', ','}, {false, false, "1,5", '.', no}, {true, false, "1", '.', no},
        {false, false, "", '-', '-'},  {false, false, "-1", '-', no},  {false, true, "", '-', no},
        {false, false, "1", 'a', no},  {false, false, "1", '7', '7'},  {true, true, "12", QChar(8), QChar(8)},
    };
    for (const Row &row : rows) {
        r.integerOnly = row.integerOnly;
        r.positiveOnly = row.positiveOnly;
        EXPECT_EQ(r.Filter(row.typed, row.text), row.expected)
            << row.text.toStdString() << " + " << row.typed.toLatin1();
    }
    // Read accepts either separator, and empty text reads as 0; Normalized and Text write the
    // configured separator, with no decimals for a whole number.
    EXPECT_EQ(r.Read(""), 0);
    EXPECT_EQ(r.Read("2.5"), 2.5);
    EXPECT_EQ(r.Read("2,5"), 2.5);
    EXPECT_EQ(r.Normalized("1.5"), "1,5");
    EXPECT_EQ(r.Text(0.1), "0,1");
    EXPECT_EQ(r.Text(100), "100");
    r.rangeCheck = true;
    r.rangeMinimum = 0;
    r.rangeMaximum = 100;
    struct Leave {
        QString text, after;
        bool beep;
    };
    // On leaving, a value outside the range is replaced by the nearer limit and a beep is asked
    // for; a lone "-" becomes the minimum, also with a beep.
    const Leave leaves[] = {{"150", "100", true}, {"-3", "0", true}, {"50", "50", false}, {"-", "0", true}};
    for (const Leave &l : leaves) {
        bool beep = false;
        EXPECT_EQ(r.OnLeave(l.text, beep), l.after) << l.text.toStdString();
        EXPECT_EQ(beep, l.beep) << l.text.toStdString();
    }
    EXPECT_EQ(r.Value("-"), 0);
}

TEST(KnobWidget, KeysMouseAndSpring)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *knob = new TKnob;
    auto *label = new QLabel;
    auto *other = new QLabel;
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(knob);
    layout->addWidget(label);
    layout->addWidget(other);
    knob->SetMax(359);
    knob->SetPosition(180);
    knob->SetCaption("degrees");
    knob->SetPositionLabel(label);
    int changes = 0;
    knob->OnChange = [&] { ++changes; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The knob keeps itself square whatever room the layout gives it.
    EXPECT_EQ(knob->width(), knob->height());
    EXPECT_EQ(label->text(), "180 degrees");
    knob->setFocus();
    // Home and End go to the limits, PageDown moves 10 down, and Left and Up move one each, so 359
    // - 10 - 1 + 2 gives 350; each of the six keys changed the position, and OnChange ran once per
    // change.
    QTest::keyClick(knob, Qt::Key_Home);
    EXPECT_EQ(knob->Position(), 0);
    EXPECT_EQ(knob->PointerAngle(), 240);
    QTest::keyClick(knob, Qt::Key_End);
    EXPECT_EQ(knob->Position(), 359);
    QTest::keyClick(knob, Qt::Key_PageDown);
    EXPECT_EQ(knob->Position(), 349);
    QTest::keyClick(knob, Qt::Key_Left);
    QTest::keyClick(knob, Qt::Key_Up);
    QTest::keyClick(knob, Qt::Key_Up);
    EXPECT_EQ(knob->Position(), 350);
    EXPECT_EQ(changes, 6);
    testutil::grabIfAsked(form, QStringLiteral("knob"));

    // A drag from the top of the dial to its right-hand side: the position follows the mouse.
    const int c = knob->width() / 2;
    // Pressing at the top points the dial at 90 degrees, half way; ending at the right-hand side
    // points it at 0, which is 240/300 of the sweep, about 287.
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(c, 4));
    EXPECT_NEAR(knob->Position(), 180, 1);
    QTest::mouseMove(knob, QPoint(knob->width() - 4, c));
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(knob->width() - 4, c));
    KnobState ref;
    ref.Set(0, 0, 359);
    EXPECT_EQ(knob->Position(), ref.PositionAt(0));
    EXPECT_EQ(label->text(), QString::number(knob->Position()) + " degrees");

    // Spring loaded: back to 0 on release and when the focus leaves.
    knob->SetSpringLoaded(true);
    EXPECT_EQ(knob->Position(), 0);
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(c, 4));
    EXPECT_GT(knob->Position(), 0);
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(c, 4));
    EXPECT_EQ(knob->Position(), 0);
    QTest::keyClick(knob, Qt::Key_PageUp);
    EXPECT_EQ(knob->Position(), 10);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(knob->Position(), 0);
}

TEST(NumEditWidget, TypingAndLeaving)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new TNumEdit;
    auto *other = new TNumEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    // Rules() is changed in place, and the box applies the new rules to the next key.
    edit->Rules().decimalSeparator = QLatin1Char('.');
    edit->Rules().integerOnly = true;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    edit->setFocus();
    // Integer-only drops the '.', so "1.5" leaves "15"; of "-x-" only the first minus is kept.
    QTest::keyClicks(edit, "1.5");
    EXPECT_EQ(edit->text(), "15");
    QTest::keyClicks(edit, "-x-");
    EXPECT_EQ(edit->text(), "15-");
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->clear();
    edit->Rules().integerOnly = false;
    edit->Rules().rangeCheck = true;
    edit->Rules().rangeMaximum = 100;
    QTest::keyClicks(edit, "150");
    // Moving the focus away makes the box check its range: 150 is held at the maximum of 100, with
    // one beep.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "100");
    EXPECT_EQ(edit->Beeps(), 1);
    EXPECT_EQ(edit->Value(), 100);
    edit->SetValue(2.25);
    EXPECT_EQ(edit->text(), "2.25");
}

// OnChange runs on every SetCaption, even when the caption is set to the text it already holds.
TEST(NewLabelWidget, ReportsCaptionChanges)
{
    TNewLabel label;
    QStringList seen;
    label.OnChange = [&] { seen << label.Caption(); };
    label.SetCaption("Minimum value:");
    label.SetCaption("Minimum value:");
    label.SetCaption("0.5");
    EXPECT_EQ(seen, (QStringList{"Minimum value:", "Minimum value:", "0.5"}));
}
