// The temporary files of a computation: their lines for codes and for cases, the separator of
// the numbers, and the whole-file replacement.

#include "analysis/cooccurrence/CoocFiles.h"
#include "platform/text/AppError.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>

using namespace corvanel;

namespace
{

// A two-code Jaccard result. Café is in all three documents and beta in the first only, so the
// counts are 3 and 1 and the pair count is 1, giving 1 / (3 + 1 - 1) = 1/3. Items sort without
// regard to case, so beta comes first.
SimilarityResult codes()
{
    CodeCooccurrence c({QStringLiteral("Café"), QStringLiteral("beta")}, CoocIndicator::WithinCase, 5);
    // The codes are looked up in other letter cases than they were given in, so these indices find
    // them regardless of case.
    const int cafe = c.codeIndex(QStringLiteral("café")), beta = c.codeIndex(QStringLiteral("BETA"));
    CoocSegment a, b;
    a.code = cafe;
    b.code = beta;
    c.addDocument({a, b});
    c.addDocument({a});
    c.addDocument({a});
    return c.finish(CoocCoefficient::Jaccard);
}

} // namespace

TEST(CoocFiles, CodesWriteCountsCoefficientsAndDissimilarities)
{
    const SimilarityResult r = codes();
    // The layout is the item count, the names, then count and coefficient for every cell,
    // tab-separated and ending in CRLF. The diagonal shows its document count (1, then 3) with a
    // coefficient of 1, and 1/3 appears as the float widened to double.
    EXPECT_EQ(CrossDatText(r),
              QByteArray("2\r\nbeta\r\nCaf\xe9\r\n"
                         "1\t1\r\n1\t0.333333343267441\r\n1\t0.333333343267441\r\n3\t1\r\n"));
    // There is one value for the single pair: 1 minus the float 1/3, written with the given
    // separator.
    EXPECT_EQ(DataMapText(r, ','), QByteArray("2\r\nbeta\r\nCaf\xe9\r\n0,666666656732559\r\n"));
    // A tiny value keeps its exponent form, and 123456.5 keeps all its digits.
    EXPECT_EQ(GeneralNumber(1e-20), QByteArray("1e-20"));
    EXPECT_EQ(GeneralNumber(123456.5), QByteArray("123456.5"));
}

TEST(CoocFiles, CasesWriteTheirSimilaritiesAndTheTreeFiles)
{
    SimilarityResult r;
    r.cases = true;
    r.n = 3;
    r.items = {"a", "b", "c"};
    r.similarity = {1, 0.25f, 0, 0.25f, 1, 0.5f, 0, 0.5f, 1};
    r.similarityExact = {1, 0.25, 0, 0.25, 1, 0.5, 0, 0.5, 1};
    // For cases the count column is 1 wherever the similarity is nonzero and 0 where it is 0, as
    // in the a and c cells.
    const QByteArray cross = CrossDatText(r);
    EXPECT_EQ(cross, QByteArray("3\r\na\r\nb\r\nc\r\n1\t1\r\n1\t0.25\r\n0\t0\r\n1\t0.25\r\n1\t1\r\n1\t0.5\r\n"
                                "0\t0\r\n1\t0.5\r\n1\t1\r\n"));
    ClusterTree t;
    std::vector<float> m = r.similarity;
    ASSERT_TRUE(AgglomerateClusters(m, 3, t));
    OrderDendrogramLeaves(t);
    // b and c merge first at 0.5, then a joins at the mean of 0.25 and 0, which is 0.125. The
    // merge pairs are listed one per line after the names.
    EXPECT_EQ(DataCluText(t, r.items), QByteArray("3\r\na\r\nb\r\nc\r\n2 3\r\n1 2\r\n"));
    EXPECT_EQ(ClusterStepsText(ClusterStepLines(t, r.items)), QByteArray("b\tc\t0.500\r\na\tb\t0.125\r\n"));

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    WriteCoocFiles(folder, r, t, ClusterStepLines(t, r.items));
    for (const char *name : {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "CORVANEL.CL3"})
        EXPECT_TRUE(QFile::exists(folder + name)) << name;
    QFile f(folder + "DATA.CLU");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), DataCluText(t, r.items));
    // WriteCoocFiles leaves exactly the four files, so nothing else remains in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4) << "no temporary file left behind";
    // A folder that does not exist makes the write throw AppError.
    EXPECT_THROW(WriteWholeFile(folder + "missing/x.dat", "x"), AppError);
}

// A full disk: every file is written whole or not at all, and the failure is told.
TEST(CoocFiles, OnAFullDiskTheFilesOfTheLastRunStayWhole)
{
    testutil::SmallDisk disk;
    CORVANEL_NEED_SMALL_DISK(disk);
    SimilarityResult r;
    r.cases = true;
    r.n = 3;
    r.items = {"a", "b", "c"};
    r.similarity = {1, 0.25f, 0, 0.25f, 1, 0.5f, 0, 0.5f, 1};
    r.similarityExact = {1, 0.25, 0, 0.25, 1, 0.5, 0, 0.5, 1};
    ClusterTree t;
    std::vector<float> m = r.similarity;
    ASSERT_TRUE(AgglomerateClusters(m, 3, t));
    const QString folder = disk.path() + "/";
    // The first run succeeds while there is space, and its bytes are kept as the reference.
    WriteCoocFiles(folder, r, t, ClusterStepLines(t, r.items));
    std::map<QString, QByteArray> before;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        before[name] = testutil::readBytes(folder + name);
    ASSERT_EQ(before.size(), 4u);
    disk.fill();
    // With the disk full, names of 3000 characters make every file larger than before, so both
    // writes below must fail and throw.
    r.items = {QString(3000, u'a'), QString(3000, u'b'), QString(3000, u'c')};
    EXPECT_THROW(WriteCoocFiles(folder, r, t, ClusterStepLines(t, r.items)), AppError);
    EXPECT_THROW(WriteWholeFile(folder + "DATA.MAP", QByteArray(10000, 'x')), AppError);
    // Each file of the first run must read back byte for byte, with no partial overwrite.
    for (const auto &[name, bytes] : before)
        EXPECT_EQ(testutil::readBytes(folder + name), bytes) << name.toStdString();
}
