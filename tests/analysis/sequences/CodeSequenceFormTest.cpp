// The code sequence window on the sample project coded by two coders, driven as a user would.

#include "agreement/TwoCoderProject.h"

#include "analysis/sequences/CodeSequences.h"
#include "analysis/walk/CodingWalk.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "support/GrabUtil.h"
#include "support/LanguageCheck.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/output/ResultTable.h"
#include "workspace/program/ui/UseHTMLHelp.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <map>
#include <tuple>

using namespace corvanel;
using namespace agreementtest;

namespace
{

// Ticks the item whose text is name. A missing item fails the test, but the fatal assertion
// returns only from this helper, so the test itself carries on.
void check(TCheckListEdit *list, const QString &name)
{
    const int i = int(list->itemTexts().indexOf(name));
    ASSERT_GE(i, 0) << name.toStdString();
    list->setChecked(i, true);
}

} // namespace

// Counts every Work and Family coding in the stored records, then opens the window, picks Work as
// the first code and Family as the second at any distance, and runs. The one pair found must show
// exactly those counts.
TEST_F(TwoCoderProject, WorkFollowedByFamily)
{
    int work = 0, family = 0;
    for (int rec = 1; rec <= DM.Table1.recordCount(); ++rec) {
        const auto counts = storedCodes(DM.Table1, rec);
        // count guards at(), which would throw for a code the record does not hold.
        work += counts.count("Work") ? counts.at("Work") : 0;
        family += counts.count("Family") ? counts.at("Family") : 0;
    }
    ASSERT_GT(family, 0);

    ASSERT_TRUE(main->ExecuteCommand("CodingSequences1"));
    TCodeSequenceForm *w = CodeSequenceForm;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
    EXPECT_FALSE(w->CodeList1->isEnabled()); // "Any " chosen
    // The result pages 1 to 3 stay disabled until a search has run.
    for (int p = 1; p <= 3; ++p)
        EXPECT_FALSE(w->PageControl1->isTabEnabled(p));

    QTest::mouseClick(w->SelectedFirst, Qt::LeftButton);
    // After switching to chosen first codes, Run stays disabled until a code is ticked.
    EXPECT_FALSE(w->RunBtn->isEnabled()); // no first code checked yet
    check(w->CodeList1, "Work");
    QTest::mouseClick(w->SelectedSecond, Qt::LeftButton);
    check(w->CodeList2, "Family");
    QTest::mouseClick(w->Maximum, Qt::LeftButton); // any distance
    ASSERT_TRUE(w->RunBtn->isEnabled());
    QTest::mouseClick(w->RunBtn, Qt::LeftButton);

    ASSERT_EQ(w->pairs().size(), 1u);
    const SequencePair &p = w->pairs()[0];
    EXPECT_EQ(p.codeA, "Work");
    EXPECT_EQ(p.codeB, "Family");
    EXPECT_EQ(p.freqA, work);
    EXPECT_EQ(p.freqB, family);
    // Family followed Work at least once but no more often than Family occurs, and the number of
    // first-code events is at least that count.
    EXPECT_GT(p.freqAgivenB, 0);
    EXPECT_LE(p.freqAgivenB, family);
    EXPECT_GE(p.firstCodeEvents, p.freqAgivenB);
    EXPECT_TRUE(w->windowTitle().startsWith("Code Sequences Finder: "));
    EXPECT_TRUE(w->windowTitle().endsWith(" sequence(s)"));
    // A run switches the window to page 1, where the single sequence is listed.
    EXPECT_EQ(w->PageControl1->currentIndex(), 1);
    EXPECT_EQ(w->Pairs->hitCount(), 1);
    // Column 4 of the list shows freqBgivenA.
    EXPECT_EQ(w->Pairs->hit(0).value(4), QString::number(p.freqBgivenA));
    testutil::grabIfAsked(*w, "sequences-list");

    // The matrix: Work's row, Family's column.
    w->PageControl1->setCurrentIndex(2);
    const ResultTable &m = *w->Matrix;
    // Two rows and two columns: the header row and column plus the one Work/Family cell.
    ASSERT_EQ(m.rows(), 2);
    ASSERT_EQ(m.columns(), 2);
    EXPECT_EQ(m.cell(1, 0), "Work");
    EXPECT_EQ(m.cell(0, 1), "Family");
    EXPECT_EQ(m.cell(1, 1), QString::number(p.freqBgivenA));
    // MatrixType 1 makes the same cell show freqAgivenB instead.
    w->MatrixType->setCurrentIndex(1);
    EXPECT_EQ(m.cell(1, 1), QString::number(p.freqAgivenB));

    // The hits of the sequence; choosing one shows its text in the main window.
    w->PageControl1->setCurrentIndex(3);
    EXPECT_EQ(w->SequenceList->currentText(), "Work -> Family");
    // The Hits page lists one row for each first-code event.
    EXPECT_EQ(w->Hits->hitCount(), p.firstCodeEvents);
    ASSERT_GT(w->Hits->hitCount(), 0);
    const QStringList hit = w->Hits->hit(0);
    ASSERT_TRUE(w->HitGrid->selectHit(0));
    QCoreApplication::processEvents();
    // The hit's fourth column begins with the record number before its first tab; processing
    // events lets the selection move the table to that record and select text in the main memo.
    EXPECT_EQ(DM.Table1.recNo(), hit[3].section('\t', 0, 0).toInt());
    EXPECT_GT(Main->TheMemo->selectionLength(), 0);
    testutil::grabIfAsked(*w, "sequences-hits");
}

