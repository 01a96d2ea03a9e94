/*
 * Builds a one-sheet .xlsx through libxlsxwriter inside a private temporary folder, then copies
 * the finished file to its destination in one atomic replacement. The constructor sets the C
 * numeric locale first, then creates the folder, the workbook, its sheet and the shared bold and
 * date formats. The write methods place cells, escaping and fitting texts first and creating
 * number formats on first use. Each library status passes through check, which turns a failure
 * into an XlsxWriteError naming the row, and finish closes the workbook and copies it out as the
 * last call.
 */
#include "platform/conversion/XlsxWriter.h"

#include "platform/text/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <clocale>
#include <string>

namespace corvanel
{

namespace
{

// Gives tr() under the XlsxWriter context to the code of this file, which has no QObject.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(XlsxWriter)
};

} // namespace

// The library formats numbers with the C library, which follows the user's locale once the
// application has set it: "0,125" would not read back. The C numeric locale holds for the
// workbook's whole life, from its start to its close.
struct XlsxWriter::NumericCLocale {
    std::string saved;
    NumericCLocale()
    {
        if (const char *old = std::setlocale(LC_NUMERIC, nullptr))
            saved = old;
        std::setlocale(LC_NUMERIC, "C");
    }
    // Restores the locale saved at construction, or "C" when setlocale reported none.
    ~NumericCLocale() { std::setlocale(LC_NUMERIC, saved.empty() ? "C" : saved.c_str()); }
};

QString EscapeXlsxText(const QString &text)
{
    // Captures all of "_xHHHH_" but its first underscore, so "_x0041_" becomes "_x005F_x0041_", an
    // encoded underscore followed by the rest as typed.
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    // A text without "_x" cannot match, so it is returned without running the expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out = text;
    out.replace(escape, QStringLiteral("_x005F_\\1"));
    return out;
}

QString FitXlsxCell(const QString &text, bool *cut)
{
    if (cut)
        *cut = false;
    // Each UTF-16 unit takes at most 3 UTF-8 bytes (a pair takes 4 for 2 units), so up to 10,922
    // units is at most 32,766 bytes and fits without encoding; a longer text must pass both
    // counts.
    if (text.size() <= XlsxWriter::MaxCellText / 3 ||
        (text.size() <= XlsxWriter::MaxCellText && text.toUtf8().size() <= XlsxWriter::MaxCellText))
        return text;
    qsizetype n = 0;
    qsizetype bytes = 0;
    // Counts UTF-8 bytes per code point and stops before the one that would pass either limit, so
    // a pair is never split: 32,766 ASCII characters then an emoji stop at n = 32,766, as the pair
    // would need 4 more bytes.
    while (n < text.size() && n < XlsxWriter::MaxCellText) {
        const char32_t c = text.at(n).unicode();
        const bool pair = QChar::isHighSurrogate(c) && n + 1 < text.size() && text.at(n + 1).isLowSurrogate();
        const int size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        const qsizetype units = pair ? 2 : 1;
        if (bytes + size > XlsxWriter::MaxCellText || n + units > XlsxWriter::MaxCellText)
            break;
        bytes += size;
        n += units;
    }
    // True only when something was dropped; a text that fits returned above with cut false.
    if (cut)
        *cut = n < text.size();
    return text.left(n);
}

