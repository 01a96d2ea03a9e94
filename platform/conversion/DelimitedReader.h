#pragma once
// The delimited-text reader of the conversion engine.
//
// One record per line; a line that is empty or begins with "*" is no record. In a tab-only
// file (.TAB) a tab ends a field. In other files the separator is found on the first record:
// a comma when it holds one outside quotes, else a tab when it holds one, else blanks (a run
// of blanks and tabs is one separator); blanks around an unquoted value are dropped. Quoted
// fields follow the usual rules: a separator, a line break or a doubled quote inside the
// quotes belongs to the value. The file is read as UTF-8 when it carries a byte-order mark
// or is valid UTF-8, else as cp1252.
//
// The dictionary has one text column per field of the first record, named by the field's
// text; transfer() gives every record from that first one on. Fields beyond the first
// record's count are not read; overflowRecords() counts the records that had such fields.

#include "platform/conversion/DataFileReader.h"

#include <QByteArray>
#include <QFile>

namespace corvanel
{

class DelimitedReader : public DataFileReader
{
  public:
    explicit DelimitedReader(const DelimitedOptions &options = {}) : m_options(options) {}
    ~DelimitedReader() override;
    int open(const QString &path) override;
    const std::vector<ConversionColumn> &dictionary() const override { return m_columns; }
    int transfer(std::vector<ConversionValue> &values) override;
    int rewind() override;
    void close() override;

    bool utf8() const { return m_utf8; }
    char separator() const { return m_separator; } // ' ' for blanks
    qint64 overflowRecords() const { return m_overflowRecords; }
    qint64 firstOverflowLine() const { return m_firstOverflowLine; }
    // Line number (from 1) where the last record transferred began.
    qint64 recordLine() const { return m_recordLine; }
    // The bytes read so far and in all (for progress).
    qint64 position() const { return m_pos; }
    qint64 size() const { return m_size; }

    // Splits the next record into raw fields; false at the end of the data.
    bool nextRecord(std::vector<QString> &fields);

  private:
    void decode(const char *p, qsizetype n, QString &out) const;
    DelimitedOptions m_options;
    QFile m_file;
    QByteArray m_buffer; // when the file cannot be mapped
    const char *m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_start = 0; // after a byte-order mark
    qint64 m_pos = 0;
    qint64 m_line = 1;
    qint64 m_recordLine = 0;
    bool m_utf8 = false;
    char m_separator = ',';
    std::vector<ConversionColumn> m_columns;
    std::vector<QString> m_fields;
    QByteArray m_quoted; // a quoted value's bytes
    qint64 m_overflowRecords = 0;
    qint64 m_firstOverflowLine = 0;
    bool m_countOverflow = true;
};

// Whether bytes are well-formed UTF-8.
bool IsValidUtf8(const char *data, qint64 size);

} // namespace corvanel