TEST_F(TwoCoderProject, HitsListedAreTheSearchHits)
{
    // Every code after every code, next segment only: the rows listed for each sequence are
    // the hits of a search over the walk's documents read with their coded texts.
    ASSERT_TRUE(main->ExecuteCommand("CodingSequences1"));
    TCodeSequenceForm *w = CodeSequenceForm;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->RunBtn->isEnabled());
    QTest::mouseClick(w->RunBtn, Qt::LeftButton);
    ASSERT_GT(w->pairs().size(), 1u);

    const int field = DM.Table1.fieldIndex("INTERVIEW");
    // The walk reads the INTERVIEW field with its texts, on a single thread.
    CodingWalkOptions o;
    o.fields = {field};
    o.wantText = true;
    o.threads = 1;
    std::map<std::tuple<int, int, int>, QString> texts; // record, start, end -> coded text
    CodeSequenceSearch search(SequenceOptions{});
    // Each segment's text is stored under its record, start and end, and each document is fed to a
    // second search with default options, the ones the window ran with.
    ASSERT_TRUE(WalkCodings(DM.Table1, o, [&](AnalysisDocument &&d) {
        for (const AnalysisSegment &s : d.segments)
            texts[{d.recNo, s.startPos, s.endPos}] = s.text;
        search.addDocument(d);
    }));
    // A segment that is not in the map shows as "(none)".
    const auto textOf = [&](const SequenceSegment &s) {
        const auto it = texts.find({s.recNo, s.startPos, s.endPos});
        return it == texts.end() ? QStringLiteral("(none)") : it->second;
    };

    ASSERT_EQ(w->SequenceList->count(), int(w->pairs().size()));
    w->PageControl1->setCurrentIndex(3);
    int rowsChecked = 0;
    for (int k = 0; k < w->SequenceList->count(); ++k) {
        w->SequenceList->setCurrentIndex(k);
        const SequencePair &p = w->pairs()[std::size_t(k)];
        ASSERT_EQ(w->SequenceList->currentText(), p.codeA + " -> " + p.codeB);
        // Expected rows are the search's hits for this code pair, in the search's order: the
        // cleaned text of each of the two segments, then record, field, the first segment's start
        // and the later of the two ends, separated by tabs.
        std::vector<QStringList> expected;
        for (const SequenceHit &h : search.hits()) {
            const SequenceSegment &a = search.segments()[std::size_t(h.first)];
            const SequenceSegment &b = search.segments()[std::size_t(h.second)];
            if (search.code(a.code) != p.codeA || search.code(b.code) != p.codeB)
                continue;
            expected.push_back({CleanHitText(textOf(a)), CleanHitText(textOf(b)),
                                QString::number(a.recNo) + "\tINTERVIEW\t" + QString::number(a.startPos) +
                                    '\t' + QString::number(std::max(a.endPos, b.endPos))});
        }
        ASSERT_EQ(w->Hits->hitCount(), int(expected.size()))
            << p.codeA.toStdString() << " " << p.codeB.toStdString();
        for (int r = 0; r < w->Hits->hitCount(); ++r) {
            const QStringList row = w->Hits->hit(r);
            // Each row has four columns; column 0 is not compared.
            ASSERT_EQ(row.size(), 4);
            EXPECT_FALSE(row[1].isEmpty());
            EXPECT_EQ(row.mid(1), expected[std::size_t(r)]) << p.codeA.toStdString() << " " << r;
            ++rowsChecked;
        }
    }
    // More rows than sequences means at least one sequence was checked on more than one hit.
    EXPECT_GT(rowsChecked, w->SequenceList->count());
}

