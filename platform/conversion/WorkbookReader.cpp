#include "platform/conversion/WorkbookReader.h"

#include "platform/text/DateSerial.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvanel
{

namespace
{

// The messages of the workbook reader.
class WorkbookMessages
{
    Q_DECLARE_TR_FUNCTIONS(WorkbookMessages)
};

const WorkbookCell EmptyCell;

// The largest number of cells a sheet may hold in all, so that a repeated row or cell cannot
// blow up into billions of cells.
constexpr qint64 MaxSheetCells = qint64(50) * 1000 * 1000;
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// ---- zip ----

// One entry of a zip archive read as it inflates, so that a sheet is parsed row by row without
// being held whole. The inflated size is capped: past the cap the reading fails.
class ZipEntryDevice : public QIODevice
{
  public:
    explicit ZipEntryDevice(zip_file_t *file) : m_file(file) { QIODevice::open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    bool tooLarge() const { return m_tooLarge; }
    bool failed() const { return m_failed; }

  protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_tooLarge || m_failed)
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        m_total += got;
        if (m_total > Workbook::MaxEntrySize) {
            m_tooLarge = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

  private:
    zip_file_t *m_file;
    qint64 m_total = 0;
    bool m_tooLarge = false;
    bool m_failed = false;
};

class ZipArchive
{
  public:
    explicit ZipArchive(const QString &path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip)
            throw WorkbookError(
                WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(QFileInfo(path).fileName()));
    }
    ~ZipArchive() { zip_discard(m_zip); }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }

    // The entry as a device, its announced size checked first.
    std::unique_ptr<ZipEntryDevice> open(const QString &name) const
    {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0)
            throw damaged();
        if ((st.valid & ZIP_STAT_SIZE) && st.size > quint64(Workbook::MaxEntrySize))
            throw tooLarge(name);
        zip_file_t *file = zip_fopen(m_zip, n.constData(), 0);
        if (!file)
            throw damaged();
        auto device = std::make_unique<ZipEntryDevice>(file);
        device->setObjectName(name);
        return device;
    }

    // Throws when the reading of an entry went wrong.
    void check(const QXmlStreamReader &xml, const ZipEntryDevice &device) const
    {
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
        return WorkbookError(WorkbookMessages::tr("%1 cannot be read: its part %2 is larger than %3 MB.")
                                 .arg(QFileInfo(m_path).fileName(), name)
                                 .arg(Workbook::MaxEntrySize / (1024 * 1024)));
    }

    QString m_path;
    zip_t *m_zip = nullptr;
};

void setCell(WorkbookSheet &sheet, qint64 &cells, int row, int column, WorkbookCell &&cell)
{
    if (row < 0 || column < 0 || row >= MaxRows || column >= MaxColumns)
        return;
    if (std::size_t(row) >= sheet.rows.size())
        sheet.rows.resize(std::size_t(row) + 1);
    auto &r = sheet.rows[std::size_t(row)];
    if (std::size_t(column) >= r.size()) {
        cells += qint64(column) + 1 - qint64(r.size());
        if (cells > MaxSheetCells)
            throw WorkbookError(WorkbookMessages::tr("The sheet %1 holds too many cells.").arg(sheet.name));
        r.resize(std::size_t(column) + 1);
    }
    r[std::size_t(column)] = std::move(cell);
}

// ---- xlsx ----

// Whether a number format shows a date or a time: a built-in date format, or a format whose
// codes (outside quotes, brackets and escapes) hold a day, month, year, hour or second.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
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
            ++i;
        } else if (c == QLatin1Char('[')) {
            // [h], [mm], [ss] are elapsed times; colours and conditions are not dates.
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("mm") ||
                inner == QLatin1String("ss"))
                return true;
            if (end < 0)
                return false;
            i = end;
            ++bracket;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
                l == QLatin1Char('h') || l == QLatin1Char('s'))
                return true;
            if (c == QLatin1Char(';'))
                break; // the first section decides
        }
    }
    return false;
}

