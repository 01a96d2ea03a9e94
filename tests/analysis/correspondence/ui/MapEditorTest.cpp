// The series editor of the correspondence maps, driven by mouse and keys on a small table: a
// series' colour, title and visibility change and a deleted series leaves the map, checked on
// the map's picture.

#include "analysis/correspondence/ui/MapView.h"
#include "analysis/correspondence/ui/PcoDlg.h"
#include "analysis/freqchart/ui/ChartEditor.h"
#include "analysis/frequency/CodeFrequency.h"
#include "support/GrabUtil.h"
#include "support/WidgetDriving.h"
#include "workspace/program/UiLanguage.h"

#include "WindowLanguages.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace corvanel;

namespace
{

const QColor Red(Qt::red);
const QColor GroupBlue(0, 0, 200);

using testutil::onNextModal;

int countPixels(const QImage &image, const QColor &colour)
{
    const QRgb wanted = colour.rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
    return n;
}

// How many points of the 3D map show the colour at their centre.
int centresOf(const MapView &map, const QColor &colour)
{
    const QImage image = map.picture();
    int n = 0;
    for (const MapChartPoint &p : map.input.points) {
        const QPoint at = ProjectMap3D(map.input, map.size(), p.x, p.y, p.z).toPoint();
        n += image.rect().contains(at) && QColor(image.pixel(at)) == colour ? 1 : 0;
    }
    return n;
}

void clickRow(QTableWidget *list, int row)
{
    const QRect cell = list->visualItemRect(list->item(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(list->currentRow(), row);
}

// Space on the current row flips its check box (some styles take Select instead).
void toggleCheck(QTableWidget *list, int row)
{
    clickRow(list, row);
    const Qt::CheckState before = list->item(row, 0)->checkState();
    QTest::keyClick(list->viewport(), Qt::Key_Space);
    if (list->item(row, 0)->checkState() == before)
        QTest::keyClick(list->viewport(), Qt::Key_Select);
    ASSERT_NE(list->item(row, 0)->checkState(), before);
}

// "Colour..." on the row, then the colour typed into the colour dialog's HTML box.
void recolour(TChartEditor *editor, int row, const QColor &colour)
{
    clickRow(editor->SeriesList, row);
    bool answered = false;
    onNextModal<QColorDialog>([&](QColorDialog *d) {
        for (QLineEdit *edit : d->findChildren<QLineEdit *>()) {
            if (!edit->text().startsWith(QLatin1Char('#')))
                continue;
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, colour.name());
            answered = true;
            break;
        }
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        if (d->isVisible()) { // no HTML box: answer through the dialog itself
            d->setCurrentColor(colour);
            d->accept();
        }
    });
    QTest::mouseClick(editor->ColorBtn, Qt::LeftButton);
    EXPECT_TRUE(answered);
    EXPECT_EQ(editor->SeriesList->item(row, 1)->background().color(), colour);
}

void rename(QTableWidget *list, int row, const QString &title)
{
    clickRow(list, row);
    QTest::keyClick(list->viewport(), Qt::Key_F2);
    auto *edit = list->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, title);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view takes the text after the key
    ASSERT_EQ(list->item(row, 0)->text(), title);
}

// Opens the editor with the button and runs the edit; the editor is closed with OK unless the
// edit closed it.
void edit(QPushButton *button, const std::function<void(TChartEditor *)> &action)
{
    bool ran = false;
    onNextModal<TChartEditor>([&](TChartEditor *editor) {
        ran = true;
        action(editor);
        if (editor->isVisible())
            QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(ran);
}

QStringList rowTitles(const TChartEditor *editor)
{
    QStringList titles;
    for (int r = 0; r < editor->SeriesList->rowCount(); ++r)
        titles.append(editor->SeriesList->item(r, 0)->text());
    return titles;
}

class MapEditor : public ::testing::Test
{
  protected:
    std::unique_ptr<TPcoDLG> dlg;

    void SetUp() override
    {
        // Five codes by four groups: three axes, so both maps.
        const double cells[5][4] = {{10, 2, 3, 1}, {2, 9, 1, 4}, {3, 1, 8, 2}, {1, 4, 2, 7}, {5, 5, 1, 1}};
        CodeByGroupTable = std::make_unique<TDoubleRowMatrix>(5, 4);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                CodeByGroupTable->Put(r + 1, c + 1, cells[r][c]);
        TableCodeNames = {"Anger", "Joy", "Fear", "Trust", "Doubt"};
        TableGroupValues = {"North", "South", "East", "West"};
        dlg = std::make_unique<TPcoDLG>();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        ASSERT_EQ(dlg->axisCount(), 3);
    }
    void TearDown() override
    {
        dlg.reset();
        CodeByGroupTable.reset();
        TableCodeNames.clear();
        TableGroupValues.clear();
    }
};

} // namespace

TEST_F(MapEditor, TwoDMapTakesColourTitleVisibilityAndDeletion)
{
    MapView *map = dlg->Chart1;
    const QImage before = map->picture();
    const int codePixels = countPixels(before, Red);
    ASSERT_GT(codePixels, 0);
    ASSERT_GT(countPixels(before, GroupBlue), 0);
    const QColor green(0, 0xC0, 0);
    ASSERT_EQ(countPixels(before, green), 0);

    // The codes turn green, the groups are hidden, the map gets a title.
    edit(dlg->EditChartBtn, [&](TChartEditor *editor) {
        EXPECT_EQ(rowTitles(editor), QStringList({"Categories", "Groups"}));
        EXPECT_EQ(editor->SeriesList->item(0, 1)->background().color(), Red);
        EXPECT_EQ(editor->SeriesList->item(1, 1)->background().color(), GroupBlue);
        recolour(editor, 0, green);
        toggleCheck(editor->SeriesList, 1);
        editor->ChartTitle->setFocus();
        QTest::keyClicks(editor->ChartTitle, "Codes and regions");
        testutil::grabIfAsked(*editor, QStringLiteral("correspondence-edit-chart"));
    });
    const QImage after = map->picture();
    EXPECT_EQ(countPixels(after, Red), 0);
    EXPECT_EQ(countPixels(after, GroupBlue), 0);
    // Same points, same size: the pixels that were red are green now (the title takes the top).
    EXPECT_GT(countPixels(after, green), codePixels / 2);
    EXPECT_EQ(int(map->input.points.size()), 5);
    EXPECT_EQ(map->input.style.title, QStringLiteral("Codes and regions"));
    EXPECT_TRUE(map->input.style.showTitle);
    testutil::grabIfAsked(*dlg, QStringLiteral("correspondence-map-edited"));

    // The check boxes of the page still work over the edit: groups stay hidden.
    QTest::mouseClick(dlg->Codes2D, Qt::LeftButton);
    EXPECT_TRUE(map->input.points.empty());
    QTest::mouseClick(dlg->Codes2D, Qt::LeftButton);

    // The groups come back, the codes are deleted: only the groups remain, on this map and in the
    // editor from then on.
    edit(dlg->EditChartBtn, [&](TChartEditor *editor) {
        EXPECT_EQ(editor->ChartTitle->text(), QStringLiteral("Codes and regions"));
        EXPECT_EQ(editor->SeriesList->item(0, 1)->background().color(), green);
        EXPECT_EQ(editor->SeriesList->item(1, 0)->checkState(), Qt::Unchecked);
        toggleCheck(editor->SeriesList, 1);
        clickRow(editor->SeriesList, 0);
        QTest::mouseClick(editor->DeleteBtn, Qt::LeftButton);
        EXPECT_EQ(rowTitles(editor), QStringList({"Groups"}));
    });
    const QImage last = map->picture();
    EXPECT_EQ(countPixels(last, green), 0);
    EXPECT_GT(countPixels(last, GroupBlue), 0);
    EXPECT_EQ(int(map->input.points.size()), 4);
    edit(dlg->EditChartBtn,
         [&](TChartEditor *editor) { EXPECT_EQ(rowTitles(editor), QStringList({"Groups"})); });

    // The 3D map has a look of its own: untouched.
    EXPECT_GT(centresOf(*dlg->Chart2, Red), 0);
}

TEST_F(MapEditor, ThreeDMapTakesColourTitleVisibilityAndDeletion)
{
    QTabBar *tabs = dlg->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(dlg->PageControl1->indexOf(dlg->Page3D)).center());
    ASSERT_EQ(dlg->PageControl1->currentWidget(), dlg->Page3D);
    MapView *map = dlg->Chart2;
    const QColor purple(0xC0, 0, 0xC0);
    ASSERT_GE(centresOf(*map, Red), 3);
    ASSERT_GE(centresOf(*map, GroupBlue), 2);
    ASSERT_EQ(centresOf(*map, purple), 0);

    // The groups turn purple and are renamed; the codes are hidden but keep their place.
    const auto points = map->input.points.size();
    edit(dlg->EditChartBtn2, [&](TChartEditor *editor) {
        recolour(editor, 1, purple);
        rename(editor->SeriesList, 1, QStringLiteral("Regions"));
        toggleCheck(editor->SeriesList, 0);
    });
    EXPECT_EQ(centresOf(*map, Red), 0);
    EXPECT_EQ(centresOf(*map, GroupBlue), 0);
    EXPECT_GE(centresOf(*map, purple), 2);
    EXPECT_EQ(map->input.points.size(), points);
    EXPECT_EQ(dlg->seriesLook(map, TPcoDLG::GroupSeries).title, QStringLiteral("Regions"));
    testutil::grabIfAsked(*dlg, QStringLiteral("correspondence-3d-edited"));

    // Deleting the groups takes them off the map; the codes shown again are red.
    edit(dlg->EditChartBtn2, [&](TChartEditor *editor) {
        EXPECT_EQ(rowTitles(editor), QStringList({"Categories", "Regions"}));
        toggleCheck(editor->SeriesList, 0);
        clickRow(editor->SeriesList, 1);
        QTest::mouseClick(editor->DeleteBtn, Qt::LeftButton);
    });
    EXPECT_EQ(centresOf(*map, purple), 0);
    EXPECT_GE(centresOf(*map, Red), 3);
    EXPECT_EQ(map->input.points.size(), 5u);
    EXPECT_TRUE(dlg->seriesLook(map, TPcoDLG::GroupSeries).deleted);

    // Cancel leaves the map as it was.
    edit(dlg->EditChartBtn2, [&](TChartEditor *editor) {
        EXPECT_EQ(rowTitles(editor), QStringList({"Categories"}));
        clickRow(editor->SeriesList, 0);
        QTest::mouseClick(editor->DeleteBtn, Qt::LeftButton);
        QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
    });
    EXPECT_GE(centresOf(*map, Red), 3);
    // The 2D map keeps its own series.
    EXPECT_GT(countPixels(dlg->Chart1->picture(), GroupBlue), 0);
}

// The series editor of each map follows a switch to French at run time and shows every text
// whole at a size that fits 1024 x 768, in both languages.
TEST_F(MapEditor, EditorsWholeInBothLanguages)
{
    UiLanguage::setTranslationFolder(QStringLiteral(":/i18n"));
    // The series' titles are the user's texts in the editor, which edits them as they were when
    // it opened.
    const QStringList data = TableCodeNames + TableGroupValues + QStringList{"Categories", "Groups"};
    struct Row {
        const char *name;
        QWidget *page;
        QPushButton *button;
    } rows[] = {{"map-editor-2d", dlg->Page2D, dlg->EditChartBtn},
                {"map-editor-3d", dlg->Page3D, dlg->EditChartBtn2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        dlg->PageControl1->setCurrentWidget(row.page);
        edit(row.button, [&](TChartEditor *editor) {
            analysistest::expectWholeInBothLanguages(editor, row.name, {data, {}, {}});
            EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit chart"));
        });
    }
    UiLanguage::activate(UiLanguage::English);
}
