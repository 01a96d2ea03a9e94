/*
 * Reads spreadsheet workbooks (xlsx and xlsm, ods, xls) into a Workbook of sheets whose rows are
 * vectors of typed cells, with Workbook::read choosing the reader from the file's extension. The
 * two zip formats are streamed entry by entry through ZipEntryDevice into QXmlStreamReader. For
 * xls, freexl supplies the plain values and a small reader of the compound file's BIFF8 records
 * adds formula results, Booleans and errors. Every reader stores cells through setCell, which
 * charges one CellBudget sized from the file, and throws WorkbookError on damaged input, oversized
 * parts, too many cells or overlong text; cells that exist but cannot be decoded are named in the
 * sheet's unreadable list instead. The remaining functions turn cells into display text and write
 * a rectangle of a sheet as a tab-separated UTF-8 file.
 */
#include "platform/conversion/WorkbookReader.h"

#include "platform/text/AtomicFile.h"
#include "platform/text/DateSerial.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>
#include <QtEndian>

#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>

namespace corvanel
{

namespace
{

// The messages of the workbook reader.
class WorkbookMessages
{
    // Gives the class a static tr() under the context WorkbookMessages, so the free functions here
    // can translate their messages without a QObject.
    Q_DECLARE_TR_FUNCTIONS(WorkbookMessages)
};

// WorkbookSheet::cell returns this shared cell by reference for any position outside the stored
// rows, so the reference it hands out never dangles.
const WorkbookCell EmptyCell;

// The cells a workbook may hold in memory in all, from the size of its file: a floor for small
// files, then five cells per byte of the file (about 200 MB per MB at some 40 bytes a cell), so
// that repeated rows and cells or a far cell cannot blow a small file up into billions of
// cells. No sheet of a real workbook comes near: a stored cell takes more than a byte.
constexpr qint64 MinCellBudget = qint64(2) * 1000 * 1000;
// A 1 MB file (1,048,576 bytes) gets 5,242,880 cells; a 100,000-byte file would get 500,000 and is
// raised to the floor of 2,000,000.
constexpr qint64 CellsPerFileByte = 5;
// Upper clamp of cellBudget: a 20 MB file would give about 100 million cells and is held at 50
// million.
constexpr qint64 MaxCellBudget = qint64(50) * 1000 * 1000;
// The longest text of one cell (what a value of the case table holds).
constexpr qsizetype MaxCellText = 64000;
// setCell drops cells at or past these bounds without an error, and the ods reader clamps its
// repeat counts and column positions to them.
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// ---- zip ----

// One entry of a zip archive read as it inflates, so that a sheet is parsed row by row without
// being held whole. The inflated size is capped: past the cap the reading fails.
class ZipEntryDevice : public QIODevice
{
  public:
    // Opens itself read-only at once so QXmlStreamReader can read from it; the device owns the
    // libzip file handle and closes it in the destructor.
    explicit ZipEntryDevice(zip_file_t *file) : m_file(file) { QIODevice::open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { zip_fclose(m_file); }
    // Sequential, because an inflating zip entry cannot seek.
    bool isSequential() const override { return true; }
    // These two flags let ZipArchive::check tell a part over the size cap from a damaged one after
    // the XML reader has stopped.
    bool tooLarge() const { return m_tooLarge; }
    bool failed() const { return m_failed; }

  protected:
    // Once either flag is set, every later call returns -1, so the XML reader sees its data stop
    // and reports an error instead of parsing a truncated entry as if it were whole.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_tooLarge || m_failed)
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        // ZipArchive::open checks only the size the archive announces, and only when it announces
        // one, so this running total of inflated bytes catches an entry that inflates past
        // Workbook::MaxEntrySize anyway.
        m_total += got;
        if (m_total > Workbook::MaxEntrySize) {
            m_tooLarge = true;
            return -1;
        }
        return got;
    }
    // Writing always fails; the device is opened read-only.
    qint64 writeData(const char *, qint64) override { return -1; }

  private:
    // Owned: zip_fclose closes it in the destructor.
    zip_file_t *m_file;
    qint64 m_total = 0;
    bool m_tooLarge = false;
    bool m_failed = false;
};

// Owns one open libzip archive for the length of a read, hands out its entries as capped devices,
// and builds the two WorkbookError messages, one for a damaged archive and one for an oversized
// part, naming only the file's base name.
class ZipArchive
{
  public:
    explicit ZipArchive(const QString &path) : m_path(path)
    {
        int error = 0;
        // ZIP_RDONLY leaves the file unchanged, and ZIP_CHECKCONS asks libzip for its stricter
        // consistency checks at open, so a malformed archive fails here with the damaged message.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip)
            throw WorkbookError(
                WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(QFileInfo(path).fileName()));
    }
    // zip_discard closes the archive without writing anything back.
    ~ZipArchive() { zip_discard(m_zip); }
    // Copying is deleted because two copies would discard the same handle.
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Exact name lookup (flags 0), used so that optional parts such as styles and shared strings
    // count as absent rather than damaged.
    bool contains(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }

    // The entry as a device, its announced size checked first.
    std::unique_ptr<ZipEntryDevice> open(const QString &name) const
    {
        // The name is encoded once so that stat and open look up the same UTF-8 bytes.
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        // A missing entry fails the stat and counts as a damaged workbook, so the required parts
        // (workbook.xml, its relationships, content.xml) are checked here.
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0)
            throw damaged();
        // Rejects an entry whose announced size is already over the cap before anything is
        // inflated; when no size is announced, ZipEntryDevice enforces the cap while reading.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > quint64(Workbook::MaxEntrySize))
            throw tooLarge(name);
        zip_file_t *file = zip_fopen(m_zip, n.constData(), 0);
        if (!file)
            throw damaged();
        auto device = std::make_unique<ZipEntryDevice>(file);
        // The entry name becomes the device's object name so that check() can name the part in the
        // too-large message.
        device->setObjectName(name);
        return device;
    }

    // Throws when the reading of an entry went wrong.
    void check(const QXmlStreamReader &xml, const ZipEntryDevice &device) const
    {
        // Oversize is tested first because the device's refusal can also surface as an XML error,
        // and the message should name the part rather than call the file damaged.
        if (device.tooLarge())
            throw tooLarge(device.objectName());
        if (device.failed() || xml.hasError())
            throw damaged();
    }

    WorkbookError damaged() const
    {
        return WorkbookError(
            WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(QFileInfo(m_path).fileName()));
    }

  private:
    WorkbookError tooLarge(const QString &name) const
    {
        // Integer division, so the cap is shown rounded down to whole MiB.
        return WorkbookError(WorkbookMessages::tr("%1 cannot be read: its part %2 is larger than %3 MB.")
                                 .arg(QFileInfo(m_path).fileName(), name)
                                 .arg(Workbook::MaxEntrySize / (1024 * 1024)));
    }