TEST_F(TwoCoderProject, TableSearchIsTheSearchOfEachDocument)
{
    // The search over the table, documents parsed on every core, finds the pairs and hits of a
    // search fed document by document from the stored documents, for every kind of distance
    // (those of characters and words also read the documents' text); a search stopped before
    // the first case finds nothing and says so.
    const int field = DM.Table1.fieldIndex("INTERVIEW");
    ASSERT_GE(field, 0);
    // The same access, all rights, is used both to read the stored documents and for the walk, so
    // both searches see the same codings.
    const CoderAccess everyone{AllRights, "None"};
    struct Case {
        SequenceSeparator type;
        int most;
    };
    // most is the number of separators allowed for each kind of distance.
    const Case cases[] = {{SequenceSeparator::Characters, 400},
                          {SequenceSeparator::Words, 60},
                          {SequenceSeparator::Paragraphs, 1},
                          {SequenceSeparator::Codes, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        SequenceOptions options;
        options.separatorType = c.type;
        options.separators = c.most;

        CodeSequenceSearch expected(options);
        // The expected search is fed record by record from the stored memo bytes, each with the
        // gaps taken from its BookmarkDoc's positionText.
        for (int rec = 1; rec <= DM.Table1.recordCount(); ++rec) {
            const QByteArray bytes = DM.Table1.memoAt(DM.Table1.recordData(rec), rec, field);
            AnalysisDocument d = ReadAnalysisDocument(bytes, false, false, everyone);
            d.recNo = rec;
            d.field = field;
            const DocumentGaps gaps(BookmarkDoc(bytes).positionText());
            expected.addDocument(d, &gaps);
        }
        ASSERT_GT(expected.hits().size(), 0u);

        CodingWalkOptions o;
        o.fields = {field};
        o.access = everyone;
        o.threads = 0;
        CodeSequenceSearch found(options);
        // Only the character and word distances need the gaps.
        EXPECT_EQ(found.needsGaps(),
                  c.type == SequenceSeparator::Characters || c.type == SequenceSeparator::Words);
        ASSERT_TRUE(SearchSequencesInTable(DM.Table1, o, found));

        // The hits by where their segments lie (the walk takes the cases in the table's order).
        const auto places = [](const CodeSequenceSearch &s) {
            const auto place = [&s](int segment) {
                const SequenceSegment &g = s.segments()[std::size_t(segment)];
                return std::make_tuple(g.recNo, g.field, s.code(g.code), g.startPos, g.endPos, g.selStart,
                                       g.selEnd);
            };
            std::vector<std::pair<decltype(place(0)), decltype(place(0))>> out;
            for (const SequenceHit &h : s.hits())
                out.emplace_back(place(h.first), place(h.second));
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(places(found), places(expected));
        // Pairs are compared in the order each search lists them.
        const auto rows = [](const std::vector<SequencePair> &pairs) {
            std::vector<std::tuple<QString, QString, int, int, int>> out;
            for (const SequencePair &p : pairs)
                out.emplace_back(p.codeA, p.codeB, p.freqBgivenA, p.freqAgivenB, p.firstCodeEvents);
            return out;
        };
        EXPECT_EQ(rows(found.pairs()), rows(expected.pairs()));
        EXPECT_EQ(found.codeFrequencies(), expected.codeFrequencies());

        // A stop callback that always returns true makes the table search return false and leave
        // no hits and no code frequencies.
        o.stop = [] { return true; };
        CodeSequenceSearch stopped(options);
        EXPECT_FALSE(SearchSequencesInTable(DM.Table1, o, stopped));
        EXPECT_TRUE(stopped.hits().empty());
        EXPECT_TRUE(stopped.codeFrequencies().empty());
    }
}

// Switching the interface language with the window open on every page of a search's results
// changes every text it shows, and switching back brings the English texts back.
TEST_F(TwoCoderProject, WindowFollowsTheLanguageSwitch)
{
    ASSERT_TRUE(main->ExecuteCommand("CodingSequences1"));
    TCodeSequenceForm *w = CodeSequenceForm;
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->RunBtn, Qt::LeftButton);
    ASSERT_GT(w->pairs().size(), 1u);
    w->PageControl1->setCurrentIndex(3);
    QCoreApplication::processEvents();
    // The chosen sequence is kept so it can be checked after the switch, when it must be
    // unchanged.
    const QString sequence = w->SequenceList->currentText();
    const QMap<QString, QString> english = testutil::shownTextsByPlace(w);
    EXPECT_TRUE(english.values().contains("Code A"));

    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    const QMap<QString, QString> french = testutil::shownTextsByPlace(w);
    // Code names, memo fields, variables and sequence names are project data, which the language
    // switch does not change.
    QStringList data = w->CodeList1->itemTexts() + w->MemoList->itemTexts() + w->VarList->itemTexts();
    for (int i = 0; i < w->SequenceList->count(); ++i)
        data << w->SequenceList->itemText(i);
    // Texts still left in English after the switch are collected, with words written alike in both
    // languages read from the French translation file and the project data passed along; none may
    // remain.
    const QStringList left = testutil::textsLeftOver(
        english, french, testutil::textsAlikeInBothLanguages(CORVANEL_TS_DIR "/corvanel_fr.ts"), data);
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    EXPECT_TRUE(w->windowTitle().startsWith(QString::fromUtf8("Recherche de s\u00e9quences de codes : ")))
        << w->windowTitle().toStdString();
    EXPECT_EQ(w->SequenceList->currentText(), sequence);
    // Both languages must show texts at the same set of places.
    EXPECT_EQ(english.keys(), french.keys());

    UiLanguage::activate(UiLanguage::English);
    QCoreApplication::processEvents();
    // Switching back must restore exactly the English texts at every place.
    EXPECT_EQ(testutil::shownTextsByPlace(w), english);
}

// F1 in the window opens the guide's page about it, not the contents.
TEST_F(TwoCoderProject, F1OpensThePageAboutTheWindow)
{
    ASSERT_TRUE(main->ExecuteCommand("CodingSequences1"));
    TCodeSequenceForm *w = CodeSequenceForm;
    ASSERT_NE(w, nullptr);
    // The help handler is installed before F1 is pressed and removed at the end.
    InstallHelpHandler();
    w->NbSeparators->setFocus();
    QTest::keyClick(w->NbSeparators, Qt::Key_F1);
    ASSERT_NE(UseHTMLHelp->HelpWindow(), nullptr);
    EXPECT_EQ(UseHTMLHelp->HelpWindow()->CurrentPage(), "code-sequences.html");
    // Help is quit and the deferred deletions are delivered before the handler is removed.
    ApplicationHelpCommand(HelpQuit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoveHelpHandler();
}
