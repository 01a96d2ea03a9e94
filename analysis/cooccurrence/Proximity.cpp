/*
 * Turns one item's row of a similarity result into table rows and text-graph lines. ProximityRows
 * builds the table sorted by similarity, and ProximityGraphLines indents each row's name by
 * ProximityBlanks. ProximityTickOffset uses the same formula, so the scale's ticks line up with
 * the names.
 */
#include "analysis/cooccurrence/Proximity.h"

#include "platform/text/Rounding.h"

#include <algorithm>

namespace corvanel
{

namespace
{

// A count as CROSS.DAT writes it: whole numbers without decimals, others with 3.
QString CountText(double v, QChar point)
{
    // A value equal to its truncation prints without decimals: 4.0 gives "4", and 2.5 gives
    // "2.500" with the given point.
    if (v == double(static_cast<long long>(v)))
        return QString::number(static_cast<long long>(v));
    QString t = QString::number(v, 'f', 3);
    t.replace(QLatin1Char('.'), point);
    return t;
}

} // namespace

std::vector<ProximityRow> ProximityRows(const SimilarityResult &r, int q, QChar point)
{
    std::vector<ProximityRow> rows;
    if (q < 0 || q >= r.n || r.n < 2)
        return rows;
    // For cases the counts are presence flags: the diagonal counts as 1, and a pair co-occurs when
    // its similarity is nonzero. The do-not and is-absent columns are then 0.
    const double dq = r.cases ? 1.0 : double(r.cooc(q, q));
    for (int o = 0; o < r.n; ++o) {
        if (o == q)
            continue;
        const double similarity =
            r.cases ? (r.similarityExact.empty() ? double(r.sim(q, o))
                                                 : r.similarityExact[std::size_t(q) * r.n + o])
                    : double(r.sim(q, o));
        const double c = r.cases ? (r.sim(q, o) != 0.0f ? 1.0 : 0.0) : double(r.cooc(q, o));
        if (c <= 0)
            continue;
        const double oo = r.cases ? 1.0 : double(r.cooc(o, o));
        ProximityRow row;
        row.name = r.items[o];
        row.cooccurs = CountText(c, point);
        row.doNot = CountText(oo - c, point);
        row.isAbsent = CountText(dq - c, point);
        row.similarityText = QString::number(similarity, 'f', 3).replace(QLatin1Char('.'), point);
        // Fifty bullets stand for similarity 1, so 0.5 gives 25.
        row.bar = QString(int(Round(similarity * 50)), QChar(0x2022));
        row.similarity = similarity;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ProximityRow &a, const ProximityRow &b) {
        return a.similarity > b.similarity;
    });
    return rows;
}

QString ProximityIndexHeader(const QString &indexEntry)
{
    QString t = indexEntry;
    const int blank = int(t.indexOf(QLatin1Char(' ')));
    if (blank >= 0)
        t.truncate(blank);
    const int apostrophe = int(t.indexOf(QLatin1Char('\'')));
    if (apostrophe >= 0)
        t.truncate(apostrophe);
    return t;
}

int ProximityBlanks(double similarity, int scale)
{
    // With scale 50, similarity 0.8 gives 50 - 40 + 2 = 12 blanks, 1 gives 2 and 0 gives 52.
    return scale - int(Round(scale * similarity)) + 2;
}

QStringList ProximityGraphLines(const QString &chosen, const std::vector<ProximityRow> &rows, int scale)
{
    QStringList lines;
    lines.append(QLatin1Char(' ') + chosen);
    for (const ProximityRow &row : rows) {
        const int blanks = ProximityBlanks(row.similarity, scale);
        // A blank count below 0 is taken as none.
        lines.append(QString(std::max(0, blanks), QLatin1Char(' ')) + row.name);
    }
    return lines;
}

int ProximityTickOffset(int i, int scale, int blankWidth)
{
    // Tick i sits at similarity 1 - 0.1 i, the offset ProximityBlanks gives: with scale 50, tick 0
    // is 2 blanks in and tick 10 is 52.
    return (scale - int(Round(scale * (1 - 0.1 * i))) + 2) * blankWidth;
}

} // namespace corvanel
