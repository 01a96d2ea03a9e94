#pragma once
// The program's own chart file (".LXX"): the whole ChartData as a versioned JSON document
// {"format": "Corvanel Chart", "version": 1, ...}. Writing replaces the file atomically;
// reading a file that is not a chart file, or one of a newer version, raises ChartFileError
// with a message for the user.

#include "platform/charts/ChartData.h"
#include "platform/text/AppError.h"

#include <QByteArray>

namespace corvanel
{

class ChartFileError : public AppError
{
  public:
    using AppError::AppError;
};

inline constexpr int ChartFileVersion = 1;

QByteArray ChartToBytes(const ChartData &chart);
ChartData ChartFromBytes(const QByteArray &bytes);

void SaveChartFile(const QString &fileName, const ChartData &chart);
ChartData LoadChartFile(const QString &fileName);

} // namespace corvanel
