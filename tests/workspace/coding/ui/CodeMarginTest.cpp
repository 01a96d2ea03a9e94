// The margin's extents of codings: those of a few codings (one coding just added) are the ones the
// whole margin gives them, wherever their end marks stand among other marks.
#include "workspace/coding/ui/CodeMargin.h"
#include "platform/richtext/RichEditor.h"
#include "support/GrabUtil.h"
#include "workspace/coding/MarginLayout.h"
#include "workspace/coding/MarginOverlaps.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Codings whose end marks follow a paragraph end, alone or after other marks, one without an end
// mark (it ends with the document, after the last paragraph end and a mark), and codings of one
// passage ending together inside a paragraph.
const char *const Documents[] = {
    R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard First {\*\bkmkstart E}paragraph {\*\bkmkstart A}one two{\*\bkmkstart B} )"
    R"(three\par {\*\bkmkend A}{\*\bkmkend E}{\*\bkmkend B}Second paragraph {\*\bkmkstart C}four five )"
    R"({\*\bkmkstart F}six\par Third {\*\bkmkstart D}seven\par {\*\bkmkend C}{\*\bkmkend F}})",
    R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard Words {\*\bkmkstart P1}{\*\bkmkstart P2}{\*\bkmkstart P3}coded )"
    R"(three times{\*\bkmkend P1}{\*\bkmkend P2}{\*\bkmkend P3} and more\par )"
    R"(Next {\*\bkmkstart Q}line\par {\*\bkmkstart R}{\*\bkmkend Q}last {\*\bkmkend R}words\par })",
};

int topOfBlockAt(const RichEditor &e, int pos)
{
    const QRectF r = e.document()->documentLayout()->blockBoundingRect(e.document()->findBlock(pos));
    return int(r.top() * MarginTwipsPerPixel + 0.5);
}

} // namespace

TEST(CodeMarginTest, TheExtentsOfOneCodingAreThoseOfTheWholeMargin)
{
    for (const char *rtf : Documents) {
        RichEditor e;
        e.resize(300, 400);
        e.loadRtf(rtf);
        const QStringList names = e.bookmarkNames();
        ASSERT_GE(names.size(), 4) << rtf;
        const std::vector<CodingExtent> all = CodingExtents(e, names);
        ASSERT_EQ(all.size(), std::size_t(names.size()));
        for (const CodingExtent &whole : all) {
            const std::vector<CodingExtent> one = CodingExtents(e, {whole.name});
            ASSERT_EQ(one.size(), 1u) << whole.name.toStdString();
            EXPECT_EQ(
                std::make_tuple(one[0].name, one[0].startTopTwips, one[0].endTopTwips, one[0].endHeightTwips),
                std::make_tuple(whole.name, whole.startTopTwips, whole.endTopTwips, whole.endHeightTwips))
                << whole.name.toStdString();
        }
    }
}

TEST(CodeMarginTest, ACodingEndingAfterAParagraphEndAndOtherMarksEndsWithThatParagraph)
{
    RichEditor e;
    e.resize(300, 400);
    e.loadRtf(Documents[0]);
    const QString text = e.positionText();
    const int second = int(text.indexOf(QStringLiteral("Second"))),
              third = int(text.indexOf(QStringLiteral("Third")));
    ASSERT_GT(second, 0);
    ASSERT_GT(third, second);
    const int firstTop = topOfBlockAt(e, 0), thirdTop = topOfBlockAt(e, third);
    ASSERT_LT(firstTop, topOfBlockAt(e, second));
    // B ends after the paragraph end and the end marks of A and E; D has no end mark and ends
    // with the document, after the last paragraph end and the end marks of C and F.
    for (const auto &[name, top] :
         {std::pair(QStringLiteral("B"), firstTop), std::pair(QStringLiteral("D"), thirdTop)}) {
        const std::vector<CodingExtent> one = CodingExtents(e, {name});
        ASSERT_EQ(one.size(), 1u) << name.toStdString();
        EXPECT_EQ(one[0].endTopTwips, top) << name.toStdString();
    }
}

// Four to six codings nested on one line of a document, in the margin at its usual width: every
// name is drawn whole inside the margin, clear of the other names, the brackets and the comment
// box; a name is hit where it is drawn.
TEST(CodeMarginTest, NamesOfCodingsNestedOnOneLineAreAllReadable)
{
    const char *const codes[] = {"TRAVAIL", "FAMILLE", "SANTE", "LOISIRS", "ECOLE", "VOISINAGE"};
    for (int nested = 4; nested <= 6; ++nested) {
        SCOPED_TRACE(nested);
        QByteArray rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard First line\par Words )";
        for (int i = 0; i < nested; ++i)
            rtf += QByteArray(R"({\*\bkmkstart )") + codes[i] + ":46000&Ann%1" + (i == 1 ? "\\'a6note" : "") +
                   "}";
        rtf += "coded many times";
        for (int i = nested - 1; i >= 0; --i)
            rtf +=
                QByteArray(R"({\*\bkmkend )") + codes[i] + ":46000&Ann%1" + (i == 1 ? "\\'a6note" : "") + "}";
        rtf += R"( and more\par Last line\par })";
        RichEditor editor;
        editor.resize(400, 300);
        editor.loadRtf(rtf);
        const QStringList names = editor.bookmarkNames();
        ASSERT_EQ(names.size(), nested);
        TCodeMargin margin;
        margin.resize(100, 200);
        const std::vector<SegmentMark> marks = LayoutSegments(
            CodingExtents(editor, names), margin.labelHeight(), MarginColours(), HiddenCodeSet(), false);
        ASSERT_EQ(marks.size(), size_t(nested));
        ASSERT_TRUE(marks[1].hasComment);
        margin.setMarks(&marks);
        margin.show();
        const std::vector<LabelPlace> &labels = margin.labelPlaces();
        ASSERT_EQ(labels.size(), marks.size());
        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_EQ(labels[i].width, margin.labelWidth(marks[i].code));
        const QStringList faults =
            margintest::unreadableNames(marks, labels, margin.labelHeight(), margin.width());
        EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_EQ(margin.hitAt(QPoint(labels[i].x + 2, labels[i].y + 2)).index, int(i));
        testutil::grabIfAsked(margin, QStringLiteral("margin-nested-%1").arg(nested));
    }
}
