#pragma once
// The data-file conversion engine: readers of other programs' data files behind one call
// shape. A reader is opened by its format code, gives the file's dictionary (its columns),
// then transfers one record at a time: transfer() returns 0 for a record, -1 at the end of
// the data, and a code below -1 on an error (lastError() says what went wrong). close() ends
// the reading; rewind() starts the records again, for readers that take two passes.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace corvanel
{

// Format codes of the readers.
enum DataFormat : int {
    FormatDelimited = 1, // delimited text: .TAB (tab only), .CSV and .DAT
    FormatSpss = 2,      // SPSS system files (.sav, .zsav) and portable files (.por)
};

// Result codes of open() and transfer().
enum ConversionCode : int {
    ConversionOk = 0,
    ConversionEnd = -1,
    ConversionOpenFailed = -2, // the file cannot be opened or read
    ConversionBadFile = -3,    // the file is not of the format, or is damaged
    ConversionStopped = -4,    // stopped by the caller
    ConversionUnknownFormat = -5,
};

// The kind of a column's values.
enum class ColumnKind { Text, Number, Date };

struct ConversionColumn {
    QString name;  // as the file names it
    QString label; // the column's label ('' when none)
    ColumnKind kind = ColumnKind::Text;
    QString format;   // the file's own format text ("F8.2", "DATE11", "A20"; '' for text files)
    int width = 0;    // text: storage width in bytes; numbers: the print width
    int decimals = 0; // numbers: the decimals of the format
    // Value labels: the value (numbers written with "." and no trailing zeros, texts as they
    // are) and its label.
    std::vector<std::pair<QString, QString>> valueLabels;
};

struct ConversionValue {
    bool missing = true;
    double number = 0; // Number; Date: days since 30 December 1899 (with the time as a fraction)
    QString text;      // Text
};

// Options of the delimited-text reader.
struct DelimitedOptions {
    bool tabOnly = false; // a .TAB file: only a tab ends a field
    // Every line is a record, also an empty one or one beginning with "*": the intermediate file
    // of a workbook or a table, whose rows are all data (the comment rule is for text files that
    // people write).
    bool keepEveryLine = false;
};

class DataFileReader
{
  public:
    virtual ~DataFileReader() = default;
    // Opens the file and reads its dictionary. Returns a ConversionCode.
    virtual int open(const QString &path) = 0;
    virtual const std::vector<ConversionColumn> &dictionary() const = 0;
    // The number of records the file announces; -1 when unknown.
    virtual qint64 recordCount() const { return -1; }
    // The next record into values (one per column of the dictionary).
    virtual int transfer(std::vector<ConversionValue> &values) = 0;
    // Starts the records again from the first. Returns a ConversionCode.
    virtual int rewind() = 0;
    virtual void close() = 0;
    QString lastError() const { return m_error; }

  protected:
    QString m_error;
};

// A reader for a format code; nullptr for an unknown code.
std::unique_ptr<DataFileReader> CreateDataFileReader(int formatCode, const DelimitedOptions &options = {});

} // namespace corvanel