int columnOfReference(QStringView ref, int &row)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter(); ++i) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (column > MaxColumns)
            return -1;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    if (!ok)
        row = -1;
    return column - 1;
}

// Text of an <si> or <is> element: its <t> texts, phonetic runs left out.
QString readRichText(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
                continue;
            }
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // Escaped characters: "_x000D_" stands for a carriage return and so on.
    if (text.contains(QLatin1String("_x"))) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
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

QString resolveTarget(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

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
                book.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                SheetRef ref;
                ref.name = xml.attributes().value(QLatin1String("name")).toString();
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                        ref.relation = a.value().toString();
                refs.push_back(ref);
            }
        }
        zip.check(xml, *in);
    }
    QHash<QString, QString> targets;
    {
        const auto in = zip.open(QStringLiteral("xl/_rels/workbook.xml.rels"));
        QXmlStreamReader xml(in.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
        }
        zip.check(xml, *in);
    }

    // Shared strings.
    std::vector<QString> shared;
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        const auto in = zip.open(QStringLiteral("xl/sharedStrings.xml"));
        QXmlStreamReader xml(in.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared.push_back(readRichText(xml));
        }
        zip.check(xml, *in);
    }

    // Styles: which cell formats show dates.
    std::vector<bool> dateStyle;
    if (zip.contains(QStringLiteral("xl/styles.xml"))) {
        const auto in = zip.open(QStringLiteral("xl/styles.xml"));
        QXmlStreamReader xml(in.get());
        QHash<int, QString> formats;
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
        const QString target = targets.value(ref.relation);
        if (target.isEmpty() || !zip.contains(target))
            throw zip.damaged();
        const auto in = zip.open(target);
        QXmlStreamReader xml(in.get());
        qint64 cells = 0;
        int row = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                row = ok ? r - 1 : row + 1;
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
            if (column < 0) {
                column = row >= 0 && std::size_t(row) < sheet.rows.size()
                             ? int(sheet.rows[std::size_t(row)].size())
                             : 0;
                cellRow = row;
            }
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString value;
            QString inlineText;
            bool hasValue = false;
            bool hasInline = false;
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
                    inlineText = readRichText(xml);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            WorkbookCell cell;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qsizetype index = value.toLongLong(&ok);
                if (hasValue && ok && index >= 0 && std::size_t(index) < shared.size()) {
                    cell.kind = WorkbookCell::Text;
                    cell.text = shared[std::size_t(index)];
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
                    cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
                }
            } else if (type == QLatin1String("e")) {
                if (hasValue) {
                    cell.kind = WorkbookCell::Error;
                    cell.text = value;
                }
            } else if (hasValue && !value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok) {
                    const bool date =
                        style >= 0 && std::size_t(style) < dateStyle.size() && dateStyle[std::size_t(style)];
                    cell.kind = date ? WorkbookCell::Date : WorkbookCell::Number;
                    cell.number = date && book.date1904 ? d + 1462 : d;
                }
            } else if (type == QLatin1String("d") && hasValue) {
                const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                if (dt.isValid()) {
                    cell.kind = WorkbookCell::Date;
                    cell.number = DateTimeToSerial(dt);
                }
            }
            if (cell.kind != WorkbookCell::Empty)
                setCell(sheet, cells, cellRow, column, std::move(cell));
        }
        zip.check(xml, *in);
        book.sheets.push_back(std::move(sheet));
    }
    if (book.sheets.empty())
        throw zip.damaged();
    return book;
}

// ---- ods ----

double odsDateSerial(const QString &text, bool &ok)
{
    QDateTime dt = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    ok = dt.isValid();
    return ok ? DateTimeToSerial(dt) : 0;
}

