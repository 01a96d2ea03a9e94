#pragma once
// The output services of the main window: save a result table to a file, print it, save a
// chart, save a picture and print a picture. The file pickers and the print dialog go
// through OutputDialogs (tests install a scripted one); the print title box and the
// questions go through Prompts. Write failures raise AppError to the calling window.

#include "workspace/output/GridWriter.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QImage;
class QPainter;
class QPrinter;
class QWidget;

namespace corvanel
{

class ResultTable;
struct ChartData;

// One entry of a save dialog's filter list: its description, its masks, and the extension
// the service gives a file saved under it.
struct FileFilter {
    QString description;
    QStringList masks;
    QString extension;
};

// "ASCII file (*.txt)" ... "Excel (*.xlsx)": the five table formats, in TableFormat order.
QList<FileFilter> TableFilters();
// "Corvanel Chart (*.LXX)", bitmap, SVG and PDF (in the slots of the two metafile formats),
// PNG, JPEG.
QList<FileFilter> ChartFilters();
// "Portable Network Graphic (*.png)", "Windows Bitmap (*.bmp)", "JPEG (*.jpg)" (".jpeg" too).
QList<FileFilter> PictureFilters();
// The filters in the form of a Qt file dialog ("Description (*.a *.b);;...").
QStringList QtNameFilters(const QList<FileFilter> &filters);

// The extension of a file name with its dot ("" when the name has none).
QString FileExtension(const QString &fileName);
// The file name with its extension replaced by (or, without one, completed with) extension.
QString ChangeFileExtension(const QString &fileName, const QString &extension);

// What a file is saved as (kind: the 1-based index of the filters, 0 for nothing) and under which
// name. The name typed is the name written: a typed extension that one of the filters' masks
// names (any letter case) chooses the kind; a name without extension, or with another one, gets
// the chosen filter's extension added in lower case and is saved as the filter's kind.
struct SaveTarget {
    int kind = 0;
    QString fileName;
};
SaveTarget ChooseSaveTarget(const QList<FileFilter> &filters, const QString &chosenName, int filterIndex);

// Where and how a table is saved (ChooseSaveTarget over TableFilters(), ".htm" and ".html" both
// HTML), the name made absolute. Format None: nothing to write.
struct TableTarget {
    TableFormat format = TableFormat::None;
    QString fileName;
};
TableTarget ChooseTableTarget(const QString &chosenName, int filterIndex);

// What a chart is saved as: ChooseSaveTarget over ChartFilters() (".jpeg" too).
using ChartTarget = SaveTarget;
ChartTarget ChooseChartTarget(const QString &chosenName, int filterIndex);
// The name ChooseChartTarget gives.
QString ChartFileName(const QString &chosenName, int filterIndex);
// The picture's file name: ChooseSaveTarget over PictureFilters().
QString PictureFileName(const QString &chosenName, int filterIndex);

// The rectangle a picture of the given width/height ratio is printed into on a page of
// pageWidth x pageHeight printer units: 4 % of the height above and below, 1.5 % of the width
// on the left, the width following the ratio; a picture too wide for the page is narrowed to
// the page (with 1.5 % on the right too) and its height follows the ratio.
QRect PrintGraphicRect(int pageWidth, int pageHeight, double ratio);
// Landscape for a picture wider than high, else portrait; then the picture stretched into
// PrintGraphicRect. False when the printer cannot start.
bool PrintPicture(QPrinter &printer, const QImage &picture);
// The rectangle a chart of the given width/height ratio takes in a print preview: margins of
// 5 % of the page on each side, the chart as large as the ratio lets it be inside them, centred.
QRect PreviewChartRect(int pageWidth, int pageHeight, double ratio);
// The picture drawn into PreviewChartRect of the sheet on the printer's first page.
void PaintPreviewPage(QPrinter &printer, const QImage &picture);

// A picture as SVG of the given size: draw paints it on the SVG device.
QByteArray RenderSvg(QSize size, const std::function<void(QPainter &)> &draw,
                     const QString &title = QString());
// Puts a picture on the clipboard as a bitmap and, when svg is not empty, as SVG as well.
void CopyPictureToClipboard(const QImage &picture, const QByteArray &svg = QByteArray());

// A file picker answer: '' when cancelled; the filter chosen, from 1.
struct SaveChoice {
    QString fileName;
    int filterIndex = 1;
};

class OutputDialogs
{
  public:
    virtual ~OutputDialogs() = default;
    // initialFilter (from 1): the filter the dialog starts with.
    virtual SaveChoice saveFile(const QString &caption, const QString &folder,
                                const QList<FileFilter> &filters, bool overwritePrompt,
                                int initialFilter) = 0;
    // The print dialog on the printer; false when cancelled.
    virtual bool printDialog(QPrinter &printer) = 0;
    // A print preview whose pages paint draws; true when printed. Without a preview window the
    // print dialog stands for it and the pages go straight to the printer.
    virtual bool printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
    {
        if (!printDialog(printer))
            return false;
        paint(printer);
        return true;
    }
};

// Qt's file dialog and print dialog while the windowed Prompts service is installed. Under
// any other Prompts service (tests, no screen yet) the file name is asked through it, the
// filter is the one whose mask matches the name's extension (else the first), and the print
// dialog counts as cancelled, so that nothing waits for a window nobody sees.
class WidgetOutputDialogs : public OutputDialogs
{
  public:
    SaveChoice saveFile(const QString &caption, const QString &folder, const QList<FileFilter> &filters,
                        bool overwritePrompt, int initialFilter) override;
    bool printDialog(QPrinter &printer) override;
    bool printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint) override;
};

