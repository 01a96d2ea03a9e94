// The merge gives the same result whether the documents it places codings in are read by the
// light reading or by the scanner: the sample projects merged as they are, and again with every
// document turned into one the light reading declines (a word that ends hidden text, which changes
// nothing, put in after the document's first word).

#include "workspace/merge/ProjectMerge.h"

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "support/TestUtil.h"
#include "workspace/coding/CodingName.h"
#include "workspace/merge/LightScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace corvanel;

namespace
{

const QByteArray Inserted("\\v0");

// Where the word is put: after "{\rtf1".
qsizetype insertionPoint(const QByteArray &document)
{
    const qsizetype at = document.indexOf("{\\rtf1");
    return at < 0 ? -1 : at + 6;
}

struct Outcome {
    std::vector<std::tuple<QString, QString, int, int, int>> rows; // name, text, record, start, length
    std::vector<QByteArray> documents;                             // the merged documents
    int lightRead = 0;                                             // documents the light reading reads
};

// Copies the sample projects into folder, with the word put into every document when asked, and
// merges the second into the first.
Outcome merge(const QString &folder, bool declined)
{
    Outcome out;
    QDir().mkpath(folder + "/a");
    QDir().mkpath(folder + "/b");
    for (const char *f : {"PROJA.DBF", "PROJA.FPT", "PROJA.lpj"})
        EXPECT_TRUE(QFile::copy(testutil::fixturePath(QStringLiteral("merge/") + f), folder + "/a/" + f));
    for (const char *f : {"PROJB.DBF", "PROJB.FPT", "PROJB.lpj", "PROJB.STR", "PROJB.VLB"})
        EXPECT_TRUE(QFile::copy(testutil::fixturePath(QStringLiteral("merge/") + f), folder + "/b/" + f));
    for (const QString &sub : {QStringLiteral("a"), QStringLiteral("b")})
        for (const QString &f : QDir(folder + "/" + sub).entryList(QDir::Files))
            QFile(folder + "/" + sub + "/" + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const QString &table : {folder + "/a/PROJA.DBF", folder + "/b/PROJB.DBF"}) {
        DbfTable t;
        t.setFileName(table);
        t.open();
        const int field = t.fieldIndex("INTERVIEW");
        for (int rec = 1; rec <= t.recordCount(); ++rec) {
            t.go(rec);
            QByteArray document = t.blob(field);
            RtfScan scan;
            out.lightRead += LightScanRtf(document, scan);
            if (declined) {
                const qsizetype at = insertionPoint(document);
                EXPECT_GE(at, 0);
                document.insert(at, Inserted);
                EXPECT_FALSE(LightScanRtf(document, scan));
            }
            t.edit();
            t.setBlob(field, document);
            t.post();
        }
        t.close();
    }
    const QString own = folder + "/a/PROJA.DBF";
    ProjectFileName = own;
    OpenCaseTableFile(own);
    LoadStructure();
    LoadValueLabels();
    MergeHooks hooks;
    hooks.CodeInfo = [](const QString &name, QString &code, QString &date, QString &coder, QString &comment) {
        const CodingNameParts p = ParseCodingString(name);
        code = p.code;
        date = p.day;
        coder = p.coder;
        comment = p.comment;
    };
    MergeOptions options;
    options.MatchVars = {"NAME"};
    options.DocVars = {"INTERVIEW"};
    options.ImportCoding = true;
    {
        ProjectMerge m(folder + "/b/PROJB.lpj");
        m.ReadFileInfo();
        m.CheckForMatches(options.MatchVars, options.DocVars);
        m.DoMerge(options, hooks);
        for (const auto *rows : {&m.FoundRows, &m.NotFoundRows, &m.NotSureRows})
            for (const MergeRow &row : *rows)
                out.rows.emplace_back(row.Name(), row.Text(), row.RecNo, row.Start, row.Length);
    }
    DbfTable &t = DM.Table1;
    const int field = t.fieldIndex("INTERVIEW");
    for (int rec = 1; rec <= t.recordCount(); ++rec) {
        t.go(rec);
        out.documents.push_back(t.blob(field));
    }
    DM.Table1.close();
    DM.Table2.close();
    ProjectFileName.clear();
    VarList.clear();
    return out;
}

} // namespace

TEST(MergeReading, TheLightReadingAndTheScannerGiveTheSameMerge)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("tmp");
    TempFolder = dir.filePath("tmp") + "/";
    const Outcome light = merge(dir.filePath("light"), false);
    const Outcome scanned = merge(dir.filePath("scanned"), true);
    TempFolder.clear();
    // The sample documents are read by the light reading; the changed ones are all declined.
    EXPECT_GT(light.lightRead, 4);
    EXPECT_EQ(scanned.lightRead, light.lightRead);
    EXPECT_GT(light.rows.size(), 5u);
    EXPECT_EQ(light.rows, scanned.rows);
    ASSERT_EQ(light.documents.size(), scanned.documents.size());
    int merged = 0;
    for (std::size_t k = 0; k < light.documents.size(); ++k) {
        QByteArray document = scanned.documents[k];
        const qsizetype at = insertionPoint(document);
        ASSERT_GE(at, 0);
        ASSERT_EQ(document.mid(at, Inserted.size()), Inserted);
        document.remove(at, Inserted.size());
        EXPECT_EQ(document, light.documents[k]) << k;
        merged += document.contains("bkmkstart");
    }
    EXPECT_GT(merged, 0);
}
