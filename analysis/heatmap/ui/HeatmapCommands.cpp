/*
 * Turns the code frequency window's current table into the heat map's input and opens the heat map
 * on it. OpenHeatMap picks the display matching the count mode and switches the frequency window
 * to it. It then copies the counts and shown values through HeatMapDataFrom and starts the shared
 * colour scale from the largest shown value. Finally it runs the dialog modally after setTable,
 * clustering, legend and grid sizing, in that order. InstallHeatmapCommands creates the hit list
 * once and registers OpenHeatMap as the frequency window's heat-map hand-over.
 */
#include "analysis/heatmap/ui/HeatmapCommands.h"

#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "analysis/heatmap/ui/HeatMapDlg.h"
#include "analysis/heatmap/ui/HitDlg.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>

#include <algorithm>
#include <memory>

namespace corvanel
{

namespace
{

// The display the heat map shows for each count, and its caption.
struct HeatDisplay {
    DisplayMode display;
    const char *caption;
};

// Occurrence maps to category percent, and frequency and word count map to column percent;
// WordPercent, and any value the switch does not name, falls through to a plain count with the "%
// of text" caption.
HeatDisplay heatDisplayFor(CountMode count)
{
    switch (count) {
    case CountMode::Occurrence:
        return {DisplayMode::CategoryPercent,
                QT_TRANSLATE_NOOP("corvanel::THeatMapDlg", "Heatmap: % of cases")};
    case CountMode::Frequency:
        return {DisplayMode::ColumnPercent,
                QT_TRANSLATE_NOOP("corvanel::THeatMapDlg", "Heatmap: % of codes")};
    case CountMode::WordCount:
        return {DisplayMode::ColumnPercent,
                QT_TRANSLATE_NOOP("corvanel::THeatMapDlg", "Heatmap: % of coded words")};
    case CountMode::WordPercent:
        break;
    }
    return {DisplayMode::Count, QT_TRANSLATE_NOOP("corvanel::THeatMapDlg", "Heatmap: % of text")};
}

// A shown cell as the heat grid holds it: the text without its first "%".
double shownValue(const QString &text, double fallback)
{
    // Only the first "%" is removed, so "12.5 %" becomes 12.5; text that still fails to parse,
    // such as an empty cell, yields the fallback, which is the shown table's numeric value.
    QString t = text;
    const int at = int(t.indexOf(QLatin1Char('%')));
    if (at >= 0)
        t.remove(at, 1);
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

} // namespace

HeatMapData HeatMapDataFrom(const TCodeFreqDlg &from)
{
    const FrequencyTable &t = from.table();
    // A negative index, meaning no selection, is read as display 0.
    const DisplayMode display = DisplayMode(std::max(0, from.DisplayList->currentIndex()));
    const FrequencyDisplay shown = DisplayFrequency(t, display, Precision);
    HeatMapData data;
    data.rows = int(t.codes.size());
    data.cols = int(t.groups.size());
    data.codeNames = t.codes;
    for (const FrequencyGroup &g : t.groups)
        data.groupLabels.append(g.header);
    // Both arrays are row-major, with cell (r, c) at r * cols + c; with 3 groups, row 1 column 2
    // sits at index 5.
    data.counts.assign(std::size_t(data.rows) * std::size_t(data.cols), 0.0);
    data.shown.assign(data.counts.size(), 0.0);
    for (int r = 0; r < data.rows; ++r) {
        for (int c = 0; c < data.cols; ++c)
            data.counts[std::size_t(r) * std::size_t(data.cols) + std::size_t(c)] =
                t.cells[std::size_t(r)][std::size_t(c)];
        // The shown table puts its columns in the shown order.
        for (std::size_t k = 0; k < t.shownOrder.size(); ++k) {
            // The shown table is indexed by shown position k, while data.shown is indexed by table
            // column c = shownOrder[k]; out-of-range columns are skipped and keep 0.
            const int c = t.shownOrder[k];
            if (c < 0 || c >= data.cols)
                continue;
            const double value = shown.values[std::size_t(r)][k];
            data.shown[std::size_t(r) * std::size_t(data.cols) + std::size_t(c)] =
                shownValue(shown.texts[std::size_t(r)].value(int(k)), value);
        }
    }
    data.plainColumnOrder = t.shownOrder;
    // Only the text before the first tab of each codebook item is kept; a code's rank is its index
    // there, or -1 when it is absent.
    QStringList codebook = from.CodesList->itemTexts();
    for (QString &c : codebook)
        c = c.section(QLatin1Char('\t'), 0, 0);
    for (const QString &code : t.codes)
        data.codebookRank.push_back(int(codebook.indexOf(code)));
    return data;
}

void OpenHeatMap(TCodeFreqDlg &from)
{
    // The guard lets the check below notice if the frequency window was deleted while its display
    // was switched.
    QPointer<TCodeFreqDlg> freq(&from);
    const HeatDisplay wanted = heatDisplayFor(CountMode(std::max(0, from.CountList->currentIndex())));
    if (from.DisplayList->currentIndex() != int(wanted.display))
        from.DisplayList->setCurrentIndex(int(wanted.display)); // shows or tabulates again
    // With fewer than two codes or two groups there is nothing to cluster, so no window opens.
    if (!freq || !from.hasTable() || from.table().codes.size() < 2 || from.table().groups.size() < 2)
        return;
    const HeatMapData data = HeatMapDataFrom(from);
    double largest = 0;
    for (const double v : data.shown)
        largest = std::max(largest, v);
    // The adjusted limits are written back to the globals, because the window's scale() reads them
    // from there.
    HeatScale scale{ScaleMinimum, ScaleMaximum};
    StartHeatScale(scale, largest);
    ScaleMinimum = scale.minimum;
    ScaleMaximum = scale.maximum;

    // The dialog is parented to the frequency window and deleted right after exec returns, under a
    // wait cursor.
    auto dlg = std::make_unique<THeatMapDlg>(&from);
    dlg->setCaption(wanted.caption);
    from.StatusBar->hide();
    from.Gauge1->setValue(0);
    // setTable must come first, since RunClusterClick clusters the table handed over, and the
    // legend and grid sizing use its result.
    dlg->setTable(data, &from);
    dlg->RunClusterClick();
    dlg->UpdateLegend();
    dlg->ResizeGrid();
    dlg->exec();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dlg.reset();
    QApplication::restoreOverrideCursor();
}

void InstallHeatmapCommands(TMain &main)
{
    // The hit list is made only once and reused by every later heat map.
    if (!HitDlg)
        HitDlg = new THitDlg(&main);
    SetFreqHandOver(FreqHandOver::HeatMap, [](TCodeFreqDlg &from) { OpenHeatMap(from); });
}

} // namespace corvanel