XlsxWriter::XlsxWriter(const QString &tempFolder) : m_locale(std::make_unique<NumericCLocale>())
{
    const QString base = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
    // QTemporaryDir fills the XXXXXX with random characters and removes the folder with its
    // contents when destroyed.
    m_work = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("xlsx-XXXXXX")));
    if (!m_work->isValid())
        throw XlsxWriteError(Text::tr("The workbook cannot be started in %1.").arg(base));
    m_target = QFile::encodeName(m_work->filePath(QStringLiteral("book.xlsx")));
    m_tmpdir = QFile::encodeName(m_work->path());
    lxw_workbook_options options{};
    options.tmpdir = m_tmpdir.data();
    m_book = workbook_new_opt(m_target.constData(), &options);
    if (!m_book)
        throw XlsxWriteError(Text::tr("The workbook cannot be started in %1.").arg(base));
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    m_bold = workbook_add_format(m_book);
    m_date = workbook_add_format(m_book);
    m_dateTime = workbook_add_format(m_book);
    // The workbook is closed here and m_book cleared, so the destructor does not close it a second
    // time.
    if (!m_sheet || !m_bold || !m_date || !m_dateTime) {
        workbook_close(m_book);
        m_book = nullptr;
        throw XlsxWriteError(Text::tr("The workbook cannot be started in %1.").arg(base));
    }
    format_set_bold(m_bold);
    format_set_num_format(m_date, "yyyy-mm-dd");
    format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
}

XlsxWriter::~XlsxWriter()
{
    if (m_book)
        workbook_close(m_book); // writes into the private folder, which goes with it
}

void XlsxWriter::check(int error, const QString &what)
{
    if (error != LXW_NO_ERROR)
        throw XlsxWriteError(Text::tr("The workbook cannot hold %1: %2")
                                 .arg(what, QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

lxw_format *XlsxWriter::numberFormat(const QString &format)
{
    // A null format gives the library's general number format.
    if (format.isEmpty())
        return nullptr;
    // A new key inserts a null pointer through this reference, so each distinct format string gets
    // one library format, reused afterwards.
    lxw_format *&f = m_formats[format];
    if (!f) {
        f = workbook_add_format(m_book);
        if (!f)
            throw XlsxWriteError(Text::tr("The workbook cannot hold the number format %1.").arg(format));
        format_set_num_format(f, format.toUtf8().constData());
    }
    return f;
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr),
          Text::tr("the width of column %1").arg(column + 1));
}

void XlsxWriter::writeText(int row, int column, const QString &text, bool bold)
{
    bool cut = false;
    // Escaping can lengthen a text by 6 characters per match, so fitting comes after it and the
    // written text stays within a cell.
    const QString fitted = FitXlsxCell(EscapeXlsxText(text), &cut);
    if (cut)
        ++m_cut;
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), fitted.toUtf8().constData(),
                                 bold ? m_bold : nullptr),
          Text::tr("the text of row %1").arg(row + 1));
}

void XlsxWriter::writeNumber(int row, int column, double value, const QString &format)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, numberFormat(format)),
          Text::tr("the number of row %1").arg(row + 1));
}

void XlsxWriter::writeBoolean(int row, int column, bool value)
{
    check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, nullptr),
          Text::tr("the value of row %1").arg(row + 1));
}

void XlsxWriter::writeDate(int row, int column, const QDate &date)
{
    // With no time of day the serial is a whole day, shown through the date-only format.
    lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when, m_date),
          Text::tr("the date of row %1").arg(row + 1));
}

void XlsxWriter::writeDateTime(int row, int column, const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Milliseconds are carried as a fraction of the seconds.
    lxw_datetime when{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when, m_dateTime),
          Text::tr("the date of row %1").arg(row + 1));
}

void XlsxWriter::finish(const QString &path)
{
    const auto cannot = [&] { return XlsxWriteError(Text::tr("Cannot write the file %1.").arg(path)); };
    if (!m_book)
        throw cannot();
    const lxw_error closed = workbook_close(m_book); // frees the workbook in every case
    m_book = nullptr;
    if (closed != LXW_NO_ERROR)
        throw cannot();
    QFile written(QFile::decodeName(m_target));
    if (!written.open(QIODevice::ReadOnly))
        throw cannot();
    // The whole file is read into memory and handed to ReplaceFileAtomically in one piece.
    const QByteArray bytes = written.readAll();
    if (written.error() != QFileDevice::NoError || !ReplaceFileAtomically(path, bytes))
        throw cannot();
}

} // namespace corvanel