// The filter (from 1) whose masks match the extension (with its dot) without regard to case; 0
// when none does.
int FilterIndexOfExtension(const QList<FileFilter> &filters, const QString &extension);
// The filter (from 1) whose masks match the file name's extension without regard to case;
// 1 when none does.
int FilterIndexOfName(const QList<FileFilter> &filters, const QString &fileName);

class OutputServices
{
  public:
    OutputServices(QPrinter &printer, std::unique_ptr<OutputDialogs> dialogs);

    // Installs other dialogs (tests); returns the old ones.
    std::unique_ptr<OutputDialogs> setDialogs(std::unique_ptr<OutputDialogs> dialogs);
    void setPrinter(QPrinter &printer) { m_printer = &printer; }

    // Nothing unless enabled; else the table save dialog titled title, and the table written.
    void SaveTableToDisk(bool enabled, const QString &title, const ResultTable &grid);
    // The "Print title" box (PrintTitle), the print dialog, then the table printed.
    void PrintTheGrid(const QString &title, const ResultTable &grid);
    // The chart dialog, then the chart file (from data) or a picture of the chart widget.
    void SaveChartToDisk(QWidget *chart, const ChartData &data);
    void SavePicture(const QImage &picture);
    void PrintGraphic(const QImage &picture);
    // A chart's picture in the print preview (margins of 5 % on each side), printed from there.
    void PrintPreviewGraphic(const QImage &picture);

    // The initial folder of the dialogs: "Output folder" of [OPTIONS] in the program settings.
    QString outputFolder() const;
    // The picture dialog's next initial folder ('' until a picture was saved).
    const QString &pictureFolder() const { return m_pictureFolder.folder; }

  private:
    bool mayWrite(const QString &chosen, const QString &target) const;

    // What a save dialog of one kind (table, chart, picture) starts with: the folder and the type
    // of the last file saved through it, for the rest of the run.
    struct LastSave {
        QString folder; // '' until a file was saved: the output folder
        int filter = 1;
    };
    SaveChoice askSave(LastSave &last, const QString &caption, const QList<FileFilter> &filters);

    QPrinter *m_printer;
    std::unique_ptr<OutputDialogs> m_dialogs;
    LastSave m_tableSave, m_chartSave, m_pictureFolder;
};

// The services of the running program, on the program's printer.
OutputServices &ProgramOutput();

// The printer the program prints on; "Printer Setup..." sets it up.
QPrinter &ProgramPrinter();

} // namespace corvanel