    QString m_path;
    zip_t *m_zip = nullptr;
};

// The cells (and rows) a workbook holds so far, against its budget.
struct CellBudget {
    // Counts stored cells and created row slots together, across every sheet of one workbook,
    // because each reader passes the same budget to every setCell call.
    qint64 used = 0;
    // Each reader replaces this with cellBudget(path) before storing any cell.
    qint64 max = MinCellBudget;
};

// Spreadsheet name of a zero-based position: row 6, column 1 gives "B7". Used in unreadable lists
// and in error messages.
QString cellName(int row, int column)
{
    return WorkbookColumnName(column) + QString::number(row + 1);
}

// Stores one cell and grows the ragged row vectors as needed. Positions outside 0..MaxRows-1 and
// 0..MaxColumns-1, including the -1 of an unparsed reference, are dropped silently. A later cell
// at the same position replaces the earlier one, and the xls reader relies on this to lay BIFF
// results over freexl's cells.
void setCell(WorkbookSheet &sheet, CellBudget &budget, int row, int column, WorkbookCell &&cell)
{
    if (row < 0 || column < 0 || row >= MaxRows || column >= MaxColumns)
        return;
    // Charges n slots and throws, naming the sheet and the cell, once the total passes the
    // maximum; the charge comes before each resize, so an oversized request throws before it
    // allocates.
    const auto spend = [&](qint64 n) {
        budget.used += n;
        if (budget.used > budget.max)
            throw WorkbookError(
                WorkbookMessages::tr("The sheet %1 holds too many cells for a file of its size (at cell %2).")
                    .arg(sheet.name, cellName(row, column)));
    };
    if (std::size_t(row) >= sheet.rows.size()) {
        // Example: on a sheet with 3 rows, a cell at row 9 charges 7 row slots (rows 3 to 9), then
        // a cell at column 2 of that new empty row charges 3 more, 10 in all.
        spend(qint64(row) + 1 - qint64(sheet.rows.size())); // an empty row takes room too
        sheet.rows.resize(std::size_t(row) + 1);
    }
    auto &r = sheet.rows[std::size_t(row)];
    if (std::size_t(column) >= r.size()) {
        spend(qint64(column) + 1 - qint64(r.size()));
        r.resize(std::size_t(column) + 1);
    }
    // Only the first allocation of a slot is charged, so rewriting an existing position costs
    // nothing.
    r[std::size_t(column)] = std::move(cell);
}

qint64 cellBudget(const QString &path)
{
    // File size times CellsPerFileByte, clamped between the floor and the cap; a file whose size
    // QFileInfo reports as 0 gets the floor.
    return std::clamp(QFileInfo(path).size() * CellsPerFileByte, MinCellBudget, MaxCellBudget);
}

WorkbookError tooLongText(const QString &sheet, int row, int column)
{
    // The message names the cell ("B7") and the sheet so the user can find the overlong text.
    return WorkbookError(
        WorkbookMessages::tr(
            "The cell %1 of the sheet %2 holds more than %3 characters; it cannot be imported.")
            .arg(cellName(row, column), sheet)
            .arg(MaxCellText));
}

// ---- xlsx ----

// Whether a number format shows a date or a time: a built-in date format, or a format whose
// codes (outside quotes, brackets and escapes) hold a day, month, year, hour or second.
bool isDateFormat(int id, const QString &code)
{
    // The id ranges are tested before the code, so these ids count as dates even when the code
    // passed in is empty. Both the xlsx and the xls reader pass the custom code they found for the
    // id, or an empty one.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // quoted is true inside a "..." literal, whose characters are skipped up to the closing quote.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // A backslash escapes the next character, and _ and * are each followed by one
            // character, so that character is skipped: in "0\d" the d is not a date code.
            ++i;
        } else if (c == QLatin1Char('[')) {
            // [h], [mm], [ss] are elapsed times; colours and conditions are not dates.
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            // inner is the bracket's content in lower case, or the rest of the code when no
            // bracket closes it. "[HH]:mm" gives "hh" and returns true; "[Red]0.0" gives "red",
            // and the scan jumps past the bracket and goes on with "0.0".
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("mm") ||
                inner == QLatin1String("ss"))
                return true;
            // An unclosed bracket that is not an elapsed time ends the scan as not a date.
            if (end < 0)
                return false;
            i = end;
            ++bracket;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
                l == QLatin1Char('h') || l == QLatin1Char('s'))
                return true;
            // Only the first section counts: "0.00;[Red]-0.00" stops at the semicolon with no date
            // letter found, while "d/m/yyyy" returns at its first character.
            if (c == QLatin1Char(';'))
                break; // the first section decides
        }
    }
    return false;
}

// Splits a reference such as "AB12" into a zero-based column, which it returns, and a zero-based
// row, set through row: A gives 1, then 1*26+2 = 28 for B, so the column is 27 and the row 11.
int columnOfReference(QStringView ref, int &row)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter(); ++i) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        // Stops once the letters pass column 16384, which then counts as unparsed (-1) before the
        // number can grow without bound.
        if (column > MaxColumns)
            return -1;
    }
    bool ok = false;
    // A missing or non-numeric row part leaves row at -1, and setCell later drops such a cell.
    row = ref.mid(i).toInt(&ok) - 1;
    if (!ok)
        row = -1;
    // A reference with no leading letters gives 0 - 1 = -1, and the caller then places the cell
    // after the row's last stored cell.
    return column - 1;
}

// Text of an <si> or <is> element: its <t> texts, phonetic runs left out.
QString readRichText(QXmlStreamReader &xml, bool &tooLong)
{
    QString text;
    tooLong = false;
    const QString end = xml.name().toString();
    // The reader stands on the start tag of <si> or <is>, and depth counts open elements so the
    // loop stops at that element's own end tag. A <t> is read whole by readElementText, which
    // consumes its end tag, so it does not change depth.
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
                continue;
            }
            if (xml.name() == QLatin1String("t")) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // The length is checked after each <t> run, so a long text is abandoned at most
                // one run past the limit; both callers then throw tooLongText.
                if (text.size() > MaxCellText) {
                    tooLong = true;
                    return QString();
                }
            } else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // Escaped characters: "_x000D_" stands for a carriage return and so on.
    if (text.contains(QLatin1String("_x"))) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Needs seven characters: underscore, x, four hex digits, underscore. "_x000D_" gives
            // code 0x000D and moves i past the closing underscore; when the four characters are
            // not hex, the sequence is copied unchanged.
            if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') &&
                text.at(i + 6) == QLatin1Char('_')) {
                bool ok = false;
                const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(code));
                    i += 6;
                    continue;
                }
            }
            out += text.at(i);
        }
        text = out;
    }
    return text;
}