// "PT13H30M00S" as a fraction of a day.
double odsTimeFraction(const QString &text, bool &ok)
{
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
QString readOdsText(QXmlStreamReader &xml)
{
    QString text;
    int paragraphs = 0;
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const QStringView n = xml.name();
            if (n == QLatin1String("p")) {
                if (paragraphs++ > 0)
                    text += QLatin1Char('\n');
            } else if (n == QLatin1String("s")) {
                const int count =
                    std::clamp(xml.attributes().value(QLatin1String("text:c")).toInt(), 1, 65535);
                text += QString(count, QLatin1Char(' '));
            } else if (n == QLatin1String("tab")) {
                text += QLatin1Char('\t');
            } else if (n == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
            } else if (n == QLatin1String("annotation")) {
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

Workbook readOds(const QString &path, int rowLimit)
{
    ZipArchive zip(path);
    Workbook book;
    const auto in = zip.open(QStringLiteral("content.xml"));
    QXmlStreamReader xml(in.get());
    WorkbookSheet *sheet = nullptr;
    qint64 cells = 0;
    int row = 0;
    int column = 0;
    int rowRepeat = 1;
    std::vector<std::pair<int, WorkbookCell>> rowCells; // the cells of the current row
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (sheet && xml.name() == QLatin1String("table-row")) {
                if (rowLimit >= 0 && row + rowRepeat > rowLimit && !rowCells.empty())
                    book.limited = true;
                if (!rowCells.empty()) {
                    const int repeat = std::min(rowRepeat, (rowLimit >= 0 ? rowLimit : MaxRows) - row);
                    for (int k = 0; k < repeat; ++k)
                        for (const auto &[c, cell] : rowCells) {
                            WorkbookCell copy = cell;
                            setCell(*sheet, cells, row + k, c, std::move(copy));
                        }
                }
                row += rowRepeat;
                rowCells.clear();
            } else if (xml.name() == QLatin1String("table")) {
                sheet = nullptr;
            }
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView n = xml.name();
        if (n == QLatin1String("table") && xml.namespaceUri().contains(QLatin1String(":table:"))) {
            book.sheets.emplace_back();
            sheet = &book.sheets.back();
            sheet->name = xml.attributes().value(QLatin1String("table:name")).toString();
            cells = 0;
            row = 0;
        } else if (sheet && n == QLatin1String("table-row")) {
            column = 0;
            rowRepeat =
                std::max(1, xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
        } else if (sheet && (n == QLatin1String("table-cell") || n == QLatin1String("covered-table-cell"))) {
            const QXmlStreamAttributes a = xml.attributes();
            const int repeat = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            const bool covered = n == QLatin1String("covered-table-cell");
            const QString type = a.value(QLatin1String("office:value-type")).toString();
            WorkbookCell cell;
            bool ok = false;
            if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
                type == QLatin1String("currency")) {
                cell.number = a.value(QLatin1String("office:value")).toDouble(&ok);
                cell.kind = ok ? WorkbookCell::Number : WorkbookCell::Empty;
            } else if (type == QLatin1String("date")) {
                cell.number = odsDateSerial(a.value(QLatin1String("office:date-value")).toString(), ok);
                cell.kind = ok ? WorkbookCell::Date : WorkbookCell::Empty;
            } else if (type == QLatin1String("time")) {
                cell.number = odsTimeFraction(a.value(QLatin1String("office:time-value")).toString(), ok);
                cell.kind = ok ? WorkbookCell::Number : WorkbookCell::Empty;
            } else if (type == QLatin1String("boolean")) {
                cell.kind = WorkbookCell::Boolean;
                cell.number = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true") ? 1 : 0;
            }
            const QString text = readOdsText(xml);
            if (type == QLatin1String("string") || (type.isEmpty() && !text.isEmpty())) {
                cell.kind = WorkbookCell::Text;
                cell.text = a.hasAttribute(QLatin1String("office:string-value"))
                                ? a.value(QLatin1String("office:string-value")).toString()
                                : text;
            }
            if (cell.kind != WorkbookCell::Empty && !covered) {
                const int count = std::min(repeat, MaxColumns - column);
                for (int k = 0; k < count; ++k)
                    rowCells.emplace_back(column + k, cell);
            }
            column += repeat;
        }
    }
    zip.check(xml, *in);
    if (book.sheets.empty())
        throw zip.damaged();
    return book;
}

// ---- xls ----

Workbook readXls(const QString &path, int rowLimit)
{
    const void *handle = nullptr;
    const QString file = QFileInfo(path).fileName();
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        throw WorkbookError(WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(file));
    }
    std::unique_ptr<const void, int (*)(const void *)> guard(handle, &freexl_close);
    Workbook book;
    unsigned int info = 0;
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
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            throw WorkbookError(WorkbookMessages::tr("%1 is damaged or is not a workbook.").arg(file));
        qint64 cells = 0;
        if (rowLimit >= 0 && rows > unsigned(rowLimit)) {
            rows = unsigned(rowLimit);
            book.limited = true;
        }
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
                    cell.number = odsDateSerial(t.left(10) + QLatin1Char('T') + t.mid(11), ok);
                    if (!ok)
                        cell.number = odsDateSerial(t, ok);
                    cell.kind = ok ? WorkbookCell::Date : WorkbookCell::Empty;
                    break;
                }
                case FREEXL_CELL_TIME: {
                    const QTime t = QTime::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate);
                    cell.kind = t.isValid() ? WorkbookCell::Number : WorkbookCell::Empty;
                    cell.number = t.msecsSinceStartOfDay() / 86400000.0;
                    break;
                }
                default:
                    break;
                }
                if (cell.kind != WorkbookCell::Empty)
                    setCell(sheet, cells, int(r), int(c), std::move(cell));
            }
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

} // namespace

