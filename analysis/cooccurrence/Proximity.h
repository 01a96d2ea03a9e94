#pragma once
// The proximity of one item to all others: the table (co-occurs, does not, is absent,
// similarity, bar of bullets), largest similarity first, and the graph lines in which more
// similar items stand further left.

#include "analysis/cooccurrence/Similarity.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

struct ProximityRow {
    QString name;
    QString cooccurs, doNot, isAbsent, similarityText, bar;
    double similarity = 0;
};

// The rows of item q (0-based): every other item that co-occurs with it (a first field above 0),
// sorted by similarity, largest first (ties keep item order).
std::vector<ProximityRow> ProximityRows(const SimilarityResult &r, int q, QChar decimalPoint);

// Column 4's header for codes: the "Index:" entry up to its first blank and its first
// apostrophe ("Jaccard's coefficient (occurrence)" gives "Jaccard").
QString ProximityIndexHeader(const QString &indexEntry);

// The blanks before a name of similarity s in the graph: scale - Round(scale * s) + 2.
int ProximityBlanks(double similarity, int scale);

// The graph: a blank and the chosen name, then each row's name after ProximityBlanks blanks.
QStringList ProximityGraphLines(const QString &chosen, const std::vector<ProximityRow> &rows, int scale);

// The x of tick i (0..10) of the scale above the graph: the width of
// scale - Round(scale * (1 - 0.1 i)) + 2 blanks, given the width of one blank.
int ProximityTickOffset(int i, int scale, int blankWidth);

} // namespace corvanel