// Turns a relationship target into an archive path: "/xl/worksheets/sheet1.xml" loses its leading
// slash, "worksheets/sheet1.xml" is taken from the xl folder, and cleanPath folds "..", so
// "../x.xml" becomes "x.xml".
QString resolveTarget(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// Reads an xlsx or xlsm package in a fixed order: workbook.xml for sheet names, relationship ids
// and the date system, then its relationships for the sheet paths, then styles.xml for the styles
// that show dates, then each sheet streamed row by row, and last the shared strings, read once for
// all sheets. A negative rowLimit means no limit; otherwise rows from rowLimit on are not read and
// book.limited is set.
Workbook readXlsx(const QString &path, int rowLimit)
{
    ZipArchive zip(path);
    Workbook book;

    // Sheets and the date system.
    struct SheetRef {
        QString name;
        QString relation;
    };
    std::vector<SheetRef> refs;
    {
        const auto in = zip.open(QStringLiteral("xl/workbook.xml"));
        QXmlStreamReader xml(in.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString v = xml.attributes().value(QLatin1String("date1904")).toString();
                // The attribute may be written as "1" or "true"; any other value, or none at all,
                // leaves date1904 false.
                book.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                SheetRef ref;
                ref.name = xml.attributes().value(QLatin1String("name")).toString();
                // The relationship id is matched by local name plus a non-empty namespace, so it
                // is found whatever prefix the file binds, while a plain id without a namespace is
                // ignored.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                        ref.relation = a.value().toString();
                refs.push_back(ref);
            }
        }
        // check runs after the loop so that a device failure or malformed XML throws instead of
        // leaving a partial list of sheets.
        zip.check(xml, *in);
    }
    QHash<QString, QString> targets;
    {
        const auto in = zip.open(QStringLiteral("xl/_rels/workbook.xml.rels"));
        QXmlStreamReader xml(in.get());
        while (!xml.atEnd()) {
            xml.readNext();
            // Ids map to archive paths that resolveTarget has already made, so a sheet's entry can
            // be looked up in the zip directly.
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
        }
        zip.check(xml, *in);
    }

    // Cells of shared strings, filled once the sheets are read: only the strings the cells use
    // are kept, and the reading of the strings stops after the last one used.
    struct SharedUse {
        // Position of one cell whose text is shared string number index; sheet indexes book.sheets
        // and is taken before the sheet is pushed.
        std::size_t sheet;
        int row;
        int column;
        qint64 index;
    };
    std::vector<SharedUse> sharedUses;
    CellBudget budget;
    // One budget for the whole workbook: the cells of every sheet count against the same limit.
    budget.max = cellBudget(path);

    // Styles: which cell formats show dates.
    std::vector<bool> dateStyle;
    if (zip.contains(QStringLiteral("xl/styles.xml"))) {
        const auto in = zip.open(QStringLiteral("xl/styles.xml"));
        QXmlStreamReader xml(in.get());
        QHash<int, QString> formats;
        // Only <xf> elements inside <cellXfs> are counted, so <xf> elements elsewhere, such as in
        // <cellStyleXfs>, do not shift the style indexes cells refer to.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("numFmt")) {
                    formats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   xml.attributes().value(QLatin1String("formatCode")).toString());
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    // dateStyle[k] tells whether style k, the "s" attribute of a cell, shows a
                    // date; a custom code is found only if its <numFmt> came earlier in the file.
                    dateStyle.push_back(isDateFormat(id, formats.value(id)));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        zip.check(xml, *in);
    }

    for (const SheetRef &ref : refs) {
        WorkbookSheet sheet;
        sheet.name = ref.name;
        const std::size_t sheetIndex = book.sheets.size();
        // A sheet whose relationship is missing, or points at an absent entry, makes the whole
        // workbook count as damaged.
        const QString target = targets.value(ref.relation);
        if (target.isEmpty() || !zip.contains(target))
            throw zip.damaged();
        const auto in = zip.open(target);
        QXmlStreamReader xml(in.get());
        int row = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                // r is one-based. A row without it follows the previous row, so a first row
                // without it becomes row 0 because row starts at -1.
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                row = ok ? r - 1 : row + 1;
                // Reading this sheet stops at its first row at or past the limit; the cells
                // already read are kept, and the next sheet is read as usual.
                if (rowLimit >= 0 && row >= rowLimit) {
                    book.limited = true;
                    break;
                }
                continue;
            }
            if (xml.name() != QLatin1String("c"))
                continue;
            const QXmlStreamAttributes attrs = xml.attributes();
            int cellRow = row;
            int column = -1;
            if (attrs.hasAttribute(QLatin1String("r")))
                column = columnOfReference(attrs.value(QLatin1String("r")), cellRow);
            // Without a usable reference the cell goes right after the last cell stored in the
            // current row (column 0 when that row has none), and it takes its row from the
            // enclosing <row>.
            if (column < 0) {
                column = row >= 0 && std::size_t(row) < sheet.rows.size()
                             ? int(sheet.rows[std::size_t(row)].size())
                             : 0;
                cellRow = row;
            }
            const QString type = attrs.value(QLatin1String("t")).toString();
            // A missing s attribute reads as 0, style 0.
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString value;
            QString inlineText;
            bool hasValue = false;
            bool hasInline = false;
            // Reads the cell's children up to its own end tag: <v> for the value and <is> for
            // inline rich text. Any other child, a formula for example, is skipped whole so that
            // its text cannot be taken for the value.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    bool tooLong = false;
                    inlineText = readRichText(xml, tooLong);
                    if (tooLong)
                        throw tooLongText(sheet.name, cellRow, column);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            WorkbookCell cell;
            // Each branch below leaves the cell Empty when its value is missing, and empty cells
            // are never stored.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qint64 index = value.toLongLong(&ok);
                // A shared-string cell is stored now as an empty Text and gets its text at the
                // end, so <v>12</v> records one use of string 12; a value that is not a
                // non-negative integer lists the cell as unreadable instead.
                if (hasValue && ok && index >= 0) {
                    cell.kind = WorkbookCell::Text; // its text comes with the shared strings
                    sharedUses.push_back({sheetIndex, cellRow, column, index});
                } else if (hasValue) {
                    sheet.unreadable << cellName(cellRow, column);
                }
            } else if (type == QLatin1String("inlineStr")) {
                if (hasInline) {
                    cell.kind = WorkbookCell::Text;
                    cell.text = inlineText;
                }
            } else if (type == QLatin1String("str")) {
                if (hasValue) {
                    cell.kind = WorkbookCell::Text;
                    cell.text = value;
                }
            } else if (type == QLatin1String("b")) {
                if (hasValue) {
                    cell.kind = WorkbookCell::Boolean;
                    // Only "1" is true; "0", "true" and anything else give false.
                    cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
                }
            } else if (type == QLatin1String("e")) {
                if (hasValue) {
                    cell.kind = WorkbookCell::Error;
                    cell.text = value;
                }
            } else if (hasValue && !value.isEmpty()) {
                // A value that parses as a double becomes a Number, or a Date when its style shows
                // dates; a value that does not parse leaves the cell empty.
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok) {
                    const bool date =
                        style >= 0 && std::size_t(style) < dateStyle.size() && dateStyle[std::size_t(style)];
                    // A style index past the styles read, or any index when styles.xml is absent,
                    // gives a plain Number. A date serial of 1 or more in a 1904 workbook gets
                    // 1462 added, the gap between the two date systems, so a 1 becomes 1463.
                    cell.kind = date ? WorkbookCell::Date : WorkbookCell::Number;
                    // A time of day (below 1) stays a time in either date system.
                    cell.number = date && book.date1904 && d >= 1 ? d + 1462 : d;
                }
            } else if (type == QLatin1String("d") && hasValue) {
                const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                if (dt.isValid()) {
                    cell.kind = WorkbookCell::Date;
                    cell.number = DateTimeToSerial(dt);
                }
            }
            // Blank cells that carry only a style are not stored and take no budget.
            if (cell.kind != WorkbookCell::Empty)
                setCell(sheet, budget, cellRow, column, std::move(cell));
        }
        zip.check(xml, *in);
        book.sheets.push_back(std::move(sheet));
    }
    // A workbook that lists no sheets is treated as damaged.
    if (book.sheets.empty())
        throw zip.damaged();

    // The shared strings the cells use.
    if (!sharedUses.empty()) {
        // Sorting by string index lets one forward pass over sharedStrings.xml serve every use.
        // For uses of strings 3, 3 and 7, the pass skips <si> 0 to 2, fills both cells from <si>
        // 3, skips 4 to 6, fills one cell from <si> 7 and stops there.
        std::sort(sharedUses.begin(), sharedUses.end(),
                  [](const SharedUse &a, const SharedUse &b) { return a.index < b.index; });
        std::size_t next = 0; // the first use not yet filled
        if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
            const auto in = zip.open(QStringLiteral("xl/sharedStrings.xml"));
            QXmlStreamReader xml(in.get());
            qint64 index = 0;
            // The loop ends once every use is filled, so strings after the highest index in use
            // are never parsed.
            while (!xml.atEnd() && next < sharedUses.size()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != QLatin1String("si"))
                    continue;
                // index counts <si> elements in document order; strings no cell uses are skipped
                // without building their text.
                if (sharedUses[next].index != index) {
                    xml.skipCurrentElement();
                    ++index;
                    continue;
                }
                bool tooLong = false;
                const QString text = readRichText(xml, tooLong);
                const SharedUse &first = sharedUses[next];
                if (tooLong)
                    throw tooLongText(book.sheets[first.sheet].name, first.row, first.column);
                // After the sort, all uses of this index are adjacent, so one read of the text
                // fills them all.
                for (; next < sharedUses.size() && sharedUses[next].index == index; ++next) {
                    const SharedUse &u = sharedUses[next];
                    WorkbookSheet &sheet = book.sheets[u.sheet];
                    // The bounds check covers uses at positions setCell dropped, which have no
                    // slot to fill.
                    if (std::size_t(u.row) < sheet.rows.size() &&
                        std::size_t(u.column) < sheet.rows[std::size_t(u.row)].size())
                        sheet.rows[std::size_t(u.row)][std::size_t(u.column)].text = text;
                }
                ++index;
            }
            zip.check(xml, *in);
        }
        // Cells naming a string the workbook does not hold.
        for (; next < sharedUses.size(); ++next) {
            // The uses left over name string indexes past the last <si>, or are all of them when
            // the package has no sharedStrings.xml; those cells stay as empty Text and are listed
            // as unreadable.
            const SharedUse &u = sharedUses[next];
            book.sheets[u.sheet].unreadable << cellName(u.row, u.column);
        }
    }
    return book;
}

