/*
 * Ties result windows to files, the clipboard and the printer. The filter lists give each save
 * dialog its choices, and a filter's position is the kind number. ChooseSaveTarget derives that
 * number from a typed extension or the chosen filter, and the save methods switch on it.
 * OutputServices asks through an OutputDialogs object, remembers the last folder and filter of
 * each save kind in LastSave fields, and writes files through an atomic replace. Pure functions
 * compute where a picture goes on a printed or previewed page from the page size and aspect ratio.
 */
#include "workspace/output/ui/OutputServices.h"

#include "platform/charts/ChartFile.h"
#include "platform/images/ImageError.h"
#include "platform/images/JpegWriter.h"
#include "platform/images/PngWriter.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AtomicFile.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/WidgetPrompts.h"
#include "workspace/output/ResultTable.h"
#include "workspace/output/ui/GridPrinter.h"
#include "workspace/program/ProgramOptions.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvanel
{

namespace
{

FileFilter filter(const QString &description, const QString &masks, const QString &extension)
{
    // The masks come as one semicolon-separated string and are split, so "*.JPG;*.JPEG" gives two
    // masks.
    return FileFilter{description, masks.split(QLatin1Char(';')), extension};
}

// The same atomic replace as the table writer, but failures are raised as ImageError for charts
// and pictures.
void writeAtomically(const QString &fileName, const QByteArray &bytes)
{
    if (!ReplaceFileAtomically(fileName, bytes))
        throw ImageError(
            QCoreApplication::translate("OutputServices", "Cannot write the file %1.").arg(fileName));
}

void saveBmp(const QString &fileName, const QImage &picture)
{
    // Encodes into memory first, so an encoding failure leaves the existing file untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        throw ImageError(
            QCoreApplication::translate("OutputServices", "Cannot write the file %1.").arg(fileName));
    writeAtomically(fileName, bytes);
}

// The chart as the screen shows it, on a white background.
QImage chartPicture(QWidget *chart)
{
    // At least 1×1, because a widget of zero size would give an image with no pixels.
    QImage image(chart->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Without DrawWindowBackground the widget's own background is not painted, so the white fill
    // shows wherever the chart draws nothing.
    chart->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void saveChartSvg(const QString &fileName, QWidget *chart, const QString &title)
{
    writeAtomically(fileName, RenderSvg(
                                  chart->size(),
                                  [chart](QPainter &painter) {
                                      chart->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                                  },
                                  title));
}

void saveChartPdf(const QString &fileName, QWidget *chart, const QString &title)
{
    // The PDF is built in a buffer and reaches the file only after the writer has finished.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        // At 72 dpi one device unit is one point, so a page sized in points to the widget lets the
        // chart render at its screen size without scaling.
        pdf.setResolution(72);
        const QSize size = chart->size().expandedTo(QSize(1, 1));
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(size), QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
        QPainter painter(&pdf);
        // The scope closes here so the painter and the writer complete the PDF before its bytes
        // are written.
        chart->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    writeAtomically(fileName, bytes);
}

} // namespace

// The view box equals the size, so drawing coordinates are the widget's pixels. The painter ends
// when the inner scope closes, before the bytes are returned, which completes the SVG document.
QByteArray RenderSvg(QSize size, const std::function<void(QPainter &)> &draw, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    if (!title.isEmpty())
        svg.setTitle(title);
    {
        QPainter painter(&svg);
        draw(painter);
    }
    return bytes;
}

// With no SVG only the bitmap is offered. Otherwise one QMimeData carries both forms, so the
// receiving program can take the vector form, and the clipboard takes ownership of that object.
void CopyPictureToClipboard(const QImage &picture, const QByteArray &svg)
{
    if (svg.isEmpty()) {
        QApplication::clipboard()->setImage(picture);
        return;
    }
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    mime->setImageData(picture);
    QApplication::clipboard()->setMimeData(mime);
}

// The order matches TableFormat 1 to 5, which ChooseTableTarget relies on when it converts the
// kind. The third value is the extension appended, in lower case, to a name typed without one.
QList<FileFilter> TableFilters()
{
    return {filter(QCoreApplication::translate("OutputServices", "ASCII file (*.txt)"),
                   QStringLiteral("*.TXT"), QStringLiteral(".TXT")),
            filter(QCoreApplication::translate("OutputServices", "Tab delimited (*.tab)"),
                   QStringLiteral("*.TAB"), QStringLiteral(".TAB")),
            filter(QCoreApplication::translate("OutputServices", "Comma delimited (*.csv)"),
                   QStringLiteral("*.CSV"), QStringLiteral(".CSV")),
            filter(QCoreApplication::translate("OutputServices", "HTML file (*.htm;*.html)"),
                   QStringLiteral("*.HTM;*.HTML"), QStringLiteral(".HTM")),
            filter(QCoreApplication::translate("OutputServices", "Excel (*.xlsx)"), QStringLiteral("*.XLSX"),
                   QStringLiteral(".XLSX"))};
}

// The order matches kinds 1 to 6 in SaveChartToDisk.
QList<FileFilter> ChartFilters()
{
    return {filter(QCoreApplication::translate("OutputServices", "Corvanel Chart (*.LXX)"),
                   QStringLiteral("*.LXX"), QStringLiteral(".LXX")),
            filter(QCoreApplication::translate("OutputServices", "Windows Bitmap (*.BMP)"),
                   QStringLiteral("*.BMP"), QStringLiteral(".BMP")),
            filter(QCoreApplication::translate("OutputServices", "Scalable Vector Graphics (*.SVG)"),
                   QStringLiteral("*.SVG"), QStringLiteral(".SVG")),
            filter(QCoreApplication::translate("OutputServices", "PDF document (*.PDF)"),
                   QStringLiteral("*.PDF"), QStringLiteral(".PDF")),
            filter(QCoreApplication::translate("OutputServices", "PNG file (*.PNG)"), QStringLiteral("*.PNG"),
                   QStringLiteral(".PNG")),
            filter(QCoreApplication::translate("OutputServices", "JPeg file (*.JPG)"),
                   QStringLiteral("*.JPG;*.JPEG"), QStringLiteral(".JPG"))};
}

// The order matches kinds 1 to 3 in SavePicture.
QList<FileFilter> PictureFilters()
{
    return {filter(QCoreApplication::translate("OutputServices", "Portable Network Graphic (*.png)"),
                   QStringLiteral("*.png"), QStringLiteral(".PNG")),
            filter(QCoreApplication::translate("OutputServices", "Windows Bitmap (*.bmp)"),
                   QStringLiteral("*.bmp"), QStringLiteral(".BMP")),
            filter(QCoreApplication::translate("OutputServices", "JPEG (*.jpg)"),
                   QStringLiteral("*.jpg;*.jpeg"), QStringLiteral(".JPG"))};
}

QStringList QtNameFilters(const QList<FileFilter> &filters)
{
    // Qt reads the masks from the parentheses at the end of the description, separated by
    // blanks; the file dialog matches them without regard to case.
    QStringList result;
    for (const FileFilter &f : filters) {
        QString name = f.description;
        // Everything from the last opening parenthesis on is replaced by a list rebuilt from the
        // masks: "HTML file (*.htm;*.html)" with masks *.HTM and *.HTML gives "HTML file (*.HTM
        // *.HTML)".
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            name = name.left(open).trimmed();
        result.append(name + QStringLiteral(" (") + f.masks.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

QString FileExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only '/' counts as a folder separator, so a dot in a folder name is no extension: "a.b/c"
    // gives "" and "r.tab.csv" gives ".csv". The dot is part of the result.
    return dot > slash ? fileName.mid(dot) : QString();
}

QString ChangeFileExtension(const QString &fileName, const QString &extension)
{
    const QString old = FileExtension(fileName);
    // Replaces the extension, or appends one when there is none: "r.txt" with ".csv" gives
    // "r.csv", and "r" gives "r.csv".
    return fileName.left(fileName.size() - old.size()) + extension;
}

SaveTarget ChooseSaveTarget(const QList<FileFilter> &filters, const QString &chosenName, int filterIndex)
{
    SaveTarget t;
    // A typed extension that matches any filter wins over the selected filter, and the name is
    // kept as typed; otherwise the selected filter's extension is appended in lower case. With
    // TableFilters, "out.csv" and filter 1 give kind 3 and "out.csv"; "out" and filter 4 give
    // "out.htm"; "out.dat" and filter 1 give "out.dat.txt". With neither, the target stays
    // default-constructed.
    const int typed = FilterIndexOfExtension(filters, FileExtension(chosenName));
    if (typed > 0) {
        t.kind = typed;
        t.fileName = chosenName;
    } else if (filterIndex >= 1 && filterIndex <= filters.size()) {
        t.kind = filterIndex;
        t.fileName = chosenName + filters[filterIndex - 1].extension.toLower();
    }
    return t;
}

TableTarget ChooseTableTarget(const QString &chosenName, int filterIndex)
{
    const SaveTarget chosen = ChooseSaveTarget(TableFilters(), chosenName, filterIndex);
    TableTarget t;
    if (chosen.kind == 0)
        return t;
    // Valid because TableFilters lists the formats in TableFormat order.
    t.format = TableFormat(chosen.kind);
    // Made absolute so that mayWrite and the writer see the same path whatever the current folder
    // is.
    t.fileName = QFileInfo(chosen.fileName).absoluteFilePath();
    return t;
}

ChartTarget ChooseChartTarget(const QString &chosenName, int filterIndex)
{
    return ChooseSaveTarget(ChartFilters(), chosenName, filterIndex);
}

QString ChartFileName(const QString &chosenName, int filterIndex)
{
    return ChooseChartTarget(chosenName, filterIndex).fileName;
}

QString PictureFileName(const QString &chosenName, int filterIndex)
{
    const SaveTarget t = ChooseSaveTarget(PictureFilters(), chosenName, filterIndex);
    // Without a kind, the chosen name is returned unchanged instead of empty.
    return t.kind == 0 ? chosenName : t.fileName;
}

// The picture fills the height between top and bottom margins of 4 % of the page height, starting
// at a left margin of 1.5 % of the width. When that is too wide, it fills the width and the height
// follows. Example: a 1000 × 800 page with ratio 2 gives top 32, bottom 768, left 15 and right
// 1487. That exceeds 985, so right becomes 985 and bottom 32 + 485 = 517.
QRect PrintGraphicRect(int pageWidth, int pageHeight, double ratio)
{
    const auto round = [](double v) { return int(std::nearbyint(v)); }; // halves to even
    int top = round(pageHeight * 0.04);
    int bottom = pageHeight - top;
    const int left = round(pageWidth * 0.015);
    int right = left + round((bottom - top) * ratio);
    // The ratio test keeps the division below from running with zero.
    if (right > pageWidth - left && ratio > 0) {
        // Too wide for the page: as wide as the page allows, as high as the ratio gives.
        right = pageWidth - left;
        bottom = top + round((right - left) / ratio);
    }
    // A QRect built from two points includes both corners, hence the - 1 on the exclusive right
    // and bottom.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool PrintPicture(QPrinter &printer, const QImage &picture)
{
    // A null picture or one without height prints nothing and returns false.
    if (picture.isNull() || picture.height() <= 0)
        return false;
    const double ratio = double(picture.width()) / double(picture.height());
    // The orientation is set before painting begins, so the device size read below already
    // reflects it.
    printer.setPageOrientation(ratio > 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect target = PrintGraphicRect(painter.device()->width(), painter.device()->height(), ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();
}

// Fits the picture inside 5 % margins of the sheet, by width first and by height when too tall,
// then centres it. Example: 1000 × 800 with ratio 2 gives margins of 50 and 40 and room of 900 ×
// 720. The height 450 fits, giving (50, 175, 900, 450).
QRect PreviewChartRect(int pageWidth, int pageHeight, double ratio)
{
    const auto round = [](double v) { return int(std::nearbyint(v)); };
    const int marginX = round(pageWidth * 0.05);
    const int marginY = round(pageHeight * 0.05);
    const int width = pageWidth - 2 * marginX;
    const int height = pageHeight - 2 * marginY;
    // The negated test also rejects a NaN ratio.
    if (width <= 0 || height <= 0 || !(ratio > 0))
        return {};
    int w = width;
    int h = round(width / ratio);
    if (h > height) {
        h = height;
        w = round(height * ratio);
    }
    return QRect(marginX + (width - w) / 2, marginY + (height - h) / 2, w, h);
}

void PaintPreviewPage(QPrinter &printer, const QImage &picture)
{
    if (picture.isNull() || picture.height() <= 0)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const double ratio = double(picture.width()) / double(picture.height());
    // The margins are shares of the sheet; the painter starts at the printable area's corner.
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    // Computed on the whole sheet, then shifted by the offset between the paper and printable
    // corners into the painter's coordinates.
    const QRect target = PreviewChartRect(paper.width(), paper.height(), ratio)
                             .translated(paper.topLeft() - printable.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.end();
}

int FilterIndexOfExtension(const QList<FileFilter> &filters, const QString &extension)
{
    // Each mask without its leading '*' is compared with the extension, dot included, ignoring
    // case; so ".jpeg" matches "*.JPG;*.JPEG", filter 6 of ChartFilters. Returns the 1-based
    // filter position, or 0 for an empty or unknown extension.
    if (!extension.isEmpty())
        for (int i = 0; i < filters.size(); ++i)
            for (const QString &mask : filters[i].masks)
                if (mask.mid(1).compare(extension, Qt::CaseInsensitive) == 0)
                    return i + 1;
    return 0;
}

int FilterIndexOfName(const QList<FileFilter> &filters, const QString &fileName)
{
    // Never below 1, so an unknown extension selects the first filter.
    return std::max(1, FilterIndexOfExtension(filters, FileExtension(fileName)));
}

namespace
{
bool windowedPrompts()
{
    // Real dialogs are used only when the installed prompts are widget prompts; any other Prompts
    // implementation answers instead.
    return dynamic_cast<WidgetPrompts *>(&Prompts::instance()) != nullptr;
}
} // namespace

SaveChoice WidgetOutputDialogs::saveFile(const QString &caption, const QString &folder,
                                         const QList<FileFilter> &filters, bool overwritePrompt,
                                         int initialFilter)
{
    const QStringList names = QtNameFilters(filters);
    // Without widget prompts, the name comes from Prompts with the filters joined by ";;", and the
    // filter is derived from the typed extension. overwritePrompt and initialFilter play no part
    // on this path.
    if (!windowedPrompts()) {
        SaveChoice choice;
        choice.fileName = Prompts::instance().saveFileName(caption, folder, names.join(QStringLiteral(";;")));
        choice.filterIndex = FilterIndexOfName(filters, choice.fileName);
        return choice;
    }
    QFileDialog dialog(QApplication::activeWindow(), caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(names);
    // initialFilter is 1-based; an out-of-range value leaves the dialog's own default.
    if (initialFilter >= 1 && initialFilter <= names.size())
        dialog.selectNameFilter(names.at(initialFilter - 1));
    if (!overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    SaveChoice choice;
    // Cancelling gives an empty file name, which callers treat as no save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return choice;
    choice.fileName = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for an unknown filter text, which makes the index 0.
    choice.filterIndex = int(names.indexOf(dialog.selectedNameFilter())) + 1;
    return choice;
}

bool WidgetOutputDialogs::printDialog(QPrinter &printer)
{
    // Without widget prompts, nothing is printed.
    if (!windowedPrompts())
        return false;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetOutputDialogs::printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    if (!windowedPrompts())
        return false;
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    // paint runs each time the preview asks for pages. Capturing paint by reference holds because
    // exec blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *target) { paint(*target); });
    return dialog.exec() == QDialog::Accepted;
}

// The printer is kept by pointer and not owned, so it must outlive this object; null dialogs
// select the widget dialogs.
OutputServices::OutputServices(QPrinter &printer, std::unique_ptr<OutputDialogs> dialogs)
    : m_printer(&printer), m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<WidgetOutputDialogs>())
{
}

std::unique_ptr<OutputDialogs> OutputServices::setDialogs(std::unique_ptr<OutputDialogs> dialogs)
{
    // The previous dialogs are handed back so a caller can restore them later.
    std::unique_ptr<OutputDialogs> old = std::move(m_dialogs);
    m_dialogs = dialogs ? std::move(dialogs) : std::make_unique<WidgetOutputDialogs>();
    return old;
}

QString OutputServices::outputFolder() const
{
    // The default data folder under the program folder is used when no program settings file is
    // named or it has no "Output folder" entry under OPTIONS.
    const QString fallback = DefaultDataFolder(ProgramFolder);
    if (ProgramIniFile.isEmpty())
        return fallback;
    return ProgramSettingsIni().readString(QStringLiteral("OPTIONS"), QStringLiteral("Output folder"),
                                           fallback);
}

SaveChoice OutputServices::askSave(LastSave &last, const QString &caption, const QList<FileFilter> &filters)
{
    // The last folder of this save kind wins over the configured output folder.
    const QString folder = last.folder.isEmpty() ? outputFolder() : last.folder;
    const SaveChoice choice = m_dialogs->saveFile(caption, folder, filters, true, last.filter);
    // LastSave changes only when a name was chosen, and the filter is kept only when it is in
    // range.
    if (!choice.fileName.isEmpty()) {
        last.folder = QFileInfo(choice.fileName).absolutePath();
        if (choice.filterIndex >= 1 && choice.filterIndex <= filters.size())
            last.filter = choice.filterIndex;
    }
    return choice;
}

bool OutputServices::mayWrite(const QString &chosen, const QString &target) const
{
    // The dialog asked about the name the user chose; a changed name that exists is asked about here.
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(target).absoluteFilePath() ||
        !QFileInfo::exists(target))
        return true;
    return ConfirmYesNo(
        QCoreApplication::translate("OutputServices", "%1 already exists.\nDo you want to replace it?")
            .arg(QDir::toNativeSeparators(target)));
}

void OutputServices::SaveTableToDisk(bool enabled, const QString &title, const ResultTable &grid)
{
    if (!enabled)
        return;
    const SaveChoice choice = askSave(m_tableSave, title, TableFilters());
    if (choice.fileName.isEmpty())
        return;
    const TableTarget target = ChooseTableTarget(choice.fileName, choice.filterIndex);
    // None means that neither a typed extension nor the filter gave a format.
    if (target.format == TableFormat::None || !mayWrite(choice.fileName, target.fileName))
        return;
    // A GridWriteError from the writer reaches the caller, and then the filter below is not
    // recorded.
    SaveGrid(grid, target.fileName, target.format);
    m_tableSave.filter = int(target.format); // the type written, typed extension or filter
}

void OutputServices::PrintTheGrid(const QString &title, const ResultTable &grid)
{
    // PrintTitle takes the window title first, so it keeps that value when the title prompt is
    // cancelled.
    PrintTitle = title;
    QString text = PrintTitle;
    if (!Prompts::instance().inputText(QCoreApplication::translate("OutputServices", "Print title"),
                                       QCoreApplication::translate("OutputServices", "Title:"), text))
        return;
    PrintTitle = text;
    if (!m_dialogs->printDialog(*m_printer))
        return;
    // The returned page count is not used.
    PrintGrid(*m_printer, grid, PrintTitle);
}

void OutputServices::SaveChartToDisk(QWidget *chart, const ChartData &data)
{
    const SaveChoice choice =
        askSave(m_chartSave, QCoreApplication::translate("OutputServices", "Save chart"), ChartFilters());
    if (choice.fileName.isEmpty())
        return;
    const ChartTarget target = ChooseChartTarget(choice.fileName, choice.filterIndex);
    const QString &fileName = target.fileName;
    if (target.kind == 0 || !mayWrite(choice.fileName, fileName))
        return;
    m_chartSave.filter = target.kind; // the kind written, typed extension or filter
    // The title lines are joined with blanks to title the SVG and PDF files.
    const QString title = data.title.join(QLatin1Char(' '));
    // Kind 1 writes the chart file from data and works without a widget; the other kinds render
    // the widget and write nothing when chart is null.
    switch (target.kind) {
    case 1:
        SaveChartFile(fileName, data);
        break;
    case 2:
        if (chart)
            saveBmp(fileName, chartPicture(chart));
        break;
    case 3:
        if (chart)
            saveChartSvg(fileName, chart, title);
        break;
    case 4:
        if (chart)
            saveChartPdf(fileName, chart, title);
        break;
    case 5:
        if (chart)
            SaveBitmapToPng(fileName, chartPicture(chart), NoTransparentColor, 6);
        break;
    case 6:
        if (chart)
            SaveJpeg(fileName, chartPicture(chart), JpegOptions{});
        break;
    default:
        break;
    }
}

void OutputServices::SavePicture(const QImage &picture)
{
    // Pictures use their own LastSave, so they remember folder and filter apart from charts and
    // tables.
    const SaveChoice choice = askSave(
        m_pictureFolder, QCoreApplication::translate("OutputServices", "Save picture"), PictureFilters());
    if (choice.fileName.isEmpty())
        return;
    const SaveTarget target = ChooseSaveTarget(PictureFilters(), choice.fileName, choice.filterIndex);
    const QString &fileName = target.fileName;
    if (target.kind == 0 || !mayWrite(choice.fileName, fileName))
        return;
    m_pictureFolder.filter = target.kind; // the kind written, typed extension or filter
    switch (target.kind) {
    case 1:
        SaveBitmapToPng(fileName, picture, NoTransparentColor);
        break;
    case 2:
        saveBmp(fileName, picture);
        break;
    case 3:
        SaveJpeg(fileName, picture, JpegOptions{90, true});
        break;
    default:
        break;
    }
}

void OutputServices::PrintGraphic(const QImage &picture)
{
    // Lets pending events run before the modal print dialog opens.
    QCoreApplication::processEvents();
    if (!m_dialogs->printDialog(*m_printer))
        return;
    PrintPicture(*m_printer, picture);
}

void OutputServices::PrintPreviewGraphic(const QImage &picture)
{
    QCoreApplication::processEvents();
    if (picture.isNull())
        return;
    // The orientation is set on the shared printer and stays there after the preview.
    m_printer->setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
    // The lambda refers to picture; the reference stays valid because printPreview returns only
    // after the dialog closes.
    m_dialogs->printPreview(*m_printer, [&picture](QPrinter &target) { PaintPreviewPage(target, picture); });
}

QPrinter &ProgramPrinter()
{
    // A function-local static, created on the first call and shared by every later caller.
    static QPrinter printer;
    return printer;
}

OutputServices &ProgramOutput()
{
    // Calls ProgramPrinter in its initializer, so the printer exists before the services that
    // point to it; nullptr selects the widget dialogs.
    static OutputServices services(ProgramPrinter(), nullptr);
    return services;
}

} // namespace corvanel
