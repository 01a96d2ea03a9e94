#pragma once
// The coding walk's document form (the analyses' input): one document's codings in document order.

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace corvanel
{

struct AnalysisSegment {
    QString name;
    QString code;
    QString coder;
    int startPos = 0, endPos = 0;
    int startPara = 0, endPara = 0;
    int words = 0;
    QString text;
};

struct AnalysisDocument {
    int recNo = 0;
    int field = -1;
    int slot = 0;
    int words = 0;
    std::vector<AnalysisSegment> segments;
};

} // namespace corvanel