// ---- ods ----

double odsDateSerial(const QString &text, bool &ok)
{
    // Only the first 19 characters are parsed, the date and the time to the second, so fractional
    // seconds and any zone suffix are dropped. A text this parse rejects is tried again as a date
    // alone from its first 10 characters, at midnight.
    QDateTime dt = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    // ok tells whether either parse succeeded; the serial is 0 when neither did.
    ok = dt.isValid();
    return ok ? DateTimeToSerial(dt) : 0;
}

// "PT13H30M00S" as a fraction of a day.
double odsTimeFraction(const QString &text, bool &ok)
{
    // Digits and points are collected into number, and after the T each H, M or S assigns them to
    // hours, minutes or seconds: "PT13H30M00S" gives 13*3600 + 30*60 + 0 = 48600 seconds, which is
    // 0.5625 of a day. ok becomes true at the first unit read.
    ok = false;
    double hours = 0, minutes = 0, seconds = 0;
    QString number;
    bool inTime = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('T')) {
            inTime = true;
        } else if (c.isDigit() || c == QLatin1Char('.')) {
            number += c;
        } else if (inTime && (c == QLatin1Char('H') || c == QLatin1Char('M') || c == QLatin1Char('S'))) {
            const double v = number.toDouble();
            (c == QLatin1Char('H') ? hours : c == QLatin1Char('M') ? minutes : seconds) = v;
            number.clear();
            ok = true;
        }
    }
    return (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

// The text of a cell: its paragraphs joined by line feeds, with spaces, tabs and line breaks.
// tooLong is set (and the text left) once it passes MaxCellText characters.
QString readOdsText(QXmlStreamReader &xml, bool &tooLong)
{
    QString text;
    tooLong = false;
    int paragraphs = 0;
    // The reader stands on the cell's start tag, and depth reaches 0 at the cell's end tag, so the
    // whole cell is consumed and the caller goes on after it.
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        // The limit is tested before each step, so plain character data can run past it by one
        // chunk before tooLong is reported.
        if (text.size() > MaxCellText) {
            tooLong = true;
            return QString();
        }
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const QStringView n = xml.name();
            if (n == QLatin1String("p")) {
                // Every paragraph after the first starts with a line feed, so two paragraphs "a"
                // and "b" give "a\nb".
                if (paragraphs++ > 0)
                    text += QLatin1Char('\n');
            } else if (n == QLatin1String("s")) {
                // text:c holds a count of spaces: a missing or zero count means one space, and one
                // element adds at most 65535.
                const int count =
                    std::clamp(xml.attributes().value(QLatin1String("text:c")).toInt(), 1, 65535);
                // Checked before appending, so that a huge count cannot build an oversized string
                // first.
                if (text.size() + count > MaxCellText) {
                    tooLong = true;
                    return QString();
                }
                text += QString(count, QLatin1Char(' '));
            } else if (n == QLatin1String("tab")) {
                text += QLatin1Char('\t');
            } else if (n == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
            } else if (n == QLatin1String("annotation")) {
                // skipCurrentElement also consumes the annotation's end tag, so the depth raised
                // at its start is lowered here; the annotation's text never reaches the cell.
                xml.skipCurrentElement();
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isCharacters()) {
            text += xml.text();
        }
    }
    return text;
}

