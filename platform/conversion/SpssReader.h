#pragma once
// The SPSS reader of the conversion engine, on libreadstat: system files (.sav, compressed or
// not, and .zsav) and portable files (.por), chosen by the file's extension.
//
// The dictionary gives each variable's name, label, format, width, decimals and value labels.
// Date formats (DATE, ADATE, EDATE, JDATE, SDATE, DATETIME, MOYR, QYR, WKYR) make date
// columns whose values are day numbers counted from 30 December 1899; TIME, DTIME, WKDAY,
// MONTH and every other numeric format stay numbers. System-missing numbers, and texts of a
// file without data, are missing.
//
// readstat pushes the whole file through callbacks; a worker thread runs it and hands the
// records over one at a time, so the records can be pulled by transfer().

#include "platform/conversion/DataFileReader.h"

#include <memory>

namespace corvanel
{

class SpssReader : public DataFileReader
{
  public:
    SpssReader();
    ~SpssReader() override;
    int open(const QString &path) override;
    const std::vector<ConversionColumn> &dictionary() const override;
    qint64 recordCount() const override;
    int transfer(std::vector<ConversionValue> &values) override;
    int rewind() override;
    void close() override;

    struct Impl;

  private:
    std::unique_ptr<Impl> d;
};

// Whether an SPSS format text ("DATE11", "SDATE10", "TIME8") is one of the date formats.
bool IsSpssDateFormat(const QString &format);

} // namespace corvanel
