// The five output services with scripted dialogs: which file is written in which format,
// what Cancel does, and the print rectangle of a picture.

#include "workspace/output/ui/OutputServices.h"
#include "../../../platform/images/ImageTestUtil.h"
#include "platform/charts/ChartFile.h"
#include "store/base/Globals.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/OutputTestUtil.h"

#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace corvanel;
using namespace outputtest;

namespace
{

// Each test runs in a fresh temporary folder, with a settings file whose output folder is dir/out,
// a printer writing PDF to print.pdf, and scripted dialogs that take their answers from the
// members below and record their calls in them.
class OutputServicesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // ProgramIniFile and PrintTitle are program-wide globals; they are saved here and restored
        // in TearDown so later tests see the old values.
        savedIni = ProgramIniFile;
        savedTitle = PrintTitle;
        ProgramIniFile = dir.filePath("settings.ini");
        // The services read "Output folder" from this file, which is why the first save dialog of
        // each kind opens at dir/out.
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile,
                                         "[OPTIONS]\r\nOutput folder=" + dir.path().toUtf8() + "/out\r\n"));
        // Printing writes print.pdf into dir, so tests can read what was printed and check that a
        // cancel leaves no file.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("print.pdf"));
        // The dialogs keep pointers into these fixture members; because services is declared after
        // them it is destroyed first, so the pointers never outlive what they point at.
        auto d = std::make_unique<ScriptedOutputDialogs>();
        d->saves = &saves;
        d->prints = &prints;
        d->asked = &asked;
        d->printDialogs = &printDialogs;
        services = std::make_unique<OutputServices>(printer, std::move(d));
        fillAwkward(table);
    }
    void TearDown() override
    {
        ProgramIniFile = savedIni;
        PrintTitle = savedTitle;
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString savedIni, savedTitle;
    QPrinter printer{QPrinter::HighResolution};
    // Answers to save dialogs, taken from the front one per dialog, each a full file name and the
    // 1-based filter chosen; an empty queue acts as Cancel.
    std::deque<SaveChoice> saves;
    std::deque<bool> prints;
    std::vector<ScriptedOutputDialogs::Asked> asked;
    int printDialogs = 0;
    std::unique_ptr<OutputServices> services;
    ResultTable table;
    // Scripts the program's prompt boxes: file, text and yes/no answers are queued here, and each
    // question asked is recorded.
    testutil::PromptsScript prompts;
};

} // namespace

TEST(OutputFilters, MasksAreMendedAndExcelIsXlsx)
{
    const QList<FileFilter> tables = TableFilters();
    ASSERT_EQ(tables.size(), 5);
    // These indices count from 0, so the HTML entry at 3 is filter 4 in the dialogs' 1-based
    // numbering.
    EXPECT_EQ(tables[3].masks, (QStringList{"*.HTM", "*.HTML"}));
    EXPECT_EQ(tables[4].extension, ".XLSX");
    EXPECT_EQ(QtNameFilters(tables)[3], "HTML file (*.HTM *.HTML)");
    const QList<FileFilter> pictures = PictureFilters();
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures[2].description, "JPEG (*.jpg)");
    EXPECT_EQ(pictures[2].masks, (QStringList{"*.jpg", "*.jpeg"}));
    QStringList chartExtensions;
    for (const FileFilter &f : ChartFilters())
        chartExtensions.append(f.extension);
    // Chart types in dialog order, so filter 1 is the .LXX chart file and filter 6 is JPEG.
    EXPECT_EQ(chartExtensions, (QStringList{".LXX", ".BMP", ".SVG", ".PDF", ".PNG", ".JPG"}));
}