// Streams content.xml in one pass. The cells of a row are collected in rowCells and written at the
// row's end tag, once for each repetition, so a row repeated down to the end of the sheet costs
// nothing when it holds no cells. sheet points at the table being read and is null between tables,
// while row and column track the position with repeats included.
Workbook readOds(const QString &path, int rowLimit)
{
    ZipArchive zip(path);
    Workbook book;
    const auto in = zip.open(QStringLiteral("content.xml"));
    QXmlStreamReader xml(in.get());
    WorkbookSheet *sheet = nullptr;
    CellBudget budget;
    budget.max = cellBudget(path);
    int row = 0;
    int column = 0;
    int rowRepeat = 1;
    std::vector<std::pair<int, WorkbookCell>> rowCells; // the cells of the current row
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (sheet && xml.name() == QLatin1String("table-row")) {
                // limited is set only when a row holding cells reaches past the limit; empty rows
                // past it do not count.
                if (rowLimit >= 0 && row + rowRepeat > rowLimit && !rowCells.empty())
                    book.limited = true;
                if (!rowCells.empty()) {
                    // Repeats stop at the row limit, or at MaxRows when there is no limit: a row
                    // at 1000 with 3 cells, repeated 10 times under a limit of 1005, is written 5
                    // times, 15 cells. A row already past the limit gives a negative count and
                    // writes nothing.
                    const int repeat = std::min(rowRepeat, (rowLimit >= 0 ? rowLimit : MaxRows) - row);
                    for (int k = 0; k < repeat; ++k)
                        for (const auto &[c, cell] : rowCells) {
                            WorkbookCell copy = cell;
                            setCell(*sheet, budget, row + k, c, std::move(copy));
                        }
                }
                // row keeps advancing past the limit but never past MaxRows, so later cell names
                // stay in range.
                row = std::min(row + rowRepeat, MaxRows);
                rowCells.clear();
            } else if (xml.name() == QLatin1String("table")) {
                // Leaving a table ends its rows; any cell outside a table is ignored because sheet
                // is null.
                sheet = nullptr;
            }
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView n = xml.name();
        // Only a table element in the table namespace starts a sheet. The pointer is taken again
        // after emplace_back because growing book.sheets can move the sheets already in it.
        if (n == QLatin1String("table") && xml.namespaceUri().contains(QLatin1String(":table:"))) {
            book.sheets.emplace_back();
            sheet = &book.sheets.back();
            sheet->name = xml.attributes().value(QLatin1String("table:name")).toString();
            row = 0;
        } else if (sheet && n == QLatin1String("table-row")) {
            column = 0;
            // Repeat counts are capped by the sheet's limits.
            rowRepeat = std::clamp(
                xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt(), 1, MaxRows);
        } else if (sheet && (n == QLatin1String("table-cell") || n == QLatin1String("covered-table-cell"))) {
            const QXmlStreamAttributes a = xml.attributes();
            // A missing repeat count reads as 0 and is raised to 1.
            const int repeat =
                std::clamp(a.value(QLatin1String("table:number-columns-repeated")).toInt(), 1, MaxColumns);
            const bool covered = n == QLatin1String("covered-table-cell");
            const QString type = a.value(QLatin1String("office:value-type")).toString();
            WorkbookCell cell;
            bool ok = false;
            // Percentages and currencies keep their plain office:value, so 50% is stored as 0.5
            // and no currency sign is kept.
            if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
                type == QLatin1String("currency")) {
                cell.number = a.value(QLatin1String("office:value")).toDouble(&ok);
                cell.kind = ok ? WorkbookCell::Number : WorkbookCell::Empty;
            } else if (type == QLatin1String("date")) {
                cell.number = odsDateSerial(a.value(QLatin1String("office:date-value")).toString(), ok);
                cell.kind = ok ? WorkbookCell::Date : WorkbookCell::Empty;
            } else if (type == QLatin1String("time")) {
                // A time of day: a date serial below 1, shown as the time alone.
                cell.number = odsTimeFraction(a.value(QLatin1String("office:time-value")).toString(), ok);
                // A time of 24 hours or more falls outside one day and is stored as a Number of
                // days: "PT30H" gives 1.25.
                cell.kind = ok && cell.number >= 0 && cell.number < 1 ? WorkbookCell::Date
                            : ok                                      ? WorkbookCell::Number
                                                                      : WorkbookCell::Empty;
            } else if (type == QLatin1String("boolean")) {
                cell.kind = WorkbookCell::Boolean;
                // Only the exact text "true" is true.
                cell.number = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true") ? 1 : 0;
            }
            bool tooLong = false;
            // The cell's text is read for every cell, whatever its type, so the reader always ends
            // up after the cell's end tag.
            const QString text = readOdsText(xml, tooLong);
            // Row and column are clamped so the cell name in the message stays within the sheet's
            // limits even after long runs of repeats.
            if (tooLong)
                throw tooLongText(sheet->name, std::min(row, MaxRows - 1), std::min(column, MaxColumns - 1));
            // An error result is recognised from the calcext attribute whatever office:value-type
            // says, and it replaces any value set above.
            if (a.value(QLatin1String("calcext:value-type")) == QLatin1String("error")) {
                // A formula's error: its text ("#DIV/0!") as the cell shows it.
                cell.kind = WorkbookCell::Error;
                cell.text = text;
            } else if (type == QLatin1String("string") || (type.isEmpty() && !text.isEmpty())) {
                cell.kind = WorkbookCell::Text;
                // office:string-value, when present, wins over the displayed paragraphs; it is
                // checked against MaxCellText here because readOdsText never saw it.
                cell.text = a.hasAttribute(QLatin1String("office:string-value"))
                                ? a.value(QLatin1String("office:string-value")).toString()
                                : text;
                if (cell.text.size() > MaxCellText)
                    throw tooLongText(sheet->name, std::min(row, MaxRows - 1),
                                      std::min(column, MaxColumns - 1));
            }
            // Covered cells, the ones hidden under a merged cell, advance the column but store
            // nothing. A cell repeated across columns is buffered once per column, with the run
            // cut at MaxColumns.
            if (cell.kind != WorkbookCell::Empty && !covered) {
                const int count = std::min(repeat, MaxColumns - column);
                for (int k = 0; k < count; ++k)
                    rowCells.emplace_back(column + k, cell);
            }
            // column stops at MaxColumns, so any cell after a long repeated run gets a count of 0
            // above and is dropped.
            column = std::min(column + repeat, MaxColumns);
        }
    }
    // One check covers the whole content.xml stream, after every sheet has been built.
    zip.check(xml, *in);
    if (book.sheets.empty())
        throw zip.damaged();
    return book;
}

// ---- xls ----

// What freexl does not give: the cached results of formula cells and the Boolean and error
// cells, read from the workbook's BIFF8 records in its compound file. Cells whose value cannot
// be read are named in unreadable ("B7").
struct BiffCells {
    // The sheet's name as listed in the workbook globals; readXls matches freexl's sheets by it.
    QString sheet;
    std::vector<std::tuple<int, int, WorkbookCell>> cells; // row, column, value
    QStringList unreadable;
};

// Reads a compound file held whole in memory. It builds the FAT from the header and the DIFAT
// chain, walks the directory, and returns one named stream, read from the mini stream when the
// stream is smaller than the header's cutoff. A damaged structure makes stream() return an empty
// result with ok false.
class CompoundFile
{
  public:
    explicit CompoundFile(const QByteArray &bytes) : m_bytes(bytes) {}

