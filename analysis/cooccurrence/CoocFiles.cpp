/*
 * Builds each output file as one byte array in memory, then hands it to an atomic replace. Names
 * go through the code-page encoder with CR LF ends, and numbers go through to_chars in general
 * form with 15 significant digits, the point swapped for the chosen separator. WriteCoocFiles
 * writes the four files in a fixed order, and the first failure throws, leaving the later files
 * unwritten.
 */
#include "analysis/cooccurrence/CoocFiles.h"

#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Rounding.h"

#include <charconv>

namespace corvanel
{

namespace
{

void appendNumber(QByteArray &out, double value, char decimalPoint)
{
    char buf[64];
    // 64 bytes are more than a 15-digit general form with sign and exponent needs.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    // Only the '.' is replaced, e.g. 0.25 with ',' gives "0,25"; an exponent form such as 1e-07
    // keeps its letters.
    for (char *p = buf; p != res.ptr; ++p)
        if (*p == '.')
            *p = decimalPoint;
    out.append(buf, res.ptr - buf);
}

void appendInt(QByteArray &out, long long value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr - buf);
}

void appendLine(QByteArray &out, const QString &text)
{
    out.append(cp1252::encode(text));
    out.append("\r\n");
}

} // namespace

QByteArray GeneralNumber(double value, char decimalPoint)
{
    QByteArray out;
    appendNumber(out, value, decimalPoint);
    return out;
}

QByteArray CrossDatText(const SimilarityResult &r, char decimalPoint)
{
    const int n = r.n;
    QByteArray out;
    out.reserve(qsizetype(n) * n * 24 + n * 32 + 16);
    appendInt(out, n);
    out.append("\r\n");
    for (const QString &name : r.items)
        appendLine(out, name);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Cases: the diagonal line is fixed. Other lines give a 0/1 flag of whether the float
            // similarity is non-zero, then the similarity from similarityExact when that is
            // filled, else from the float matrix.
            if (r.cases) {
                if (i == j) {
                    out.append("1\t1\r\n");
                    continue;
                }
                const double s = r.similarityExact.empty() ? double(r.sim(i, j))
                                                           : r.similarityExact[std::size_t(i) * n + j];
                out.append(r.sim(i, j) != 0.0f ? "1\t" : "0\t");
                appendNumber(out, s, decimalPoint);
            } else if (i == j) {
                // Codes: a diagonal line gives the code's own count rounded to an integer, then 1;
                // other lines give the co-occurrence, then the similarity.
                appendInt(out, Round(r.cooc(i, i)));
                out.append("\t1");
            } else {
                appendNumber(out, r.cooc(i, j), decimalPoint);
                out.append('\t');
                appendNumber(out, r.sim(i, j), decimalPoint);
            }
            out.append("\r\n");
        }
    return out;
}

QByteArray DataMapText(const SimilarityResult &r, char decimalPoint)
{
    const int n = r.n;
    QByteArray out;
    out.reserve(qsizetype(n) * n * 10 + n * 32 + 16);
    appendInt(out, n);
    out.append("\r\n");
    for (const QString &name : r.items)
        appendLine(out, name);
    // Only the upper triangle, row by row: n = 3 gives the pairs (0,1), (0,2), (1,2), each written
    // as 1 minus the similarity.
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j) {
            appendNumber(out, 1.0 - double(r.sim(i, j)), decimalPoint);
            out.append("\r\n");
        }
    return out;
}

QByteArray DataCluText(const ClusterTree &tree, const QStringList &names)
{
    QByteArray out;
    appendInt(out, tree.n);
    out.append("\r\n");
    // Names come in leaf order, while the merge lines keep the 1-based item numbers of the item
    // order.
    for (const int item : tree.leafOrder)
        appendLine(out, names.value(item - 1));
    for (std::size_t s = 0; s < tree.mergeFirst.size(); ++s) {
        appendInt(out, tree.mergeFirst[s]);
        out.append(' ');
        appendInt(out, tree.mergeSecond[s]);
        out.append("\r\n");
    }
    return out;
}

QByteArray ClusterStepsText(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        appendLine(out, line);
    return out;
}

void WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!ReplaceFileAtomically(path, bytes, &why))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, why));
}

void WriteCoocFiles(const QString &folder, const SimilarityResult &result, const ClusterTree &tree,
                    const QStringList &stepLines, char decimalPoint)
{
    WriteWholeFile(folder + QStringLiteral("CROSS.DAT"), CrossDatText(result, decimalPoint));
    WriteWholeFile(folder + QStringLiteral("DATA.MAP"), DataMapText(result, decimalPoint));
    WriteWholeFile(folder + QStringLiteral("CORVANEL.CL3"), ClusterStepsText(stepLines));
    WriteWholeFile(folder + QStringLiteral("DATA.CLU"), DataCluText(tree, result.items));
}

} // namespace corvanel
