/*
 * Each test gets a fresh copy of the sample project in a temporary folder. SetUp points the
 * program's global folders and INI file there and copies the sample files. It then adds Eve's
 * codings straight into the copied case table, writes a two-coder list into the project file, and
 * only then opens the project in a new main window. storedCodes reads codings back from the stored
 * interview memo, so tests can check the windows against the data. TearDown closes the window and
 * resets the globals SetUp set, so every test starts from the same state.
 */
#pragma once
// A copy of the sample project that two coders coded: "None" coded every interview; "Eve" coded
// the first EveCases interviews again, the same text with the same codes, except that she left
// out every "Health" coding. The project's coder list names both. The main window is open on it
// with the analysis windows plugged in.

#include "analysis/agreement/ui/CoderStat.h"
#include "analysis/compute/ui/ComputeVarDlg.h"
#include "analysis/sequences/ui/CodeSequenceForm.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "support/WidgetDriving.h"
#include "workspace/coding/CodingName.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/UiLanguage.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace agreementtest
{

// Eve recodes records 1 to EveCases; tests that count her codings loop over this same range.
inline constexpr int EveCases = 8;

using testutil::onNextDialog;

// The codings of one interview as stored: code -> number of codings (by any coder).
inline std::map<QString, int> storedCodes(corvanel::DbfTable &t, int recNo, const QString &coder = QString())
{
    // Builds the coded document from the INTERVIEW memo of record recNo, read through the record's
    // own data rather than the table's current position.
    const corvanel::BookmarkDoc doc(t.memoAt(t.recordData(recNo), recNo, t.fieldIndex("INTERVIEW")));
    std::map<QString, int> counts;
    for (const QString &name : doc.bookmarkNames()) {
        const corvanel::CodingNameParts parts = corvanel::ParseCodingString(name);
        // Only bookmark names that parse with a colon count as codings. An empty coder counts
        // every coder: a record with two Work codings by None and one by Eve gives Work -> 3, or
        // Work -> 1 when coder is "Eve".
        if (parts.hasColon && (coder.isEmpty() || parts.coder == coder))
            ++counts[parts.code];
    }
    return counts;
}

class TwoCoderProject : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<corvanel::TMain> main;
    QString lpj;

    void SetUp() override
    {
        using namespace corvanel;
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
        lpj = dir.filePath("SAMPLE.lpj");
        // Eve's codings are written into the copied table before the project is opened, so the
        // main window loads them with the rest of the data.
        addSecondCoder(dir.filePath("SAMPLE.dbf"));
        CoderList coders;
        coders.found = true;
        coders.fromColors = true;
        // Both coders get all rights; one test later takes a right away from the current user
        // through UserRights.
        for (const char *name : {"None", "Eve"})
            coders.entries.push_back(
                {QString::fromLatin1(name), QString(), AllRights, QStringLiteral("255")});
        WriteCoderList(lpj, coders, ReadSecuritySettings());

        main = std::make_unique<TMain>();
        Main = main.get();
        CaseDescForm = new TCaseDescForm(main.get());
        // The tests reach these windows through main->ExecuteCommand.
        InstallAgreementCommands(*main);
        InstallSequenceCommands(*main);
        InstallComputeCommands(*main);
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(lpj);
        ASSERT_TRUE(DM.Table1.isOpen());
    }

    void TearDown() override
    {
        using namespace corvanel;
        if (main)
            main->close();
        delete CodeSequenceForm;
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        // Rights are restored because a test may change UserRights, and the globals outlive the
        // fixture.
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }

    // Eve's codings: a copy of None's around the same text, "Health" left out.
    static void addSecondCoder(const QString &path)
    {
        using namespace corvanel;
        DbfTable t;
        t.setFileName(path);
        t.open();
        const int field = t.fieldIndex("INTERVIEW");
        for (int rec = 1; rec <= EveCases; ++rec) {
            t.go(rec);
            BookmarkDoc doc(t.blob(field));
            // n numbers Eve's new codings 500, 501, … within one record and starts again at 500
            // for each record.
            int n = 0;
            for (const QString &name : doc.bookmarkNames()) {
                const CodingNameParts parts = ParseCodingString(name);
                if (!parts.hasColon || parts.code == QLatin1String("Health"))
                    continue;
                // The copy covers the same inner range as the coding it copies, so segment-overlap
                // agreement finds the two codings on identical text.
                const BookmarkRange r = *doc.bookmark(name);
                doc.addBookmark(NewCodingString(parts.code, 46001, QStringLiteral("Eve"), 500 + n++),
                                r.innerStart(), r.innerLength());
            }
            // The edited document's bytes replace the memo, record by record, before the table is
            // closed.
            t.edit();
            t.setBlob(field, doc.bytes());
            t.post();
        }
        t.close();
    }
};

} // namespace agreementtest
