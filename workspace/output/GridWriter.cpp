/*
 * Turns the shown columns of a ResultTable into the bytes of a text, delimited or HTML file, or
 * into an .xlsx workbook, and SaveGrid picks the writer from a TableFormat. Each writer reads the
 * rows top to bottom and reads only the columns that visibleColumns returns. Each writer first
 * normalizes line breaks, so CR LF and a lone CR each count as one break. SaveGrid hands the bytes
 * of the first three writers to writeAtomically, which raises GridWriteError when the replacement
 * fails. The workbook path writes through XlsxWriter and turns its failures and over-long texts
 * into the same error.
 */
#include "workspace/output/GridWriter.h"

#include "platform/conversion/XlsxWriter.h"
#include "platform/text/AtomicFile.h"
#include "store/base/Globals.h"
#include "workspace/output/ResultTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace corvanel
{

namespace
{

// Ends every output line of the text and delimited formats; a break inside a quoted delimited
// field stays a bare LF, so only row ends are CR LF.
const QString CrLf = QStringLiteral("\r\n");

// Cell text with every kind of line break as "\n".
QString normalized(const QString &text)
{
    QString t = text;
    // CR LF is replaced before a lone CR, else it would become two breaks: "a\r\nb" gives "a\nb",
    // not "a\n\nb".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// A result cell may hold any character (documents keep Unicode): the text files are UTF-8,
// marked as such so that spreadsheets do not take them for the local code page.
QByteArray withByteOrderMark(const QString &text)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

// The date a cell of a date column shows; invalid when the text is not a date of that format.
// A two-digit year is taken in the hundred years around today.
QDate cellDate(const QString &text, const QString &format)
{
    QDate d = QDate::fromString(text, format);
    // Only two-digit-year formats are shifted; a format with "yyyy" also contains "yy", so it is
    // excluded first. The parsed year is then raised by whole centuries until it is no more than
    // 80 years before the current year.
    if (d.isValid() && !format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy"))) {
        const int now = QDate::currentDate().year();
        while (d.year() < now - 80)
            d = d.addYears(100);
    }
    return d;
}

void writeAtomically(const QString &fileName, const QByteArray &bytes)
{
    if (!ReplaceFileAtomically(fileName, bytes))
        throw GridWriteError(
            QCoreApplication::translate("GridWriter", "Cannot write the file %1.").arg(fileName));
}

} // namespace

// Works in two passes: first each shown column's width from its longest line over all rows, then
// each row emitted as as many lines as its tallest cell. Example: widths 3 and 1, with row cells
// "ab" and "x\ny", give the lines "ab  x" and "    y".
QByteArray GridToText(const ResultTable &grid)
{
    const std::vector<int> shown = grid.visibleColumns();
    std::vector<qsizetype> widths(shown.size(), 0);
    for (int r = 0; r < grid.rows(); ++r)
        for (size_t i = 0; i < shown.size(); ++i)
            for (const QString &line : normalized(grid.cell(r, shown[i])).split(QLatin1Char('\n')))
                widths[i] = qMax(widths[i], line.size());

    QString out;
    for (int r = 0; r < grid.rows(); ++r) {
        std::vector<QStringList> lines;
        qsizetype height = 1;
        for (int c : shown) {
            QString text = normalized(grid.cell(r, c));
            // A tab would break the alignment, so it becomes one blank; the widths from the first
            // pass still hold because the length is unchanged.
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            lines.push_back(text.split(QLatin1Char('\n')));
            height = qMax(height, lines.back().size());
        }
        for (qsizetype l = 0; l < height; ++l) {
            QString line;
            for (size_t i = 0; i < shown.size(); ++i) {
                // A cell with fewer lines than the row's tallest cell gives empty parts, which the
                // padding turns into blanks.
                const QString part = l < lines[i].size() ? lines[i][l] : QString();
                // Only columns before the last are padded and followed by one separating blank.
                if (i + 1 < shown.size())
                    line += part.leftJustified(widths[i]) + QLatin1Char(' ');
                else
                    line += part;
            }
            // Drops the padding of short last parts, and with it any blanks that end the last
            // column's text.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + CrLf;
        }
    }
    return withByteOrderMark(out);
}

// Quotes a field only when it needs it; with a comma delimiter, a"b,c becomes "a""b,c" while plain
// text stays bare. The test runs after normalizing, so a lone CR also counts as a break. A row
// with no shown columns gives just CR LF.
QByteArray GridToDelimited(const ResultTable &grid, QChar delimiter)
{
    const std::vector<int> shown = grid.visibleColumns();
    QString out;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList fields;
        for (int c : shown) {
            QString text = normalized(grid.cell(r, c));
            if (text.contains(delimiter) || text.contains(QLatin1Char('"')) ||
                text.contains(QLatin1Char('\n'))) {
                text.replace(QLatin1String("\""), QLatin1String("\"\""));
                text = QLatin1Char('"') + text + QLatin1Char('"');
            }
            fields.append(text);
        }
        out += fields.join(delimiter) + CrLf;
    }
    return withByteOrderMark(out);
}

// Emits a complete document that declares UTF-8 in a meta tag instead of a byte-order mark. A cell
// becomes a header cell when its grid row is below fixedRows or its grid column index, not its
// place among the shown columns, is below fixedColumns.
QByteArray GridToHtml(const ResultTable &grid)
{
    const std::vector<int> shown = grid.visibleColumns();
    QString out = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                                 "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" "
                                 "cellpadding=\"2\">\r\n");
    for (int r = 0; r < grid.rows(); ++r) {
        out += QStringLiteral("<tr>");
        for (int c : shown) {
            const bool fixed = r < grid.fixedRows() || c < grid.fixedColumns();
            const QLatin1String tag = fixed ? QLatin1String("th") : QLatin1String("td");
            // Escaping runs before the break replacement, so the inserted <br> tags are not
            // escaped themselves.
            QString text = normalized(grid.cell(r, c)).toHtmlEscaped();
            text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
            // An empty cell gets a non-breaking space so the cell is never empty.
            if (text.isEmpty())
                text = QStringLiteral("&nbsp;");
            out += QLatin1Char('<') + tag + QLatin1Char('>') + text + QLatin1String("</") + tag +
                   QLatin1Char('>');
        }
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return out.toUtf8();
}

bool CellAsNumber(const QString &text, double &value, QString &numberFormat)
{
    // Accepts an optional minus, an integer part that is "0" or has no leading zero, an optional
    // fraction after a dot and an optional trailing percent sign; "1e5", ".5", "+1" and "007" do
    // not match.
    static const QRegularExpression number(QStringLiteral("^(-?)(0|[1-9][0-9]*)(?:\\.([0-9]+))?(%?)$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    const QString whole = m.captured(2), decimals = m.captured(3);
    // The count leaves out the sign, the dot and the percent sign, so "123456789012.3456" has 16
    // digits and stays text.
    if (whole.size() + decimals.size() > 15) // beyond a double's exact digits
        return false;
    bool ok = false;
    // Converts the text without its percent sign.
    double v = text.left(text.size() - m.captured(4).size()).toDouble(&ok);
    if (!ok)
        return false;
    // This also refuses "-0.00" and every other all-zero negative, which stay text.
    if (v == 0 && !m.captured(1).isEmpty()) // "-0" would show as "0"
        return false;
    // The format repeats the typed decimals so the cell shows as typed: "12.50%" gives the format
    // "0.00%" and the value 0.125, and "-3.50" gives "0.00" and -3.5.
    numberFormat = QStringLiteral("0");
    if (!decimals.isEmpty())
        numberFormat += QLatin1Char('.') + QString(decimals.size(), QLatin1Char('0'));
    if (!m.captured(4).isEmpty()) {
        numberFormat += QLatin1Char('%');
        v /= 100;
    }
    value = v;
    return true;
}

// Checks the size before creating the workbook, so an oversized table fails before anything is
// written.
void SaveGridAsXlsx(const ResultTable &grid, const QString &fileName)
{
    const std::vector<int> shown = grid.visibleColumns();
    if (grid.rows() > XlsxWriter::MaxRows || qsizetype(shown.size()) > XlsxWriter::MaxColumns)
        throw GridWriteError(
            QCoreApplication::translate("GridWriter", "The table is too large for an Excel workbook."));
    // The date formats are read once per shown column, at the same index i used below.
    std::vector<QString> dateFormats;
    for (int c : shown)
        dateFormats.push_back(grid.dateFormat(c));
    try {
        XlsxWriter book(TempFolder);
        for (int r = 0; r < grid.rows(); ++r) {
            for (size_t i = 0; i < shown.size(); ++i) {
                const int c = shown[i];
                const QString text = normalized(grid.cell(r, c));
                // Empty cells are left out of the sheet.
                if (text.isEmpty())
                    continue;
                const bool fixed = r < grid.fixedRows() || c < grid.fixedColumns();
                double value = 0;
                QString format;
                // Fixed cells are never dates or numbers. A body cell in a date column becomes a
                // date when it parses under that format, else a number when CellAsNumber accepts
                // it, else text.
                const QDate date =
                    fixed || dateFormats[i].isEmpty() ? QDate() : cellDate(text, dateFormats[i]);
                // Sheet columns are places in the shown list, so hidden columns leave no gap;
                // sheet rows are grid rows.
                if (date.isValid())
                    book.writeDate(r, int(i), date);
                else if (!fixed && CellAsNumber(text, value, format))
                    book.writeNumber(r, int(i), value, format);
                else
                    book.writeText(r, int(i), text, fixed);
                // Checked after each cell; the throw skips finish, so a truncated text stops the
                // save before the target file is replaced here.
                if (book.cutTexts() > 0)
                    throw GridWriteError(QCoreApplication::translate(
                        "GridWriter",
                        "A cell holds more text than an Excel workbook can hold; save the table in another "
                        "format."));
            }
        }
        book.finish(fileName);
    } catch (const XlsxWriteError &) {
        throw GridWriteError(
            QCoreApplication::translate("GridWriter", "Cannot write the file %1.").arg(fileName));
    }
}

// Text, tab, CSV and HTML build the whole file in memory and replace it atomically; Excel goes
// through SaveGridAsXlsx; None returns without touching the file. Errors reach the caller as
// GridWriteError.
void SaveGrid(const ResultTable &grid, const QString &fileName, TableFormat format)
{
    switch (format) {
    case TableFormat::Text:
        writeAtomically(fileName, GridToText(grid));
        break;
    case TableFormat::Tab:
        writeAtomically(fileName, GridToDelimited(grid, QLatin1Char('\t')));
        break;
    case TableFormat::Csv:
        writeAtomically(fileName, GridToDelimited(grid, QLatin1Char(',')));
        break;
    case TableFormat::Html:
        writeAtomically(fileName, GridToHtml(grid));
        break;
    case TableFormat::Excel:
        SaveGridAsXlsx(grid, fileName);
        break;
    case TableFormat::None:
        break;
    }
}

} // namespace corvanel