TEST(OutputFilters, TypedExtensionBeatsTheFilterAndTheNameTypedIsKept)
{
    // Table filters count 1 Text, 2 Tab, 3 CSV, 4 HTML, 5 Excel. A known extension in any letter
    // case wins over the filter and is kept as typed. An unknown one such as .xls, or a dot inside
    // a folder name, gets the filter's extension appended. Filter 0 with an unknown extension
    // gives no format and no name.
    struct Case {
        QString chosen;
        int filter;
        TableFormat format;
        QString written;
    } cases[] = {
        {"/d/report", 3, TableFormat::Csv, "/d/report.csv"},
        {"/d/report.tab", 4, TableFormat::Tab, "/d/report.tab"},
        {"/d/report.Txt", 5, TableFormat::Text, "/d/report.Txt"},
        {"/d/report.htm", 1, TableFormat::Html, "/d/report.htm"},
        {"/d/report.HTML", 1, TableFormat::Html, "/d/report.HTML"},
        {"/d/report.xls", 5, TableFormat::Excel, "/d/report.xls.xlsx"},
        {"/d/report.xls", 2, TableFormat::Tab, "/d/report.xls.tab"},
        {"/d/report.xlsx", 1, TableFormat::Excel, "/d/report.xlsx"},
        {"/d/v1.2/report", 2, TableFormat::Tab, "/d/v1.2/report.tab"},
        {"/d/report.lpj", 0, TableFormat::None, ""},
    };
    for (const Case &c : cases) {
        const TableTarget t = ChooseTableTarget(c.chosen, c.filter);
        EXPECT_EQ(t.format, c.format) << c.chosen.toStdString();
        EXPECT_EQ(t.fileName, c.written) << c.chosen.toStdString();
    }
    // Charts and pictures follow the same rule: chart filter 5 is PNG so the unknown .dat gets
    // .png, while picture names keep a typed .png or .Jpeg and the unknown .svg gets filter 1's
    // .png.
    EXPECT_EQ(ChartFileName("/d/c", 5), "/d/c.png");
    EXPECT_EQ(ChartFileName("/d/c.dat", 5), "/d/c.dat.png");
    EXPECT_EQ(PictureFileName("/d/p.png", 3), "/d/p.png");
    EXPECT_EQ(PictureFileName("/d/p.Jpeg", 1), "/d/p.Jpeg");
    EXPECT_EQ(PictureFileName("/d/p.svg", 1), "/d/p.svg.png");
    EXPECT_EQ(PictureFileName("/d/p", 2), "/d/p.bmp");
}

TEST(OutputFilters, PrintRectangleFollowsThePageAndTheRatio)
{
    // Portrait page 700 x 1000: 4 % above and below (92 % of the height), 1.5 % on the left
    // (10.5 rounds to the even 10), the width following the ratio.
    QRect r = PrintGraphicRect(700, 1000, 0.5);
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 40);
    EXPECT_EQ(r.height(), 920);
    EXPECT_EQ(r.width(), 460);
    // A landscape picture on a landscape page that fits.
    r = PrintGraphicRect(1000, 700, 1.25);
    // Top is 4 % of 700 = 28 and height is 92 % of it = 644; left is 1.5 % of 1000 = 15 and width
    // is 644 × 1.25 = 805.
    EXPECT_EQ(r.left(), 15);
    EXPECT_EQ(r.top(), 28);
    EXPECT_EQ(r.height(), 644);
    EXPECT_EQ(r.width(), 805);
    // A very wide picture is narrowed to the page; its height follows (242.5 rounds to 242).
    r = PrintGraphicRect(1000, 700, 4.0);
    EXPECT_EQ(r.left(), 15);
    // The width is cut to 985 − 15 = 970, the same 15 margin on both sides, and 970 / 4 gives the
    // height; the top stays at 28 instead of centring the shorter picture.
    EXPECT_EQ(r.right() + 1, 985);
    EXPECT_EQ(r.top(), 28);
    EXPECT_EQ(r.height(), 242);
}

