#pragma once
// A one-sheet .xlsx workbook written through libxlsxwriter. The workbook is built in a private
// folder (the library keeps its parts in temporary files there) and put in place atomically
// by finish(); an object destroyed without finish() leaves the target as it was.
//
// Texts: a literal "_xHHHH_" is escaped so that it reads back as typed; a text longer than a
// cell holds (32,767 characters) is cut to what fits and counted (cutTexts()). Numbers are
// written under the C locale whatever the user's locale is.

#include "platform/text/AppError.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

class QTemporaryDir;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace corvanel
{

class XlsxWriteError : public AppError
{
  public:
    using AppError::AppError;
};

class XlsxWriter
{
  public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxCellText = 32767; // characters (and UTF-8 bytes) of one cell

    // Starts a workbook whose work files go under tempFolder ('' for the system's). Throws
    // XlsxWriteError when it cannot be started.
    explicit XlsxWriter(const QString &tempFolder = QString());
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // The width of a column in characters; before the first row is written.
    void setColumnWidth(int column, double width);
    // Cells, rows and columns from 0. A write outside the sheet or a failure of the library
    // throws XlsxWriteError.
    void writeText(int row, int column, const QString &text, bool bold = false);
    // numberFormat: an Excel format ("0.00", "0%"); '' for the general one.
    void writeNumber(int row, int column, double value, const QString &numberFormat = QString());
    void writeBoolean(int row, int column, bool value);
    void writeDate(int row, int column, const QDate &date);
    void writeDateTime(int row, int column, const QDateTime &when);

    // Texts cut to the cell's size so far.
    int cutTexts() const { return m_cut; }

    // Closes the workbook and moves it to path, replacing what was there. Throws
    // XlsxWriteError (the old file stays). Called once.
    void finish(const QString &path);

  private:
    struct NumericCLocale;
    lxw_format *numberFormat(const QString &format);
    void check(int error, const QString &what);

    std::unique_ptr<NumericCLocale> m_locale; // first made, last gone
    std::unique_ptr<QTemporaryDir> m_work;
    QByteArray m_target;
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    QHash<QString, lxw_format *> m_formats;
    int m_cut = 0;
};

// A text for a workbook cell: a literal "_xHHHH_" escaped ("_x005F_xHHHH_").
QString EscapeXlsxText(const QString &text);
// The text cut so that it fits a cell (at most MaxCellText characters and UTF-8 bytes, never
// splitting a surrogate pair); cut tells whether anything was taken away.
QString FitXlsxCell(const QString &text, bool *cut = nullptr);

} // namespace corvanel