int WorkbookSheet::columnCount() const
{
    std::size_t n = 0;
    for (const auto &r : rows)
        n = std::max(n, r.size());
    return int(n);
}

const WorkbookCell &WorkbookSheet::cell(int row, int column) const
{
    if (row < 0 || column < 0 || std::size_t(row) >= rows.size())
        return EmptyCell;
    const auto &r = rows[std::size_t(row)];
    return std::size_t(column) < r.size() ? r[std::size_t(column)] : EmptyCell;
}

Workbook Workbook::read(const QString &path, int rowLimit)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (!QFileInfo(path).isFile())
        throw WorkbookError(WorkbookMessages::tr("%1 cannot be opened.").arg(QFileInfo(path).fileName()));
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm"))
        return readXlsx(path, rowLimit);
    if (ext == QLatin1String("ods"))
        return readOds(path, rowLimit);
    if (ext == QLatin1String("xls"))
        return readXls(path, rowLimit);
    throw WorkbookError(
        WorkbookMessages::tr("%1 cannot be read on this system.").arg(QFileInfo(path).fileName()));
}

QString WorkbookCellText(const WorkbookCell &cell)
{
    switch (cell.kind) {
    case WorkbookCell::Empty:
        return {};
    case WorkbookCell::Number:
        if (cell.number == std::floor(cell.number) && std::abs(cell.number) < 1e15)
            return QString::number(qint64(cell.number));
        return QString::number(cell.number, 'g', QLocale::FloatingPointShortest);
    case WorkbookCell::Date: {
        const QDateTime dt = SerialToDateTime(cell.number);
        const QTime t = dt.time();
        if (t.msecsSinceStartOfDay() == 0)
            return dt.date().toString(Qt::ISODate);
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
    }
    case WorkbookCell::Boolean:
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
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(char16_t('A' + (c - 1) % 26)));
    return name;
}

void WriteWorkbookTabFile(const WorkbookSheet &sheet, int firstRow, int firstColumn, int lastRow,
                          int lastColumn, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(WorkbookMessages::tr("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
    QByteArray out("\xEF\xBB\xBF");
    QString line;
    for (int r = firstRow; r <= lastRow; ++r) {
        line.clear();
        for (int c = firstColumn; c <= lastColumn; ++c) {
            if (c > firstColumn)
                line += QLatin1Char('\t');
            QString text = WorkbookCellText(sheet.cell(r, c));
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
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                throw AppError(WorkbookMessages::tr("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
            out.clear();
        }
    }
    if (file.write(out) != out.size() || !file.commit())
        throw AppError(WorkbookMessages::tr("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
}

} // namespace corvanel