// A chart in the print preview keeps its shape inside margins of 5 % on each side.
TEST(PreviewChartRect, KeepsTheRatioInsideFivePercentMargins)
{
    // A 1000 × 800 page leaves a 900 × 720 box at (50, 40). Ratio 2 gives 900 × 450 at top 40 +
    // (720 − 450) / 2 = 175, ratio 0.5 gives 360 × 720 at left 50 + (900 − 360) / 2 = 320, and 900
    // / 720 is exactly 1.25.
    struct Case {
        int width, height;
        double ratio;
        QRect expected;
    } cases[] = {
        {1000, 800, 2.0, QRect(50, 175, 900, 450)}, // wide: as wide as the margins allow
        {1000, 800, 0.5, QRect(320, 40, 360, 720)}, // tall: as high as the margins allow
        {1000, 800, 1.25, QRect(50, 40, 900, 720)}, // the page's own shape fills it
        {1000, 800, 0.0, QRect()},                  // no picture, nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(PreviewChartRect(c.width, c.height, c.ratio), c.expected) << c.ratio;
}

TEST_F(OutputServicesTest, PreviewedChartPrintsOnItsPageWhenAccepted)
{
    QImage chart(400, 200, QImage::Format_RGB32);
    chart.fill(Qt::red);
    prints.push_back(true);
    services->PrintPreviewGraphic(chart);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The page as poppler draws it: the red chart 90 % of the page wide, half as high, centred.
    run("pdftoppm", {"-r", "30", "-png", "-singlefile", path("print.pdf"), path("page")});
    const QImage page(path("page.png"));
    ASSERT_FALSE(page.isNull());
    QRect red;
    // Collects the bounding rectangle of every pixel that is strongly red with little green or
    // blue.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GT(page.width(), page.height());
    // Tolerances are in pixels of the 30 dpi render: the chart starts 5 % in, spans 90 % of the
    // width, keeps its 2 : 1 shape and is centred vertically, as PreviewChartRect gives for a wide
    // picture.
    EXPECT_NEAR(red.left(), page.width() * 0.05, 2);
    EXPECT_NEAR(red.width(), page.width() * 0.9, 3);
    EXPECT_NEAR(red.height(), red.width() / 2.0, 3);
    EXPECT_NEAR(red.center().y(), page.height() / 2.0, 2);
}

TEST_F(OutputServicesTest, DisabledSaveAsksNothing)
{
    // With saving switched off no dialog is opened at all.
    services->SaveTableToDisk(false, "Save table", table);
    EXPECT_TRUE(asked.empty());
}

TEST_F(OutputServicesTest, SaveTableWritesTheChosenFormatUnderItsExtension)
{
    // Each case saves once with its own scripted answer. CSV, tab and text output start with a
    // UTF-8 byte order mark, and CSV and tab follow it with the header row, keeping fillAwkward's
    // markup text as is. The Excel file is a zip starting with PK, and HTML starts with its
    // doctype.
    struct Case {
        QString chosen;
        int filter;
        QString written;
        QByteArray starts;
    } cases[] = {{"report", 3, "report.csv",
                  "\xEF\xBB\xBF"
                  "Code,Text <b>&amp;,Value,Share\r\n"},
                 {"other.tab", 4, "other.tab",
                  "\xEF\xBB\xBF"
                  "Code\tText <b>&amp;\tValue\tShare\r\n"},
                 {"book.xls", 5, "book.xls.xlsx", "PK"},
                 {"page.html", 1, "page.html", "<!DOCTYPE html>"},
                 {"plain", 1, "plain.txt",
                  "\xEF\xBB\xBF"
                  "Code"}};
    for (const Case &c : cases) {
        saves.push_back({path(c.chosen), c.filter});
        services->SaveTableToDisk(true, "Save frequency table", table);
        EXPECT_TRUE(testutil::readBytes(path(c.written)).startsWith(c.starts)) << c.written.toStdString();
        // This fails only when the extension was appended and a file under the bare typed name
        // appeared as well.
        EXPECT_FALSE(QFileInfo::exists(path(c.chosen)) && c.chosen != c.written);
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].caption, "Save frequency table");
    EXPECT_EQ(asked[0].folder, dir.path() + "/out"); // "Output folder" of the program settings
    EXPECT_TRUE(asked[0].overwritePrompt);
    // A project extension belongs to no table format: nothing is written.
    saves.push_back({path("project.lpj"), 0});
    services->SaveTableToDisk(true, "Save", table);
    EXPECT_FALSE(QFileInfo::exists(path("project.lpj")));
}

TEST_F(OutputServicesTest, AChangedNameThatExistsIsAskedAbout)
{
    // report.csv exists before the save while the name typed is report, so the dialog's own
    // overwrite check never saw it.
    ASSERT_TRUE(testutil::writeBytes(path("report.csv"), "keep"));
    saves.push_back({path("report"), 3});
    // Answer 0 declines the services' separate question about the changed name, and the old
    // contents stay.
    prompts->yesNoAnswers = {0};
    services->SaveTableToDisk(true, "Save", table);
    EXPECT_EQ(testutil::readBytes(path("report.csv")), "keep");
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_TRUE(prompts->questions[0].contains("report.csv"));

    saves.push_back({path("report"), 3});
    prompts->yesNoAnswers = {1};
    services->SaveTableToDisk(true, "Save", table);
    EXPECT_TRUE(testutil::readBytes(path("report.csv"))
                    .startsWith("\xEF\xBB\xBF"
                                "Code,"));
}

