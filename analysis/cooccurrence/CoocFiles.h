#pragma once
// The text files a co-occurrence computation leaves in the temporary folder for the later steps
// and pages: "CROSS.DAT" (co-occurrences and similarities), "DATA.MAP" (dissimilarities),
// "DATA.CLU" (the tree) and "CORVANEL.CL3" (the merge steps). Plain text in the project's code
// page, CR LF line ends, numbers with the given decimal separator; each file is built in memory
// and replaces the old one whole. Write failures raise AppError.

#include "analysis/cooccurrence/Clustering.h"
#include "analysis/cooccurrence/Similarity.h"

#include <QByteArray>
#include <QString>

namespace corvanel
{

// The shortest general form with up to 15 significant digits.
QByteArray GeneralNumber(double value, char decimalPoint = '.');

QByteArray CrossDatText(const SimilarityResult &result, char decimalPoint = '.');
QByteArray DataMapText(const SimilarityResult &result, char decimalPoint = '.');
QByteArray DataCluText(const ClusterTree &tree, const QStringList &names);
QByteArray ClusterStepsText(const QStringList &lines);

// Writes the file atomically (temporary file, then rename).
void WriteWholeFile(const QString &path, const QByteArray &bytes);

// All four files into folder (ending with "/").
void WriteCoocFiles(const QString &folder, const SimilarityResult &result, const ClusterTree &tree,
                    const QStringList &stepLines, char decimalPoint = '.');

} // namespace corvanel