    // The stream of that name (searched without case); empty with ok false when the file is
    // not a compound file or is damaged.
    QByteArray stream(const QString &wanted, bool &ok)
    {
        ok = false;
        // A file shorter than one header, or not starting with the compound file signature, is
        // rejected at once.
        if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return {};
        // The sector size is 1 << shift, so 9 gives 512 bytes and 12 gives 4096. A shift outside 7
        // to 16, or a mini sector that is not smaller than a sector, rejects the file.
        const int shift = u16(0x1E);
        const int miniShift = u16(0x20);
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
            return {};
        // m_sector must be set before offset() and chain() are used below.
        m_sector = 1 << shift;
        const quint32 fatSectors = u32(0x2C);
        // The FAT: the sectors the header lists, then the DIFAT chain.
        std::vector<quint32> fatList;
        // The header itself lists up to 109 FAT sectors, from offset 0x4C on; any more are listed
        // in DIFAT sectors.
        for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
            fatList.push_back(u32(0x4C + 4 * i));
        quint32 difat = u32(0x44);
        // Each DIFAT sector holds m_sector/4 - 1 FAT sector numbers, and its last four bytes name
        // the next DIFAT sector. The loop stops at an end marker, once enough FAT sectors are
        // known, or after 65536 steps, so a looping chain cannot run forever.
        for (int guard = 0; difat < 0xFFFFFFFA && fatList.size() < fatSectors && guard < 1 << 16; ++guard) {
            const qint64 at = offset(difat);
            if (at < 0)
                return {};
            for (int i = 0; i < m_sector / 4 - 1 && fatList.size() < fatSectors; ++i)
                fatList.push_back(u32(at + 4 * i));
            difat = u32(at + m_sector - 4);
        }
        // The FAT is all FAT sectors joined, m_sector/4 entries each; entry s names the sector
        // that follows s in its chain.
        for (const quint32 f : fatList) {
            const qint64 at = offset(f);
            if (at < 0)
                return {};
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(at + 4 * i));
        }
        bool chainOk = false;
        // The directory has no stated length, so its chain is read whole with size -1.
        const QByteArray directory = chain(m_fat, u32(0x30), -1, m_sector, chainOk, false);
        if (!chainOk)
            return {};
        QByteArray miniStream;
        std::vector<quint32> miniFat;
        // Directory entries are 128 bytes each. The mini stream comes from the root entry (type
        // 5), so a wanted stream can be read from the mini stream only if the root came earlier in
        // the directory.
        for (qsizetype e = 0; e + 128 <= directory.size(); e += 128) {
            const char *entry = directory.constData() + e;
            // The name length at offset 64 counts bytes and includes the terminating null, so 18
            // bytes give 8 characters; it is capped at the 64 bytes of the name field.
            const int nameBytes = std::min<int>(64, qFromLittleEndian<quint16>(entry + 64));
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t *>(entry), std::max(0, nameBytes / 2 - 1));
            const int type = uchar(entry[66]);
            const quint32 start = qFromLittleEndian<quint32>(entry + 116);
            const quint32 size = qFromLittleEndian<quint32>(entry + 120);
            if (type == 5) { // the root: the mini stream
                miniStream = chain(m_fat, start, size, m_sector, chainOk, false);
                if (!chainOk)
                    return {};
                // The mini FAT may be absent, its start being an end marker, so an empty chain is
                // allowed here.
                const QByteArray mf = chain(m_fat, u32(0x3C), -1, m_sector, chainOk, true);
                for (qsizetype i = 0; i + 4 <= mf.size(); i += 4)
                    miniFat.push_back(qFromLittleEndian<quint32>(mf.constData() + i));
            } else if (type == 2 && name.compare(wanted, Qt::CaseInsensitive) == 0) {
                // Stream entries (type 2) are matched without case and the first match is
                // returned. A stream smaller than the cutoff at header offset 0x38 lives in the
                // mini stream, addressed in mini sectors counted from its start with no header
                // sector to skip.
                if (size < u32(0x38)) {
                    // chain() reads from m_bytes, so the mini stream takes its place for this one
                    // read, and the file's bytes are put back before returning.
                    const QByteArray saved = m_bytes;
                    m_bytes = miniStream;
                    const QByteArray data = chain(miniFat, start, size, 1 << miniShift, ok, false, 0);
                    m_bytes = saved;
                    return data;
                }
                return chain(m_fat, start, size, m_sector, ok, false);
            }
        }
        return {};
    }

  private:
    // Reads past the end give 0 from u16, which fails the shift checks, and all ones from u32,
    // which ends chains and fails offset().
    quint16 u16(qint64 at) const
    {
        return at + 2 <= m_bytes.size() ? qFromLittleEndian<quint16>(m_bytes.constData() + at) : 0;
    }
    quint32 u32(qint64 at) const
    {
        return at + 4 <= m_bytes.size() ? qFromLittleEndian<quint32>(m_bytes.constData() + at) : 0xFFFFFFFF;
    }
    qint64 offset(quint32 sector) const
    {
        // Sector n starts after the header's sector: with 512-byte sectors, sector 0 is at 512 and
        // sector 3 at 2048. Numbers from 0xFFFFFFFA up end a chain instead of naming a sector, and
        // a sector past the end of the file gives -1.
        const qint64 at = (qint64(sector) + 1) * m_sector;
        return sector < 0xFFFFFFFA && at + m_sector <= m_bytes.size() ? at : -1;
    }
    // The sectors of a chain joined (cut to size when size >= 0). headerSectors: 1 for the
    // file's sectors (after the header), 0 for the mini stream's.
    QByteArray chain(const std::vector<quint32> &fat, quint32 start, qint64 size, int sectorSize, bool &ok,
                     bool emptyOk, int headerSectors = 1) const
    {
        // Follows the chain from start through fat, appending whole sectors. A chain that ends
        // takes no more steps than the table has entries, so more steps mean a loop. With size
        // 1000 and 512-byte sectors, it reads two sectors (1024 bytes), stops, and cuts the result
        // to 1000; a chain that ends before size bytes fails.
        ok = false;
        QByteArray out;
        quint32 s = start;
        std::size_t steps = 0;
        while (s < 0xFFFFFFFA) {
            if (s >= fat.size() || ++steps > fat.size())
                return {}; // out of the table, or a loop
            const qint64 at = (qint64(s) + headerSectors) * sectorSize;
            if (at + sectorSize > m_bytes.size())
                return {};
            out.append(m_bytes.constData() + at, sectorSize);
            if (size >= 0 && out.size() >= size)
                break;
            s = fat[s];
        }
        if (size >= 0) {
            if (out.size() < size)
                return {};
            out.truncate(size);
        }
        // An empty result is a failure unless the caller allowed it or asked for zero bytes.
        ok = emptyOk || !out.isEmpty() || size == 0;
        return out;
    }

    // The file's bytes; stream() swaps the mini stream in for the length of one read.
    QByteArray m_bytes;
    // stream() sets it from the header; 512 holds only until then.
    int m_sector = 512;
    std::vector<quint32> m_fat;
};

// The text a cell shows for a BIFF error code. An unknown code gives an empty string, and both
// callers then list the cell as unreadable.
QString biffErrorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QString();
    }
}

// An XLUnicodeString at data (cch of lengthBytes bytes, flags, characters); false when cut.
bool biffString(const QByteArray &data, qsizetype at, int lengthBytes, QString &out)
{
    // The length and the flags byte must be in range first. Bit 0 of the flags selects two bytes
    // per character (UTF-16) over one (Latin-1), so a count of 3 needs 6 or 3 bytes after the
    // flags; with too few bytes it returns false and leaves out unchanged.
    if (at + lengthBytes + 1 > data.size())
        return false;
    const int count =
        lengthBytes == 1 ? uchar(data.at(at)) : qFromLittleEndian<quint16>(data.constData() + at);
    const int flags = uchar(data.at(at + lengthBytes));
    const char *p = data.constData() + at + lengthBytes + 1;
    const qsizetype available = data.size() - (at + lengthBytes + 1);
    if (flags & 1) {
        if (available < qsizetype(count) * 2)
            return false;
        out = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), count);
    } else {
        if (available < count)
            return false;
        out = QString::fromLatin1(p, count);
    }
    return true;
}