TEST_F(OutputServicesTest, CancelledDialogsWriteAndPrintNothing)
{
    // No answers are queued, so every dialog below is cancelled.
    services->SaveTableToDisk(true, "Save", table);
    services->SavePicture(QImage(4, 4, QImage::Format_RGB32));
    QLabel chart("chart");
    services->SaveChartToDisk(&chart, ChartData{});
    services->PrintGraphic(QImage(4, 4, QImage::Format_RGB32));
    services->PrintPreviewGraphic(QImage(4, 4, QImage::Format_RGB32));
    // Table, picture and chart each open one save dialog; PrintGraphic and the preview each open
    // one print dialog.
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(printDialogs, 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.ini"});
}

TEST_F(OutputServicesTest, PrintTitleBoxCancelPrintsNothingAndOkPrintsTheEditedTitle)
{
    // No text answer is queued, so the title box is cancelled: no print dialog opens, PrintTitle
    // holds the suggested title, and no PDF appears.
    services->PrintTheGrid("Code frequency", table);
    EXPECT_EQ(prompts->questions, QStringList{"Print title"});
    EXPECT_EQ(printDialogs, 0);
    EXPECT_EQ(PrintTitle, "Code frequency");
    EXPECT_FALSE(QFileInfo::exists(path("print.pdf")));

    // The edited title from the box is stored in PrintTitle and is what the PDF shows.
    prompts->textAnswers = {"Edited title"};
    prints = {true};
    services->PrintTheGrid("Code frequency", table);
    EXPECT_EQ(PrintTitle, "Edited title");
    ASSERT_TRUE(QFileInfo::exists(path("print.pdf")));
    // The text checks need pdftotext and are left out without it; the file check above runs
    // regardless.
    if (haveProgram("pdftotext")) {
        const QString text = QString::fromUtf8(run("pdftotext", {path("print.pdf"), "-"}));
        EXPECT_TRUE(text.contains("Edited title"));
        EXPECT_TRUE(text.contains("say \"hi\""));
        EXPECT_FALSE(text.contains("K1"));
    }
}

TEST_F(OutputServicesTest, SavePictureWritesPngBmpAndProgressiveJpegAndRemembersTheFolder)
{
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(qRgb(30, 60, 90));
    QDir(dir.path()).mkdir("pics");
    saves = {{path("pics/p.png"), 3}, {path("pics/q.jpg"), 1}, {path("pics/r"), 2}};
    services->SavePicture(picture);
    services->SavePicture(picture);
    services->SavePicture(picture);
    // The typed extension chooses the kind; a name without one takes the filter's.
    EXPECT_EQ(imagetest::jpegFrameMarker(testutil::readBytes(path("pics/q.jpg"))), 0xC2);
    const imagetest::PngHeader png = imagetest::readPngHeader(testutil::readBytes(path("pics/p.png")));
    EXPECT_TRUE(png.valid && png.colourType == 2 && png.width == 7 && png.height == 5);
    EXPECT_TRUE(testutil::readBytes(path("pics/r.bmp")).startsWith("BM"));
    EXPECT_EQ(QDir(path("pics")).entryList(QDir::Files), (QStringList{"p.png", "q.jpg", "r.bmp"}));
    ASSERT_EQ(asked.size(), 3u);
    // The first dialog opens in the output folder, and the next ones open where the last picture
    // went.
    EXPECT_EQ(asked[0].folder, dir.path() + "/out");
    EXPECT_EQ(asked[1].folder, dir.path() + "/pics");
}

// Each save dialog (table, chart, picture) starts where the last file of its kind went, with
// its type; the first starts in the output folder with the first type.
TEST_F(OutputServicesTest, SaveDialogsRememberTheLastFolderAndType)
{
    QDir(dir.path()).mkpath("tables");
    QDir(dir.path()).mkpath("charts");
    QLabel chart("chart");
    chart.resize(60, 40);
    ChartData data;
    data.title = {"Chart"};
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Answers in call order: three tables, then two charts, then two pictures.
    saves = {{path("tables/a"), 2},    {path("tables/b.csv"), 1}, {path("tables/c"), 3},
             {path("charts/c"), 5},    {path("charts/d"), 5},     {path("charts/p"), 3},
             {path("charts/q.jpg"), 3}};
    for (int i = 0; i < 3; ++i)
        services->SaveTableToDisk(true, "Save", table);
    services->SaveChartToDisk(&chart, data);
    services->SaveChartToDisk(&chart, data);
    services->SavePicture(picture);
    services->SavePicture(picture);
    ASSERT_EQ(asked.size(), 7u);
    const QString out = dir.path() + "/out";
    const std::pair<QString, int> expected[] = {
        {out, 1}, {path("tables"), 2}, {path("tables"), 3}, // a typed ".csv" counts as its type
        {out, 1}, {path("charts"), 5},                      // charts apart from tables
        {out, 1}, {path("charts"), 3}};                     // pictures apart from charts
    // The initial filter is the type of the last file of that kind as written: b.csv chosen under
    // filter 1 makes the third table dialog start at 3, CSV.
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].folder, expected[i].first) << i;
        EXPECT_EQ(asked[i].initialFilter, expected[i].second) << i;
    }
    EXPECT_TRUE(QFile::exists(path("tables/b.csv")));
}

