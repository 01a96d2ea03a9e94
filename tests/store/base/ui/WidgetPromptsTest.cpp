// The text box the program asks through (a print title, a name): its whole value and its whole
// caption show when the box opens, in English and French, and what is typed comes back.

#include "store/base/ui/WidgetPrompts.h"
#include "support/ScreenFit.h"
#include "support/WholeTexts.h"
#include "support/WidgetDriving.h"

#include <QDialog>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// The width a line edit gives its text.
int TextRoom(QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 4; // 2 pixels either side of the text
}

} // namespace

TEST(WidgetPrompts, TheTextBoxShowsItsWholeValue)
{
    struct Case {
        const char *caption, *label, *value;
    } cases[] = {
        {"Print title", "Title:", "Code frequencies by case: interviews of the second wave"},
        {"Titre de l'impression",
         "Titre :", "Fréquences des codes par cas : entretiens de la deuxième vague"},
        {"Print title", "Title:", "Short"},
        {"Titre de l'impression", "Titre :", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        bool checked = false;
        testutil::onNextDialog([&](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>();
            if (!edit) {
                ADD_FAILURE() << "no text box";
                dialog->reject();
                return;
            }
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.value));
            EXPECT_GE(TextRoom(edit), edit->fontMetrics().horizontalAdvance(edit->text()));
            const QStringList cut = testutil::cutTexts(dialog) + testutil::screenFitFaults(dialog);
            EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
            checked = true;
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, QStringLiteral(" (2)"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        WidgetPrompts prompts;
        QString value = QString::fromUtf8(c.value);
        EXPECT_TRUE(prompts.inputText(QString::fromUtf8(c.caption), QString::fromUtf8(c.label), value));
        EXPECT_TRUE(checked);
        EXPECT_EQ(value, QString::fromUtf8(c.value) + QStringLiteral(" (2)"));
    }
}