// The formula results, Booleans and errors of every worksheet, by sheet (in the workbook's
// order). ok is false when the records cannot be read at all.
std::vector<BiffCells> readBiffCells(const QString &path, bool date1904, bool &ok)
{
    // ok stays false on each early return: a file that cannot be opened, one over 2 GiB, or one
    // without a Workbook stream.
    ok = false;
    std::vector<BiffCells> sheets;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 31))
        return sheets;
    // The whole file is read into memory, bounded by the 2 GiB check above.
    CompoundFile compound(file.readAll());
    bool found = false;
    QByteArray book = compound.stream(QStringLiteral("Workbook"), found);
    if (!found)
        return sheets;
    // The records of the globals: formats, cell styles, sheets.
    QHash<int, QString> formats;
    std::vector<bool> dateStyle;
    std::vector<std::pair<QString, quint32>> sheetStarts;
    // Reads the record at at: a two-byte type and a two-byte length, then the body. It returns the
    // position of the next record, or -1 when the header or the body runs past the stream. data is
    // a view into book made without copying, so book must stay unchanged while data is in use.
    const auto record = [&book](qsizetype at, int &type, QByteArray &data) {
        if (at + 4 > book.size())
            return qsizetype(-1);
        type = qFromLittleEndian<quint16>(book.constData() + at);
        const int length = qFromLittleEndian<quint16>(book.constData() + at + 2);
        if (at + 4 + length > book.size())
            return qsizetype(-1);
        data = QByteArray::fromRawData(book.constData() + at + 4, length);
        return at + 4 + length;
    };
    qsizetype at = 0;
    int type = 0;
    QByteArray data;
    std::vector<std::pair<int, qsizetype>> xfs;
    // Walks the globals up to their end record, collecting format codes by id, the format id of
    // each XF record in order, and the name and stream offset of each sheet.
    while ((at = record(at, type, data)) >= 0) {
        if (type == 0x000A)
            break; // the end of the globals
        if (type == 0x041E && data.size() >= 2) {
            // Format record: the id in the first two bytes, then its code as a string with a
            // two-byte length from offset 2.
            QString code;
            if (biffString(data, 2, 2, code))
                formats.insert(qFromLittleEndian<quint16>(data.constData()), code);
        } else if (type == 0x00E0 && data.size() >= 4) {
            // Each XF record adds one style with its format id at offset 2, so a record's position
            // in this list is the style index that cells name.
            xfs.emplace_back(qFromLittleEndian<quint16>(data.constData() + 2), 0);
        } else if (type == 0x0085 && data.size() >= 8) {
            QString name;
            // Sheet record: the stream offset in the first four bytes, a type byte at 5 (only 0 is
            // kept), and the name as a string with a one-byte length from offset 6.
            if (uchar(data.at(5)) == 0 && biffString(data, 6, 1, name))
                sheetStarts.emplace_back(name, qFromLittleEndian<quint32>(data.constData()));
        }
    }
    // A record cut off by the end of the stream ends the reading here, with no sheets and ok
    // false.
    if (at < 0)
        return sheets;
    // Done after the loop, so that format records that come after the XF records are still found.
    for (const auto &xf : xfs)
        dateStyle.push_back(isDateFormat(xf.first, formats.value(xf.first)));

    // Each sheet's records are read from its offset up to its end record.
    for (const auto &[name, start] : sheetStarts) {
        BiffCells sheet;
        sheet.sheet = name;
        qsizetype pos = start;
        int pendingRow = -1, pendingColumn = -1; // a formula whose text follows in a STRING record
        bool first = true;
        while ((pos = record(pos, type, data)) >= 0) {
            // The record at the offset must be the sheet's start record. If it is not, first stays
            // true and the check after the loop drops the whole result.
            if (first && type != 0x0809)
                break; // no sheet starts there
            first = false;
            if (type == 0x000A)
                break;
            // A formula whose result is text must be followed by its STRING record, with only
            // 0x003C records allowed in between; any other record means the text is lost, and the
            // cell is listed as unreadable.
            if (pendingRow >= 0 && type != 0x0207 && type != 0x003C) {
                sheet.unreadable << cellName(pendingRow, pendingColumn);
                pendingRow = -1;
            }
            // Formula record: row, column and style in the first six bytes, then the cached result
            // in the next eight. When the result's last two bytes are both 0xFF it is not a
            // double, and its byte 6 tells which kind of result it is.
            if (type == 0x0006 && data.size() >= 14) {
                const int row = qFromLittleEndian<quint16>(data.constData());
                const int column = qFromLittleEndian<quint16>(data.constData() + 2);
                const int xf = qFromLittleEndian<quint16>(data.constData() + 4);
                WorkbookCell cell;
                if (uchar(data.at(12)) == 0xFF && uchar(data.at(13)) == 0xFF) {
                    switch (uchar(data.at(6))) {
                    case 0: // a text, in the next STRING record
                        pendingRow = row;
                        pendingColumn = column;
                        // continue skips the storing below; the cell is stored when its STRING
                        // record arrives.
                        continue;
                    case 1:
                        cell.kind = WorkbookCell::Boolean;
                        cell.number = data.at(8) ? 1 : 0;
                        break;
                    case 2:
                        cell.text = biffErrorText(uchar(data.at(8)));
                        cell.kind = cell.text.isEmpty() ? WorkbookCell::Empty : WorkbookCell::Error;
                        if (cell.text.isEmpty())
                            sheet.unreadable << cellName(row, column);
                        break;
                    case 3: // an empty text
                        break;
                    default:
                        sheet.unreadable << cellName(row, column);
                        break;
                    }
                } else {
                    double d = 0;
                    // memcpy reads the eight bytes into a double with no alignment requirement. As
                    // in the xlsx reader, a date style makes the cell a Date, and 1904 workbooks
                    // shift serials of 1 or more by 1462.
                    std::memcpy(&d, data.constData() + 6, 8);
                    // Infinities and NaN are listed as unreadable instead of being stored.
                    if (std::isfinite(d)) {
                        const bool date =
                            xf >= 0 && std::size_t(xf) < dateStyle.size() && dateStyle[std::size_t(xf)];
                        cell.kind = date ? WorkbookCell::Date : WorkbookCell::Number;
                        cell.number = date && date1904 && d >= 1 ? d + 1462 : d;
                    } else {
                        sheet.unreadable << cellName(row, column);
                    }
                }
                if (cell.kind != WorkbookCell::Empty)
                    sheet.cells.emplace_back(row, column, std::move(cell));
            } else if (type == 0x0207 && pendingRow >= 0) {
                WorkbookCell cell;
                // The string result has a two-byte length, then the flags and the characters; an
                // empty text is not stored.
                if (biffString(data, 0, 2, cell.text)) {
                    cell.kind = WorkbookCell::Text;
                    if (!cell.text.isEmpty())
                        sheet.cells.emplace_back(pendingRow, pendingColumn, std::move(cell));
                } else {
                    sheet.unreadable << cellName(pendingRow, pendingColumn); // a text cut by CONTINUE
                }
                pendingRow = -1;
            } else if (type == 0x0205 && data.size() >= 8) {
                // Boolean or error record: row and column first, then the value at byte 6 and, at
                // byte 7, a flag marking the value as an error code.
                const int row = qFromLittleEndian<quint16>(data.constData());
                const int column = qFromLittleEndian<quint16>(data.constData() + 2);
                WorkbookCell cell;
                if (data.at(7)) {
                    cell.text = biffErrorText(uchar(data.at(6)));
                    cell.kind = cell.text.isEmpty() ? WorkbookCell::Empty : WorkbookCell::Error;
                    if (cell.text.isEmpty())
                        sheet.unreadable << cellName(row, column);
                } else {
                    cell.kind = WorkbookCell::Boolean;
                    cell.number = data.at(6) ? 1 : 0;
                }
                if (cell.kind != WorkbookCell::Empty)
                    sheet.cells.emplace_back(row, column, std::move(cell));
            }
        }
        // A formula still waiting at the sheet's end never got its text.
        if (pendingRow >= 0)
            sheet.unreadable << cellName(pendingRow, pendingColumn);
        // A sheet whose offset did not lead to its start record, or whose records run past the
        // stream, makes the function return no sheets with ok false.
        if (first || pos < 0)
            return {}; // a sheet that cannot be read
        sheets.push_back(std::move(sheet));
    }
    ok = true;
    return sheets;
}