TEST_F(OutputServicesTest, SaveChartWritesEveryFormat)
{
    QLabel chart("Anger 42%");
    chart.resize(200, 100);
    ChartData data;
    data.title = {"Code frequency"};
    data.series = {ChartSeries{"Anger", QColor(Qt::red), {{"Female", 42}}}};
    // The bare name c under chart filters 1 to 5 gives c.lxx, c.bmp, c.svg, c.pdf and c.png; the
    // sixth keeps the typed c.jpeg.
    saves = {{path("c"), 1}, {path("c"), 2}, {path("c"), 3},
             {path("c"), 4}, {path("c"), 5}, {path("c.jpeg"), 6}};
    for (int i = 0; i < 6; ++i)
        services->SaveChartToDisk(&chart, data);
    EXPECT_EQ(LoadChartFile(path("c.lxx")), data);
    EXPECT_TRUE(testutil::readBytes(path("c.bmp")).startsWith("BM"));
    EXPECT_TRUE(testutil::readBytes(path("c.svg")).contains("<svg"));
    EXPECT_TRUE(testutil::readBytes(path("c.pdf")).startsWith("%PDF"));
    const imagetest::PngHeader png = imagetest::readPngHeader(testutil::readBytes(path("c.png")));
    EXPECT_TRUE(png.valid && png.width == 200 && png.height == 100 && png.colourType == 2);
    // Charts are written as baseline JPEG (frame marker 0xC0), unlike the progressive pictures
    // from SavePicture.
    EXPECT_EQ(imagetest::jpegFrameMarker(testutil::readBytes(path("c.jpeg"))), 0xC0);
}

// The name typed decides what a chart is saved as, whatever file type the dialog remembered: every
// file holds what its extension says (read by its first bytes); a name the kinds do not know gets
// the chosen type's extension.
TEST_F(OutputServicesTest, SaveChartWritesTheKindTheTypedExtensionNames)
{
    QLabel chart("Anger 42%");
    chart.resize(120, 80);
    ChartData data;
    data.title = {"Code frequency"};
    data.series = {ChartSeries{"Anger", QColor(Qt::red), {{"Female", 42}}}};
    const auto isPng = [](const QByteArray &b) { return b.startsWith("\x89PNG\r\n\x1a\n"); };
    const auto isJpeg = [](const QByteArray &b) { return b.startsWith("\xff\xd8\xff"); };
    // A file starting with "{" is a chart data file, so it is kept from passing as SVG even if it
    // holds "<svg".
    const auto isSvg = [](const QByteArray &b) { return b.contains("<svg") && !b.startsWith("{"); };
    const auto isPdf = [](const QByteArray &b) { return b.startsWith("%PDF"); };
    const auto isBmp = [](const QByteArray &b) { return b.startsWith("BM"); };
    const auto isChart = [](const QByteArray &b) { return b.trimmed().startsWith("{"); };
    struct Case {
        const char *typed;
        int filter; // the type the dialog shows
        const char *written;
        std::function<bool(const QByteArray &)> holds;
    } cases[] = {
        {"chart1.png", 1, "chart1.png", isPng}, {"map2d.png", 3, "map2d.png", isPng},
        {"bars.SVG", 5, "bars.SVG", isSvg},     {"bars.jpeg", 1, "bars.jpeg", isJpeg},
        {"bars.Jpg", 2, "bars.Jpg", isJpeg},    {"page.pdf", 6, "page.pdf", isPdf},
        {"old.bmp", 4, "old.bmp", isBmp},       {"data.lxx", 5, "data.lxx", isChart},
        {"v1.2", 5, "v1.2.png", isPng},         {"notes.txt", 3, "notes.txt.svg", isSvg},
    };
    // v1.2 has no known extension and gets filter 5's .png; notes.txt under filter 3 gets .svg
    // appended.
    for (const Case &c : cases) {
        saves = {{path(c.typed), c.filter}};
        services->SaveChartToDisk(&chart, data);
        const QByteArray bytes = testutil::readBytes(path(c.written));
        EXPECT_FALSE(bytes.isEmpty()) << c.typed;
        EXPECT_TRUE(c.holds(bytes)) << c.typed << ": " << bytes.left(16).toStdString();
    }
    EXPECT_EQ(LoadChartFile(path("data.lxx")), data);
    // chart1.png was chosen under filter 1, the chart file type, yet no chart-file extension is
    // appended.
    EXPECT_FALSE(QFile::exists(path("chart1.png.lxx")));
}

TEST_F(OutputServicesTest, PrintGraphicTurnsThePageForAWidePicture)
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    prints = {true};
    services->PrintGraphic(wide);
    // Orientation is chosen on each call from the picture's shape: 400 × 100 turns the page to
    // landscape and 100 × 400 turns it back to portrait.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(testutil::readBytes(path("print.pdf")).startsWith("%PDF"));

    QImage tall(100, 400, QImage::Format_RGB32);
    tall.fill(Qt::darkGreen);
    prints = {true};
    services->PrintGraphic(tall);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(OutputDialogsWithoutWindows, AskThroughPromptsAndTakeTheFilterFromTheExtension)
{
    testutil::PromptsScript prompts;
    QTemporaryDir dir;
    // Three file answers: a name with .csv, a bare name, and an empty answer.
    prompts->fileAnswers = {dir.filePath("table.csv"), dir.filePath("table"), ""};
    WidgetOutputDialogs dialogs;
    const SaveChoice csv = dialogs.saveFile("Save", dir.path(), TableFilters(), true, 1);
    EXPECT_EQ(csv.fileName, dir.filePath("table.csv"));
    // The extension typed picks the filter, 3 for CSV, over the initial 1.
    EXPECT_EQ(csv.filterIndex, 3);
    // A bare name keeps the initial filter.
    EXPECT_EQ(dialogs.saveFile("Save", dir.path(), TableFilters(), true, 1).filterIndex, 1);
    EXPECT_TRUE(dialogs.saveFile("Save", dir.path(), TableFilters(), true, 1).fileName.isEmpty());
    // Matching is by extension without regard to case: .jpeg finds chart filter 6 and .Html finds
    // table filter 4.
    EXPECT_EQ(FilterIndexOfName(ChartFilters(), "/d/c.jpeg"), 6);
    EXPECT_EQ(FilterIndexOfName(TableFilters(), "/d/page.Html"), 4);
    QPrinter printer;
    EXPECT_FALSE(dialogs.printDialog(printer)); // no print dialog without windows
    EXPECT_EQ(prompts->questions, (QStringList{"Save", "Save", "Save"}));
}

TEST(MainOutputServices, TheMainWindowsServicesWriteThroughTheOutputServices)
{
    testutil::PromptsScript prompts;
    QTemporaryDir dir;
    const QString savedIni = ProgramIniFile;
    ProgramIniFile = dir.filePath("CORVANEL.INI");
    ASSERT_TRUE(
        testutil::writeBytes(ProgramIniFile, "[OPTIONS]\r\nOutput folder=" + dir.path().toUtf8() + "\r\n"));
    {
        TMain main;
        ResultTable table;
        fillAwkward(table);
        // One file answer per save call below, in order; each name carries the extension that
        // picks its format.
        prompts->fileAnswers = {dir.filePath("t.csv"), dir.filePath("p.bmp"), dir.filePath("c.lxx")};
        main.SaveTableToDisk(true, "Save table", table);
        main.SavePicture(QImage(3, 3, QImage::Format_RGB32));
        QLabel chart("chart");
        ChartData data;
        data.title = {"Chart"};
        main.SaveChartToDisk(&chart, data);
        prompts->textAnswers = {"Title"};
        main.PrintTheGrid("Title", table); // no print dialog without windows: nothing printed
        // The CSV, read back with Python's csv module as utf-8-sig, matches awkwardShown().
        EXPECT_EQ(readWithPythonCsv(dir.filePath("t.csv"), "utf-8-sig", ","), awkwardShown());
        EXPECT_TRUE(testutil::readBytes(dir.filePath("p.bmp")).startsWith("BM"));
        EXPECT_EQ(LoadChartFile(dir.filePath("c.lxx")), data);
        EXPECT_EQ(PrintTitle, "Title");
    }
    ProgramIniFile = savedIni;
}