// Reads the plain values through freexl sheet by sheet, then lays the formula results, Booleans
// and errors from readBiffCells over them, matching sheets by name. A freexl failure throws; a
// failure of the BIFF reading only adds a note to each sheet's unreadable list.
Workbook readXls(const QString &path, int rowLimit)
{
    const void *handle = nullptr;
    const QString file = QFileInfo(path).fileName();
    // freexl can return a handle even when opening fails, so the handle is closed before throwing.
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        throw WorkbookError(WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(file));
    }
    // From here on the guard closes the handle on every exit, whether by return or by throw.
    std::unique_ptr<const void, int (*)(const void *)> guard(handle, &freexl_close);
    Workbook book;
    CellBudget budget;
    budget.max = cellBudget(path);
    unsigned int info = 0;
    // If the date mode cannot be read, date1904 stays false.
    if (freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
        book.date1904 = info == FREEXL_BIFF_DATEMODE_1904;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw WorkbookError(WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(file));
    for (unsigned short s = 0; s < count; ++s) {
        WorkbookSheet sheet;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // A sheet must be made active before its dimensions and cells can be read.
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            throw WorkbookError(WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(file));
        // With a limit, the rows past it are not read at all and the book is marked limited.
        if (rowLimit >= 0 && rows > unsigned(rowLimit)) {
            rows = unsigned(rowLimit);
            book.limited = true;
        }
        // Every position inside the dimensions is queried, and positions freexl cannot read are
        // skipped.
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                WorkbookCell cell;
                bool ok = true;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = WorkbookCell::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = WorkbookCell::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = WorkbookCell::Text;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME: {
                    const QString t = QString::fromUtf8(v.value.text_value);
                    // freexl gives dates as text. Putting a T at position 10 in place of the
                    // separator turns "date time" into an ISO date-time, and a text that still
                    // fails is parsed again as it stands.
                    cell.number = odsDateSerial(t.left(10) + QLatin1Char('T') + t.mid(11), ok);
                    if (!ok)
                        cell.number = odsDateSerial(t, ok);
                    cell.kind = ok ? WorkbookCell::Date : WorkbookCell::Empty;
                    break;
                }
                case FREEXL_CELL_TIME: {
                    // A time of day: a date serial below 1, shown as the time alone.
                    const QTime t = QTime::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate);
                    cell.kind = t.isValid() ? WorkbookCell::Date : WorkbookCell::Empty;
                    // Milliseconds since midnight divided by 86,400,000, so "12:00:00" gives 0.5.
                    // An invalid time leaves the cell empty, so its number is never stored.
                    cell.number = t.msecsSinceStartOfDay() / 86400000.0;
                    break;
                }
                default:
                    break;
                }
                if (cell.kind != WorkbookCell::Empty)
                    setCell(sheet, budget, int(r), int(c), std::move(cell));
            }
        book.sheets.push_back(std::move(sheet));
    }
    if (book.sheets.empty())
        throw WorkbookError(WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(file));
    // Formula results, Booleans and errors, which freexl does not give.
    bool biffOk = false;
    // The file is read a second time here, on its own, apart from freexl.
    std::vector<BiffCells> extra = readBiffCells(path, book.date1904, biffOk);
    for (WorkbookSheet &sheet : book.sheets) {
        // When the records cannot be read at all, every sheet gets the same note in place of cell
        // names.
        if (!biffOk) {
            sheet.unreadable << WorkbookMessages::tr("the results of formulas and the true/false cells");
            continue;
        }
        // Sheets are matched by name, not by position, because the BIFF list holds only sheets
        // whose type byte is 0. A sheet with no match keeps only freexl's cells.
        auto it = std::find_if(extra.begin(), extra.end(),
                               [&](const BiffCells &b) { return b.sheet == sheet.name; });
        if (it == extra.end())
            continue;
        for (auto &[row, column, cell] : it->cells) {
            if (rowLimit >= 0 && row >= rowLimit) {
                book.limited = true;
                continue;
            }
            // setCell replaces any cell freexl put at the same position and charges the budget
            // only for new slots.
            setCell(sheet, budget, row, column, std::move(cell));
        }
        sheet.unreadable << it->unreadable;
    }
    return book;
}

} // namespace

// Rows are ragged, so the widest row gives the column count; a sheet with no rows gives 0.
int WorkbookSheet::columnCount() const
{
    std::size_t n = 0;
    for (const auto &r : rows)
        n = std::max(n, r.size());
    return int(n);
}

// Any position outside the stored rows, or beyond a row's stored cells, returns EmptyCell, so a
// caller can ask for any rectangle.
const WorkbookCell &WorkbookSheet::cell(int row, int column) const
{
    if (row < 0 || column < 0 || std::size_t(row) >= rows.size())
        return EmptyCell;
    const auto &r = rows[std::size_t(row)];
    return std::size_t(column) < r.size() ? r[std::size_t(column)] : EmptyCell;
}

Workbook Workbook::read(const QString &path, int rowLimit)
{
    // The extension is compared in lower case, so "BOOK.XLSX" reads as xlsx; the format is chosen
    // by the name alone, not by the content.
    const QString ext = QFileInfo(path).suffix().toLower();
    // A missing path or a directory fails here with the cannot-be-opened message, before any
    // reader runs.
    if (!QFileInfo(path).isFile())
        throw WorkbookError(WorkbookMessages::tr("%1 cannot be opened.").arg(QFileInfo(path).fileName()));
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm"))
        return readXlsx(path, rowLimit);
    if (ext == QLatin1String("ods"))
        return readOds(path, rowLimit);
    if (ext == QLatin1String("xls"))
        return readXls(path, rowLimit);
    // Any other extension gets a message of its own.
    throw WorkbookError(
        WorkbookMessages::tr("%1 cannot be read on this system.").arg(QFileInfo(path).fileName()));
}

QString WorkbookCellText(const WorkbookCell &cell)
{
    switch (cell.kind) {
    case WorkbookCell::Empty:
        return {};
    case WorkbookCell::Number:
        // Whole numbers below 1e15 in magnitude print as integers, so 42.0 gives "42". Other
        // numbers use the shortest text that reads back to the same double: 0.1 gives "0.1" and
        // 1e20 gives "1e+20".
        if (cell.number == std::floor(cell.number) && std::abs(cell.number) < 1e15)
            return QString::number(qint64(cell.number));
        return QString::number(cell.number, 'g', QLocale::FloatingPointShortest);
    case WorkbookCell::Date: {
        const QDateTime dt = SerialToDateTime(cell.number);
        const QTime t = dt.time();
        // A serial in [0, 1) prints as a time alone. A serial whose time is midnight prints only
        // the ISO date, and any other prints the date, a space and the time.
        if (cell.number >= 0 && cell.number < 1) // a time of day without a date
            return t.toString(QStringLiteral("hh:mm:ss"));
        if (t.msecsSinceStartOfDay() == 0)
            return dt.date().toString(Qt::ISODate);
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
    }
    case WorkbookCell::Boolean:
        // Any nonzero number reads as "True", and zero as "False".
        return cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case WorkbookCell::Text:
    case WorkbookCell::Error:
        return cell.text;
    }
    return {};
}

QString WorkbookColumnName(int column)
{
    QString name;
    // Bijective base 26: column 0 gives "A" and 25 gives "Z". Column 26 gives c = 27, so (27-1)%26
    // = 0 makes the last letter "A", and then c = 1 adds another "A", giving "AA"; column 27 gives
    // "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(char16_t('A' + (c - 1) % 26)));
    return name;
}

// Writes rows firstRow..lastRow and columns firstColumn..lastColumn, both inclusive, as UTF-8 with
// a byte-order mark, a tab between cells and CRLF after each row. Positions outside the sheet's
// cells come out as empty fields. A failed open or write throws AppError with the writer's
// message, and commit is called only after every write has succeeded.
void WriteWorkbookTabFile(const WorkbookSheet &sheet, int firstRow, int firstColumn, int lastRow,
                          int lastColumn, const QString &path)
{
    AtomicFileWriter file;
    // The error is built at the moment of failure, so it carries the writer's errorString as it
    // stands then.
    const auto failed = [&] {
        return AppError(WorkbookMessages::tr("Cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(path))
        throw failed();
    QByteArray out("\xEF\xBB\xBF");
    QString line;
    for (int r = firstRow; r <= lastRow; ++r) {
        line.clear();
        for (int c = firstColumn; c <= lastColumn; ++c) {
            if (c > firstColumn)
                line += QLatin1Char('\t');
            QString text = WorkbookCellText(sheet.cell(r, c));
            // A field holding a tab, a quote, a CR or an LF is quoted and its quotes are doubled,
            // so a"b becomes "a""b"; other fields are written as they stand.
            if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('"')) ||
                text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
                text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                line += QLatin1Char('"') + text + QLatin1Char('"');
            } else {
                line += text;
            }
        }
        out += line.toUtf8();
        out += "\r\n";
        // The buffer is written out each time it passes 1 MiB, which bounds memory for large
        // ranges; the remainder is written just before commit.
        if (out.size() > (1 << 20)) {
            if (!file.write(out))
                throw failed();
            out.clear();
        }
    }
    if (!file.write(out) || !file.commit())
        throw failed();
}

} // namespace corvanel
