/*
 * Builds an editable QTextDocument from scanned RTF and writes it back as RTF, keeping what the
 * editor cannot show. loadRtf turns the scan's text, runs, paragraphs, marks, pictures and tables
 * into blocks and fragments. Fields and unread groups are stored in m_kept by id, and character
 * properties refer to them so that writeRtf can write them in place again. A save with remember
 * records where each paragraph and run went. saveRtf then splices a new bookmark's two groups into
 * those bytes instead of writing everything anew. Bookmarks are pairs of zero-size mark
 * characters; marks() caches them, and contentsChanged compares the bookmark names before and
 * after each change.
 */
#include "platform/richtext/RichDocument.h"

#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <cctype>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace corvanel
{

namespace
{

// 1440 twips an inch over 96 pixels an inch: for example 720 twips is 48 pixels. Loading divides
// by it and saving multiplies and rounds.
constexpr int TwipsPerPixel = 15;
// What hidden text looked like before the editor drew it hidden or dotted: colour, point size
// and underline, written back on saving.
constexpr int HiddenColorProperty = QTextFormat::UserProperty + 90;
// Set by applyHiddenLook the first time it meets a hidden fragment, and read back by the save's
// charFormat so that the drawn look is never written.
constexpr int HiddenSizeProperty = QTextFormat::UserProperty + 91;
constexpr int HiddenUnderlineProperty = QTextFormat::UserProperty + 92;
// The read font's number (a family may stand in the font table under several character sets).
constexpr int RtfFontProperty = QTextFormat::UserProperty + 93;
// Id of the field whose result a character is (its instruction in RichDocument::m_kept).
constexpr int FieldProperty = QTextFormat::UserProperty + 94;
// Ids of kept groups (footnotes...) written after, or before, a character.
constexpr int KeptAfterProperty = QTextFormat::UserProperty + 95;
// Both hold space-separated ids (see idsOf); each id is a key of m_kept.
constexpr int KeptBeforeProperty = QTextFormat::UserProperty + 96;
// A table's grid row that continues the document's row before it (a row wider than the grid).
constexpr int RowContinuesProperty = QTextFormat::UserProperty + 97;
// Lists: \ls and \ilvl, and an old-style "{\*\pn ...}" group.
constexpr int ListOverrideProperty = QTextFormat::UserProperty + 85;
// Only stored and written back through toParaFormat; the editor draws no list from them.
constexpr int ListLevelProperty = QTextFormat::UserProperty + 86;
constexpr int OldListProperty = QTextFormat::UserProperty + 87;

// A mark differs from a picture or any other object character only by its object type, so every
// mark test goes through this.
bool isMarkFormat(const QTextFormat &f)
{
    return f.objectType() == RichDocument::MarkObjectType;
}

// The list style an old-style "{\*\pn ...}" group names; ListStyleUndefined when it is none the
// editor shows.
QTextListFormat::Style oldListStyle(const QByteArray &group)
{
    // A word counts only where the byte after it is no letter, or the group ends there; every
    // occurrence is tried in turn, so a longer word that merely begins with the same letters does
    // not count while a later exact one still does.
    const auto has = [&](const char *word) {
        const QByteArray w(word);
        for (qsizetype at = group.indexOf(w); at >= 0; at = group.indexOf(w, at + 1)) {
            const qsizetype after = at + w.size();
            if (after >= group.size() || !std::isalpha(static_cast<unsigned char>(group[after])))
                return true;
        }
        return false;
    };
    // A bullet level wins over any numbering words in the same group.
    if (has("\\pnlvlblt"))
        return QTextListFormat::ListDisc;
    // Groups of other levels are kept but not shown as lists.
    if (!has("\\pnlvlbody") && !has("\\pnlvl1"))
        return QTextListFormat::ListStyleUndefined;
    if (has("\\pnlcltr"))
        return QTextListFormat::ListLowerAlpha;
    if (has("\\pnucltr"))
        return QTextListFormat::ListUpperAlpha;
    if (has("\\pnlcrm"))
        return QTextListFormat::ListLowerRoman;
    if (has("\\pnucrm"))
        return QTextListFormat::ListUpperRoman;
    // A body or level-one group without a letter or roman kind is shown as numbered.
    return QTextListFormat::ListDecimal;
}

// Paragraphs of an old-style bulleted or numbered list are shown as a list; the group itself is
// kept and written back as read.
void showOldStyleLists(QTextDocument &doc)
{
    // The list the previous paragraph joined. A paragraph with no shown style clears it, so two
    // lists that a plain paragraph separates become two QTextLists even when their styles match.
    QTextList *current = nullptr;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextListFormat::Style style =
            oldListStyle(b.blockFormat().property(OldListProperty).toByteArray());
        if (style == QTextListFormat::ListStyleUndefined) {
            current = nullptr;
            continue;
        }
        // Consecutive paragraphs of one style share a list; a change of style starts a new one.
        if (current && current->format().style() == style) {
            current->add(b);
            continue;
        }
        QTextListFormat lf;
        lf.setStyle(style);
        lf.setIndent(1);
        current = QTextCursor(b).createList(lf);
    }
}

// A list paragraph the editor made, as an old-style paragraph numbering group that other word
// processors read as a list: "{\pntext <label>\tab}{\*\pn ...}".
QByteArray oldStyleListGroup(const QTextBlock &b)
{
    // The block must be in a list: list is dereferenced without a check. writeBlock calls this
    // only for blocks it found in a QTextList.
    const QTextList *list = b.textList();
    const QTextListFormat lf = list->format();
    QByteArray label, level;
    switch (lf.style()) {
    case QTextListFormat::ListCircle:
        label = "o";
        level = "\\pnlvlblt{\\pntxtb o}";
        break;
    case QTextListFormat::ListSquare:
        label = "\\u9642?";
        level = "\\pnlvlblt{\\pntxtb \\u9642?}";
        break;
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
        const char *kind = lf.style() == QTextListFormat::ListDecimal      ? "\\pndec"
                           : lf.style() == QTextListFormat::ListLowerAlpha ? "\\pnlcltr"
                           : lf.style() == QTextListFormat::ListUpperAlpha ? "\\pnucltr"
                           : lf.style() == QTextListFormat::ListLowerRoman ? "\\pnlcrm"
                                                                           : "\\pnucrm";
        // For numbered styles the label is the item's text as the list shows it, written byte for
        // byte after the conversion to Latin-1.
        QString text = list->itemText(b);
        label = text.toLatin1();
        level = QByteArray("\\pnlvlbody") + kind + "\\pnstart1{\\pntxta .}";
        break;
    }
    default:
        label = "\\u8226\\'95";
        level = "\\pnlvlblt{\\pntxtb \\u8226\\'95}";
        break;
    }
    // For a circle item this gives "{\pntext o\tab}{\*\pn\pnlvlblt{\pntxtb o}\pnindent360}".
    return "{\\pntext " + label + "\\tab}{\\*\\pn" + level + "\\pnindent360}";
}

// Index 0, an index past the table and an automatic entry all give an invalid colour, which
// callers read as no colour set, so the text keeps its own. With a table of three entries, index 3
// is past it.
QColor toColor(const std::vector<RtfColor> &colors, int index)
{
    if (index <= 0 || index >= int(colors.size()) || colors[std::size_t(index)].automatic)
        return QColor();
    const RtfColor &c = colors[std::size_t(index)];
    return QColor(c.red, c.green, c.blue);
}

QTextCharFormat toCharFormat(const RtfScan &scan, const RtfCharFormat &f)
{
    QTextCharFormat cf;
    // A negative run font means the document's default font. A number missing from the table sets
    // no family, and the document's default family then applies.
    const int fontNumber = f.font >= 0 ? f.font : scan.defaultFont;
    for (const RtfFont &font : scan.fonts) {
        if (font.number == fontNumber) {
            cf.setFontFamilies({font.name});
            cf.setProperty(RtfFontProperty, font.number);
            break;
        }
    }
    // Half-points to points: 24 gives 12 pt.
    cf.setFontPointSize(f.halfPoints / 2.0);
    if (f.bold)
        cf.setFontWeight(QFont::Bold);
    cf.setFontItalic(f.italic);
    cf.setFontStrikeOut(f.strike);
    if (f.caps)
        cf.setFontCapitalization(QFont::AllUppercase);
    // Codes 0, 3, 4 and 5 map to none, dotted, dashed and wavy; any other code reads as a single
    // underline. The save's charFormat maps them back the same way, so the two switches must
    // change together.
    switch (f.underline) {
    case 0:
        break;
    case 3:
        cf.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case 4:
        cf.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case 5:
        cf.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        break;
    default:
        cf.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    }
    if (f.vertical > 0)
        cf.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (f.vertical < 0)
        cf.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const QColor fg = toColor(scan.colors, f.color);
    if (fg.isValid())
        cf.setForeground(fg);
    const QColor bg = toColor(scan.colors, f.background);
    if (bg.isValid())
        cf.setBackground(bg);
    // Only the flag is set here; applyHiddenLook gives hidden text its drawn look after the whole
    // text is built.
    if (f.hidden)
        cf.setProperty(RichDocument::HiddenTextProperty, true);
    return cf;
}

// Converts a scanned paragraph format into a block format in pixels. The twips as read are kept in
// user properties so that a save writes them back unchanged.
QTextBlockFormat toBlockFormat(const RtfScan &scan, const RtfParaFormat &p)
{
    QTextBlockFormat bf;
    switch (p.align) {
    case 'c':
        bf.setAlignment(Qt::AlignHCenter);
        break;
    case 'r':
        bf.setAlignment(Qt::AlignRight);
        break;
    case 'j':
        bf.setAlignment(Qt::AlignJustify);
        break;
    default:
        bf.setAlignment(Qt::AlignLeft);
        break;
    }
    // Twips to points: 20 twips a point; QTextDocument margins are in pixels at 96 dpi.
    const double px = 1.0 / TwipsPerPixel;
    // Negative indents are clipped to zero for drawing, while the read value, negative or not,
    // stays in the user property below. For example, 720 twips is a 48-pixel left margin.
    bf.setLeftMargin(std::max(0, p.leftIndent) * px);
    bf.setRightMargin(std::max(0, p.rightIndent) * px);
    // The first-line indent is not clipped: a negative value is a hanging first line.
    bf.setTextIndent(p.firstIndent * px);
    bf.setTopMargin(p.spaceBefore * px);
    bf.setBottomMargin(p.spaceAfter * px);
    // Tab list 0 and out-of-range numbers mean no tab stops of the paragraph's own.
    if (p.tabs > 0 && p.tabs < int(scan.tabLists.size())) {
        QList<QTextOption::Tab> tabs;
        for (const RtfTabStop &t : scan.tabLists[std::size_t(p.tabs)]) {
            QTextOption::TabType type = QTextOption::LeftTab;
            if (t.kind == 'r')
                type = QTextOption::RightTab;
            else if (t.kind == 'c')
                type = QTextOption::CenterTab;
            else if (t.kind == 'd')
                type = QTextOption::DelimiterTab;
            // A decimal tab lines its text up on a full stop.
            tabs.append(QTextOption::Tab(t.twips * px, type, t.kind == 'd' ? QChar(u'.') : QChar()));
        }
        bf.setTabPositions(tabs);
    }
    // Read by twipsProperty on saving, where a present property wins over the pixel margin.
    bf.setProperty(QTextFormat::UserProperty + 80, p.leftIndent);
    bf.setProperty(QTextFormat::UserProperty + 81, p.rightIndent);
    bf.setProperty(QTextFormat::UserProperty + 82, p.firstIndent);
    bf.setProperty(QTextFormat::UserProperty + 83, p.spaceBefore);
    bf.setProperty(QTextFormat::UserProperty + 84, p.spaceAfter);
    // List override 0 means no list, and nothing is stored then.
    if (p.listOverride > 0) {
        bf.setProperty(ListOverrideProperty, p.listOverride);
        bf.setProperty(ListLevelProperty, p.listLevel);
    }
    // SetBorders adds the borders' room to the margins already in the format, so it has to come
    // after the margin setters above. A margin set later would drop that room.
    if (p.borders > 0 && p.borders < int(scan.borderSets.size())) {
        ParagraphBorders borders;
        const RtfBorders &read = scan.borderSets[std::size_t(p.borders)];
        for (std::size_t i = 0; i < read.sides.size(); ++i) {
            const RtfBorder &r = read.sides[i];
            borders.sides[i] = {r.style, r.width, r.space, toColor(scan.colors, r.color)};
        }
        // A set whose four sides are all without a border leaves the format as it is.
        if (borders.any())
            SetBorders(bf, borders);
    }
    return bf;
}

// Returns the twips read from RTF when the format carries them; otherwise it rounds the pixels to
// twips. For example, 48 px gives 720 and 10.3 px gives int(154.5 + 0.5) = 155.
int twipsProperty(const QTextBlockFormat &bf, int property, double pixels)
{
    return bf.hasProperty(property) ? bf.intProperty(property) : int(pixels * TwipsPerPixel + 0.5);
}

// The paragraph format of a block; its borders' colours are given as the writer's colour numbers.
RtfParaFormat toParaFormat(const QTextBlockFormat &bf, std::vector<RtfTabStop> &tabs, RtfBorders &borders,
                           RtfWriter &w)
{
    RtfParaFormat p;
    const Qt::Alignment a = bf.alignment();
    // Centre is tested first, then right and justify; any other alignment, including none, is
    // written as left.
    p.align = (a & Qt::AlignHCenter) ? 'c' : (a & Qt::AlignRight) ? 'r' : (a & Qt::AlignJustify) ? 'j' : 'l';
    // The margins less the room of the borders, which the borders' words give again.
    const QMarginsF own = OwnMargins(bf);
    // The own margins are used because the borders' words add their room again when the file is
    // read.
    p.leftIndent = twipsProperty(bf, QTextFormat::UserProperty + 80, own.left());
    p.rightIndent = twipsProperty(bf, QTextFormat::UserProperty + 81, own.right());
    p.firstIndent = twipsProperty(bf, QTextFormat::UserProperty + 82, bf.textIndent());
    p.spaceBefore = twipsProperty(bf, QTextFormat::UserProperty + 83, own.top());
    p.spaceAfter = twipsProperty(bf, QTextFormat::UserProperty + 84, own.bottom());
    const ParagraphBorders shown = BordersOf(bf);
    for (std::size_t i = 0; i < shown.sides.size(); ++i) {
        const ParagraphBorder &s = shown.sides[i];
        // Colour 0 stands for automatic; any other colour is looked up or added in the writer's
        // colour table.
        const int color = s.color.isValid() ? w.color(s.color.red(), s.color.green(), s.color.blue()) : 0;
        borders.sides[i] = {s.style, s.widthTwips, color, s.spaceTwips};
    }
    // intProperty gives 0 for a missing property, which the writer reads as no list override.
    p.listOverride = bf.intProperty(ListOverrideProperty);
    p.listLevel = bf.intProperty(ListLevelProperty);
    tabs.clear();
    for (const QTextOption::Tab &t : bf.tabPositions()) {
        char kind = 'l';
        if (t.type == QTextOption::RightTab)
            kind = 'r';
        else if (t.type == QTextOption::CenterTab)
            kind = 'c';
        else if (t.type == QTextOption::DelimiterTab)
            kind = 'd';
        // Pixels back to twips, rounded: 48 px gives 720.
        tabs.push_back({int(t.position * TwipsPerPixel + 0.5), kind});
    }
    return p;
}

// Ids of kept groups in a property ("3 7").
QList<int> idsOf(const QTextFormat &f, int property)
{
    // "3 7" gives [3, 7]. A missing or empty property gives an empty list, and a word that is no
    // number gives 0.
    QList<int> ids;
    for (const QString &s : f.stringProperty(property).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ids.append(s.toInt());
    return ids;
}

// Several groups at one position share the entry: adding 7 to "3" gives "3 7".
void addId(QHash<int, QString> &to, int pos, int id)
{
    QString &s = to[pos];
    if (!s.isEmpty())
        s += QLatin1Char(' ');
    s += QString::number(id);
}

} // namespace

// The last save: its bytes, and where it wrote each paragraph and each run of one format (a
// fragment of the document), by position. While the document changes only by new bookmarks
// (addBookmark), these say where each new mark's group goes among the bytes: the writer writes a
// mark as its group alone, between the bytes of the units around it, and writes those units as
// before, as long as
// - the mark does not cut a run that carries kept groups, a picture or other marks (a cut run of
//   text is written as two runs of the same format: no format words come between them);
// - a mark at the start of a paragraph, or in an empty one, belongs to no field (the field would
//   open before the mark).
// Otherwise, or after any other change (typing, formats, undo, a new default font, loading), the
// next save writes the whole document again. Only the marks of one bookmark wait for a save.
struct RichDocument::SavedRtf {
    // One fragment as it was written. writeStart is at or before textStart, and they are equal for
    // marks and pictures, whose bytes have no separate text part.
    struct Piece {
        int pos = 0, length = 0;
        qsizetype writeStart = 0; // where its writing starts (a field's switch, kept groups, format words)
        qsizetype textStart = 0;  // where its text starts
        // Only such a run can be cut by a new mark, since its bytes are the format words followed
        // by escaped text alone.
        bool splittable = false;  // text without kept groups
    };
    struct Paragraph {
        int pos = 0, length = 0; // its units, the paragraph end not counted
        // Its runs are pieces[firstPiece] to pieces[firstPiece + pieces - 1].
        std::size_t firstPiece = 0, pieces = 0;
        qsizetype piecesEnd = 0; // after its last piece, before a field's end and the paragraph end
    };
    QByteArray bytes;
    std::vector<Piece> pieces;
    std::vector<Paragraph> paragraphs;
    QFont defaultFont;
    // Groups to put into bytes, at their offsets in the new bytes (ascending once placed).
    std::vector<std::pair<qsizetype, QByteArray>> inserts;
    // placeNewMark refuses a third mark, so only one bookmark's two marks can wait; saveRtf sets
    // the count back to zero after splicing.
    int marksPlaced = 0;

    // True when the paragraphs and their runs stand in the order of their positions, each run
    // right after the one before it.
    bool ordered() const
    {
        // placeNewMark finds paragraphs and runs by binary search over positions, which holds only
        // for this order, so writeRtf keeps a record only when this is true. For a paragraph at 0
        // of length 5 with runs (0, 3) and (3, 2), the runs end at 5, and the next paragraph may
        // start at 6 at the earliest.
        int next = -1;
        for (const Paragraph &p : paragraphs) {
            if (p.pos < next || p.firstPiece + p.pieces > pieces.size())
                return false;
            int at = p.pos;
            for (std::size_t i = p.firstPiece; i < p.firstPiece + p.pieces; ++i) {
                if (pieces[i].pos != at)
                    return false;
                at += pieces[i].length;
            }
            if (at != p.pos + p.length)
                return false;
            // The one unit after a paragraph's runs is its paragraph end.
            next = p.pos + p.length + 1;
        }
        return true;
    }
};

// Draws nothing and takes no room: a mark is a position, not something to see.
class RichDocument::MarkHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
  public:
    using QObject::QObject;
    // A zero size gives the mark no width in the laid-out line, so text around it does not move.
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return QSizeF(0, 0); }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

RichDocument::RichDocument(QObject *parent)
    : QObject(parent), m_doc(new QTextDocument(this)), m_markHandler(new MarkHandler(this))
{
    // Without this handler a mark's object character would be laid out by the layout's default
    // object handling.
    m_doc->documentLayout()->registerHandler(MarkObjectType, m_markHandler);
    QFont font = m_doc->defaultFont();
    // Asks Qt to skip text shaping where the font allows it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    m_doc->setDefaultFont(font);
    // Any change makes the mark list stale. The saved record goes too, except while addBookmark
    // inserts marks whose places placeNewMark has already written into it.
    connect(m_doc, &QTextDocument::contentsChange, this, [this](int, int, int) {
        m_marksValid = false;
        if (!m_placingMarks)
            m_saved.reset();
    });
    // Undo and redo add no command, so contentsChanged can tell an edit from an undo by this flag.
    connect(m_doc, &QTextDocument::undoCommandAdded, this, [this] { m_commandAdded = true; });
    connect(m_doc, &QTextDocument::contentsChanged, this, [this] { contentsChanged(); });
}

RichDocument::~RichDocument() = default;

// ---- load

void RichDocument::loadRtf(const QByteArray &bytes)
{
    // The scan is made before any state is touched, so a failing scan leaves the document as it
    // was.
    const RtfScan scan = RtfScanner::scan(bytes, RtfScanner::Formatting);
    // Keeps contentsChanged from reporting codings while the text is built.
    m_loading = true;
    m_marksValid = false;
    m_pictures.clear();
    m_kept.clear();
    m_header.reset();
    m_saved.reset();
    // Sizes the writer's buffer at the next save.
    m_rtfSize = bytes.size();
    // The header is kept only for RTF that has a font table; the writer then goes on from the read
    // header, fonts and colours, so their numbers stay as read.
    if (scan.isRtf && scan.headerEnd > 0 && scan.fontTableBytes.first >= 0)
        m_header = KeptHeader{bytes.left(scan.headerEnd), scan.fontTableBytes, scan.colorTableBytes,
                              scan.fonts, scan.colors};
    QTextDocument *doc = m_doc;
    // No layout while the text is built: a null page size makes the layout skip every change, and
    // setting the page size back afterwards lays the new text out lazily, from the top, once.
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    doc->clear();
    // Building the text is not an undoable step; turning undo off also clears the undo stack of
    // the text before.
    doc->setUndoRedoEnabled(false);
    doc->documentLayout()->registerHandler(MarkObjectType, m_markHandler);

    const QString &text = scan.text;
    // Each unit of scan.text is one document position; paragraph ends, object characters, cell
    // starts and table ends are units of their own.
    const int n = scan.length();
    // Fields and kept groups: extra properties of characters, and where a stretch of one format ends.
    std::vector<int> cuts;
    std::vector<std::pair<int, int>> fieldAt; // (begin, id) of each field, with its end in fieldEnd
    std::map<int, int> fieldEnd;
    // A field with an empty range or no instruction is dropped, and its result stays as plain
    // text. Each other field gets an id, and its two ends become cuts so that no stretch of one
    // format crosses them.
    for (const RtfField &f : scan.fields) {
        if (f.end <= f.begin || f.instruction.isEmpty())
            continue;
        const int id = ++m_keptCounter;
        m_kept.insert(id, f.instruction);
        fieldAt.emplace_back(f.begin, id);
        fieldEnd[id] = f.end;
        cuts.push_back(f.begin);
        cuts.push_back(f.end);
    }
    QHash<int, QString> keptAfter, keptBefore;
    // An unread group between two paragraph ends, or at the very start or end next to one, has no
    // unit to carry it and is dropped.
    for (const RtfOpaque &o : scan.opaques) {
        // After the unit before it, unless that ends a paragraph: then before the unit after it.
        const bool afterPrevious = o.pos > 0 && !RtfScanner::endsBlock(text[o.pos - 1].unicode());
        const bool beforeNext = o.pos < n && !RtfScanner::endsBlock(text[o.pos].unicode());
        if (!afterPrevious && !beforeNext)
            continue;
        const int id = ++m_keptCounter;
        m_kept.insert(id, o.bytes);
        // For text "ab" followed by a paragraph end and a group at 2, the group is written after
        // unit 1, the "b".
        const int at = afterPrevious ? o.pos - 1 : o.pos;
        addId(afterPrevious ? keptAfter : keptBefore, at, id);
        // The carrying unit becomes a stretch of its own: formatAt is taken at a stretch's first
        // unit and given to the whole stretch, so without these cuts the kept id would go to its
        // neighbours as well.
        cuts.push_back(at);
        cuts.push_back(at + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    // The first cut strictly after i, or the text's end.
    auto nextCut = [&](int i) {
        auto it = std::upper_bound(cuts.begin(), cuts.end(), i);
        return it == cuts.end() ? n : *it;
    };
    // The id of the last listed field whose range holds i. The loop stops at the first field
    // beginning after i, so fields are taken as listed by their begin. A nested field listed after
    // its outer field therefore wins.
    auto fieldOf = [&](int i) {
        int id = 0;
        for (const auto &[begin, fid] : fieldAt) {
            if (begin > i)
                break;
            if (i < fieldEnd[fid])
                id = fid;
        }
        return id;
    };

    QTextCursor c(doc);
    c.beginEditBlock();
    // Indexes into the scan's runs, marks, pictures, tables and paragraphs, each used in position
    // order.
    std::size_t run = 0, mark = 0, pict = 0, table = 0, para = 0;
    // The formats of the runs, made once each (a document uses few): one shared format per key
    // also spares the document hashing a new one for every insertion.
    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> runFormats;
    // Up to 64 formats are cached and found by a linear search; a key met after that is converted
    // again at each use.
    auto runFormat = [&](const RtfCharFormat &f) {
        for (const auto &[key, cf] : runFormats)
            if (key == f)
                return cf;
        QTextCharFormat cf = toCharFormat(scan, f);
        if (runFormats.size() < 64)
            runFormats.emplace_back(f, cf);
        return cf;
    };
    QTextCharFormat base = runFormat(scan.runs.front().format);
    // The run's format plus the field and kept ids of position i. Because cuts bound every
    // stretch, these are the same for the whole stretch.
    auto formatAt = [&](int i) {
        QTextCharFormat f = base;
        if (const int field = fieldOf(i))
            f.setProperty(FieldProperty, field);
        if (auto it = keptAfter.constFind(i); it != keptAfter.cend())
            f.setProperty(KeptAfterProperty, *it);
        if (auto it = keptBefore.constFind(i); it != keptBefore.cend())
            f.setProperty(KeptBeforeProperty, *it);
        return f;
    };
    auto blockFormat = [&](std::size_t index) {
        QTextBlockFormat bf = toBlockFormat(scan, scan.paragraphs[index]);
        const auto [b, e] = scan.paragraphs[index].oldListBytes;
        // The old-style list group is kept as its exact bytes, and only when its range lies inside
        // the read file.
        if (b >= 0 && e > b && e <= bytes.size())
            bf.setProperty(OldListProperty, bytes.mid(b, e - b));
        return bf;
    };
    c.setBlockFormat(blockFormat(0));
    c.setBlockCharFormat(base);

    QTextTable *current = nullptr;
    std::vector<std::pair<int, int>> cells; // (row, column) of the current table's cells
    std::size_t cellIndex = 0;
    // Each paragraph end, cell start and table end moves on to the next scanned paragraph format.
    // Once the scan's paragraphs run out, new blocks keep the format they were made with.
    auto nextBlockFormat = [&]() {
        ++para;
        if (para < scan.paragraphs.size())
            c.setBlockFormat(blockFormat(para));
    };

    int i = 0;
    while (i < n) {
        // Moves to the run that holds i; runs are in position order.
        while (run + 1 < scan.runs.size() && scan.runs[run + 1].pos <= i) {
            ++run;
            base = runFormat(scan.runs[run].format);
        }
        // A stretch ends at the next run or the next cut, whichever comes first.
        const int runEnd = std::min(run + 1 < scan.runs.size() ? scan.runs[run + 1].pos : n, nextCut(i));
        const QTextCharFormat fmt = formatAt(i);
        const char16_t u = text[i].unicode();
        switch (u) {
        case RtfScanner::ParagraphEnd:
            // The new block gets its real format from nextBlockFormat; base carries on as its
            // block character format.
            c.insertBlock(QTextBlockFormat(), base);
            nextBlockFormat();
            ++i;
            continue;
        case RtfScanner::ObjectChar:
            // Marks and pictures are matched to object characters by position, each list in order.
            // An object character that is neither becomes U+FFFD, so positions still match the
            // scan.
            if (mark < scan.marks.size() && scan.marks[mark].pos == i) {
                QTextCharFormat mf = fmt;
                mf.setObjectType(MarkObjectType);
                mf.setProperty(MarkNameProperty, scan.marks[mark].name);
                mf.setProperty(MarkStartProperty, scan.marks[mark].isStart);
                c.insertText(QString(QChar::ObjectReplacementCharacter), mf);
                ++mark;
            } else if (pict < scan.pictures.size() && scan.pictures[pict].pos == i) {
                const RtfPicture &p = scan.pictures[pict++];
                QImage image;
                if (p.kind == RtfPicture::Png || p.kind == RtfPicture::Jpeg || p.kind == RtfPicture::Dib)
                    image = QImage::fromData(p.data);
                // Twips to pixels, at least 1 when a size is given and 0 when none is: 1440 twips
                // gives 96 px, and 10 twips gives 1.
                const int w = p.widthTwips > 0 ? std::max(1, p.widthTwips / TwipsPerPixel) : 0;
                const int h = p.heightTwips > 0 ? std::max(1, p.heightTwips / TwipsPerPixel) : 0;
                if (image.isNull()) {
                    // A picture that cannot be drawn stands as a grey box of its size.
                    image = QImage(std::clamp(w, 8, 2000), std::clamp(h, 8, 2000), QImage::Format_RGB32);
                    // The box is 8 to 2000 pixels each way, so a picture of unknown size stands as
                    // an 8 by 8 box.
                    image.fill(QColor(220, 220, 220));
                }
                // A name unique for this document object; m_pictures maps it to the picture as
                // read, so a save writes the original data.
                const QString name = QStringLiteral("corvanel-picture:%1").arg(++m_pictureCounter);
                doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
                m_pictures.insert(name, p);
                QTextImageFormat imf;
                imf.merge(fmt);
                imf.setName(name);
                // Only a size known both ways is set; otherwise the image's own size applies.
                if (w > 0 && h > 0) {
                    imf.setWidth(w);
                    imf.setHeight(h);
                }
                c.insertImage(imf);
            } else {
                c.insertText(QString(QChar(u'\uFFFD')), fmt);
            }
            ++i;
            continue;
        case RtfScanner::CellStart:
            // A cell start opens a table only when none is open and the next scanned table starts
            // here.
            if (!current && table < scan.tables.size() && scan.tables[table].startPos == i) {
                const RtfTable &t = scan.tables[table++];
                const int rows = int(t.rowCells.size());
                int total = 0, widest = 1;
                for (int k : t.rowCells) {
                    total += k;
                    widest = std::max(widest, k);
                }
                // The grid is as wide as the widest row, unless that would make it much larger than
                // the table's cells: then rows wider than the grid go on over several grid rows.
                const bool wraps = qint64(rows) * widest > 4LL * total + 64;
                // For 100 rows whose widest has 50 cells and 150 cells in all, 5000 > 664, so the
                // grid wraps at ceil(150 / 100) = 2 columns. Three rows with at most 4 of 10 cells
                // do not wrap, giving 4 columns.
                const int cols = wraps ? std::max(1, (total + rows - 1) / std::max(1, rows)) : widest;
                std::vector<int> gridRows; // cells of each grid row
                std::vector<bool> continues;
                for (int k : t.rowCells) {
                    // Cuts a row of k cells into grid rows of at most cols cells: k = 5 with cols
                    // = 2 gives 2, 2, 1, the last two marked as continuing. A row without cells
                    // still gets one grid row of one cell.
                    for (int left = k, first = 1; left > 0 || first; left -= cols, first = 0) {
                        gridRows.push_back(std::clamp(left, 1, cols));
                        continues.push_back(!first);
                        if (left <= cols)
                            break;
                    }
                }
                QTextTableFormat tf;
                tf.setBorder(1);
                tf.setCellPadding(2);
                tf.setCellSpacing(0);
                // Widths are fixed only without wrapping and only when the scanned right edges
                // number the columns. Edges 2000 and 5000 give about 133.3 and 200 px.
                if (!wraps && int(t.cellRightTwips.size()) == cols) {
                    QList<QTextLength> widths;
                    int left = 0;
                    for (int x : t.cellRightTwips) {
                        widths.append(QTextLength(QTextLength::FixedLength,
                                                  std::max(1, x - left) / double(TwipsPerPixel)));
                        left = x;
                    }
                    tf.setColumnWidthConstraints(widths);
                }
                current = c.insertTable(int(gridRows.size()), cols, tf);
                cells.clear();
                for (int r = 0; r < int(gridRows.size()); ++r) {
                    const int k = gridRows[std::size_t(r)];
                    // A grid row with fewer cells than the grid stretches its last cell over the
                    // rest: one cell in three columns spans all three.
                    if (k < cols)
                        current->mergeCells(r, k - 1, 1, cols - k + 1);
                    // writeFrame reads this flag to join the grid rows back into one RTF row.
                    if (continues[std::size_t(r)]) {
                        QTextTableCell first = current->cellAt(r, 0);
                        QTextCharFormat cf = first.format();
                        cf.setProperty(RowContinuesProperty, true);
                        first.setFormat(cf);
                    }
                    // The cells in the order their contents arrive, so each later cell start moves
                    // to the next entry.
                    for (int col = 0; col < k; ++col)
                        cells.emplace_back(r, col);
                }
                cellIndex = 0;
                c = current->cellAt(0, 0).firstCursorPosition();
                nextBlockFormat();
            } else if (current && cellIndex + 1 < cells.size()) {
                ++cellIndex;
                c = current->cellAt(cells[cellIndex].first, cells[cellIndex].second).firstCursorPosition();
                nextBlockFormat();
            } else {
                // A cell start outside a known table, or past its last cell, becomes a paragraph
                // break.
                c.insertBlock(QTextBlockFormat(), base); // structure the editor cannot follow
                nextBlockFormat();
            }
            ++i;
            continue;
        case RtfScanner::TableEnd:
            if (current) {
                c = current->lastCursorPosition();
                // Moves from the table's last cell position past the table, to the block after it.
                c.movePosition(QTextCursor::NextCharacter);
                current = nullptr;
            } else {
                c.insertBlock(QTextBlockFormat(), base);
            }
            nextBlockFormat();
            ++i;
            continue;
        default:
            break;
        }
        // A stretch of plain characters in one format.
        int j = i + 1;
        // The stretch also stops at any structural unit, whichever comes before runEnd.
        while (j < runEnd) {
            const char16_t v = text[j].unicode();
            if (v == RtfScanner::ParagraphEnd || v == RtfScanner::ObjectChar || v == RtfScanner::CellStart ||
                v == RtfScanner::TableEnd)
                break;
            ++j;
        }
        c.insertText(text.mid(i, j - i), fmt);
        i = j;
    }
    // Built after all blocks exist, so lists can take in paragraphs across the whole document.
    showOldStyleLists(*doc);
    c.endEditBlock();
    doc->setUndoRedoEnabled(true);
    m_marksValid = false;
    // While m_loading still holds, so the new look raises no coding report.
    applyHiddenLook();
    // Restores the page size, and with it the one lazy layout from the top.
    doc->setPageSize(pageSize);
    doc->setModified(false);
    m_loading = false;
    // The bookmarks read become the known codings, so none is reported as restored.
    acceptCodings();
    emit marksChanged();
}

// One character for each document position: each block's text, then the character at its end,
// except after the last block. A block of length 4 adds its 3 characters and the unit after them.
QString RichDocument::positionText() const
{
    QString out;
    out.reserve(m_doc->characterCount());
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        out += b.text();
        const int end = b.position() + b.length() - 1;
        if (end < m_doc->characterCount() - 1)
            out += m_doc->characterAt(end);
    }
    // Frame markers sit in blocks of their own; make the text exactly the document's units.
    if (out.size() != m_doc->characterCount() - 1) {
        out.clear();
        for (int p = 0; p < m_doc->characterCount() - 1; ++p)
            out += m_doc->characterAt(p);
    }
    return out;
}

// ---- save

void RichDocument::forgetReadList(QTextBlockFormat &format)
{
    // The block is then written without its read list and its kept old-style group.
    format.clearProperty(ListOverrideProperty);
    format.clearProperty(ListLevelProperty);
    format.clearProperty(OldListProperty);
}

QByteArray RichDocument::saveRtf() const
{
    // Without a record, or after a new default font, the whole document is written and remembered.
    if (!m_saved || m_saved->defaultFont != m_doc->defaultFont())
        return writeRtf(true);
    SavedRtf &s = *m_saved;
    // Insert offsets are in the new bytes: each one already counts every group placed before it.
    // Subtracting the bytes added so far gives the offset in the old bytes.
    if (!s.inserts.empty()) {
        std::sort(s.inserts.begin(), s.inserts.end(),
                  [](const auto &x, const auto &y) { return x.first < y.first; });
        qsizetype added = 0;
        for (const auto &insert : s.inserts)
            added += insert.second.size();
        QByteArray out;
        out.reserve(s.bytes.size() + added);
        qsizetype from = 0; // in the old bytes
        added = 0;
        for (const auto &[at, group] : s.inserts) {
            // With inserts (10, 4 bytes) and (34, 2 bytes): old bytes 0–10, the first group, old
            // 10–30, the second group, then the rest from old 30.
            const qsizetype to = at - added;
            out.append(QByteArrayView(s.bytes).sliced(from, to - from));
            out.append(group);
            from = to;
            added += group.size();
        }
        out.append(QByteArrayView(s.bytes).sliced(from));
        // placeNewMark has already moved the record's offsets, so the new bytes and the record
        // agree and further marks can be placed.
        s.bytes = out;
        s.inserts.clear();
        s.marksPlaced = 0;
    }
    m_rtfSize = s.bytes.size();
    return s.bytes;
}

QByteArray RichDocument::saveWholeRtf() const
{
    // Writes without touching the last record.
    return writeRtf(false);
}

QByteArray RichDocument::writeRtf(bool remember) const
{
    ++m_wholeSaves;
    // The old record goes first; the new one replaces it only if it passes the checks at the end.
    if (remember)
        m_saved.reset();
    // Where this save writes each paragraph and run, kept for the next save when asked.
    auto saved = remember ? std::make_unique<SavedRtf>() : nullptr;
    SavedRtf *const rec = saved.get();
    if (rec) {
        rec->paragraphs.reserve(std::size_t(m_doc->blockCount()));
        rec->pieces.reserve(std::size_t(m_doc->blockCount()) * 4);
    }
    bool record = true; // false when the save used something that may change without an edit
    RtfWriter w;
    // Reserves the last size plus a sixteenth and 1 KiB, or 1 KiB when no size is known yet.
    w.reserve(m_rtfSize + m_rtfSize / 16 + 1024);
    if (m_header)
        w.continueDocument(m_header->bytes, m_header->fontTable, m_header->colorTable, m_header->fonts,
                           m_header->colors);
    // Each kept group is written once, however many characters carry its id.
    QSet<int> written; // kept groups already written
    int openField = 0;
    // Converts a character format into the writer's. A font read from RTF is looked up by its read
    // number, so a family listed under several numbers keeps the one it had.
    auto charFormat = [&](const QTextCharFormat &cf) {
        RtfCharFormat f;
        const QStringList families = cf.fontFamilies().toStringList();
        const QString family = !families.isEmpty() ? families.first() : m_doc->defaultFont().family();
        f.font = cf.hasProperty(RtfFontProperty) ? w.font(family, cf.intProperty(RtfFontProperty))
                                                 : w.font(family);
        f.hidden = cf.boolProperty(HiddenTextProperty);
        // Hidden text is saved as it was before it was drawn hidden.
        const bool look = f.hidden && cf.hasProperty(HiddenColorProperty);
        const double size = look ? cf.doubleProperty(HiddenSizeProperty) : cf.fontPointSize();
        const double pt = size > 0 ? size : m_doc->defaultFont().pointSizeF();
        // 11 pt gives 22 half-points, and 10.75 pt gives int(21.5 + 0.5) = 22; the least is 1.
        f.halfPoints = std::max(1, int(pt * 2 + 0.5));
        // Weights from DemiBold up are written as bold.
        f.bold = cf.fontWeight() >= QFont::DemiBold;
        f.italic = cf.fontItalic();
        f.strike = cf.fontStrikeOut();
        f.caps = cf.fontCapitalization() == QFont::AllUppercase;
        const auto underline = look ? QTextCharFormat::UnderlineStyle(cf.intProperty(HiddenUnderlineProperty))
                                    : cf.underlineStyle();
        switch (underline) {
        case QTextCharFormat::NoUnderline:
            f.underline = 0;
            break;
        case QTextCharFormat::DotLine:
            f.underline = 3;
            break;
        case QTextCharFormat::DashUnderline:
            f.underline = 4;
            break;
        case QTextCharFormat::WaveUnderline:
            f.underline = 5;
            break;
        default:
            f.underline = 1;
            break;
        }
        if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            f.vertical = 1;
        else if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
            f.vertical = -1;
        // A hidden run's drawn colour is only its look; the colour stored before that look is
        // written instead.
        if (!f.hidden && cf.hasProperty(QTextFormat::ForegroundBrush)) {
            const QColor c = cf.foreground().color();
            f.color = w.color(c.red(), c.green(), c.blue());
        } else if (look) {
            const QColor c = cf.property(HiddenColorProperty).value<QColor>();
            if (c.isValid())
                f.color = w.color(c.red(), c.green(), c.blue());
        }
        if (cf.hasProperty(QTextFormat::BackgroundBrush)) {
            const QColor c = cf.background().color();
            f.background = w.color(c.red(), c.green(), c.blue());
        }
        return f;
    };
    auto writeKept = [&](const QTextCharFormat &cf, int property) {
        if (!cf.hasProperty(property))
            return;
        for (int id : idsOf(cf, property)) {
            if (written.contains(id) || !m_kept.contains(id))
                continue;
            written.insert(id);
            w.raw(m_kept.value(id));
        }
    };
    // Consecutive runs of one field share one field. A different id closes the open field first,
    // and an id without an instruction opens none, so field(0) just closes.
    auto field = [&](int id) {
        if (id == openField)
            return;
        if (openField)
            w.fieldEnd();
        openField = m_kept.contains(id) ? id : 0;
        if (openField)
            w.fieldStart(m_kept.value(id));
    };
    // What each of the document's character formats writes, worked out at its first fragment: a
    // mark's name, a text format's RTF (whose fonts and colours then keep their numbers).
    struct FormatWrite {
        // The converted form of one of the document's character formats, kept by the format's
        // index. The conversion happens once, and the writer's font and colour numbers are fixed
        // at first use.
        enum Kind : char { Unseen, Text, Mark, Image } kind = Unseen;
        bool kept = false; // kept groups stand before or after its characters
        int field = 0;
        QTextCharFormat format;
        int rtf = 0; // its number in the writer
        QString markName;
        bool markStart = false;
    };
    std::vector<FormatWrite> formats;
    auto formatWrite = [&](const QTextFragment &frag) -> const FormatWrite & {
        const auto index = std::size_t(frag.charFormatIndex());
        if (index >= formats.size())
            formats.resize(index + 1);
        FormatWrite &f = formats[index];
        if (f.kind != FormatWrite::Unseen)
            return f;
        f.format = frag.charFormat();
        const QTextCharFormat &cf = f.format;
        f.field = cf.intProperty(FieldProperty);
        // A format with kept ids makes its runs unsplittable in the record.
        f.kept = cf.hasProperty(KeptBeforeProperty) || cf.hasProperty(KeptAfterProperty);
        if (isMarkFormat(cf)) {
            f.kind = FormatWrite::Mark;
            f.markName = cf.stringProperty(MarkNameProperty);
            f.markStart = cf.boolProperty(MarkStartProperty);
        } else if (cf.isImageFormat()) {
            f.kind = FormatWrite::Image;
        } else {
            f.kind = FormatWrite::Text;
            f.rtf = w.charFormatId(charFormat(cf));
        }
        return f;
    };
    // The document's characters, position for position, read once rather than fragment by fragment.
    const QString units = m_doc->toRawText();
    // The same for the paragraph formats.
    struct BlockWrite {
        bool seen = false;
        bool inList = false; // a paragraph of a QTextList
        RtfParaFormat para;
        std::vector<RtfTabStop> tabs;
        RtfBorders borders;
        QByteArray oldList;
    };
    std::vector<BlockWrite> blockFormats;
    // Writes one block with its paragraph words and runs, and records them when remembering.
    // Formats are converted once for each block format index.
    auto writeBlock = [&](const QTextBlock &b, bool inTable) {
        const auto index = std::size_t(b.blockFormatIndex());
        if (index >= blockFormats.size())
            blockFormats.resize(index + 1);
        BlockWrite &bw = blockFormats[index];
        if (!bw.seen) {
            const QTextBlockFormat bf = b.blockFormat();
            bw.seen = true;
            bw.para = toParaFormat(bf, bw.tabs, bw.borders, w);
            bw.oldList = bf.property(OldListProperty).toByteArray();
            bw.inList = b.textList() != nullptr;
        }
        // Set on each call: one block format can be used both in and out of tables.
        bw.para.inTable = inTable;
        w.paragraph(bw.para, bw.tabs, bw.borders);
        // A read list group is written back as read. An editor-made list without a list override
        // gets an old-style group, so other readers see a list.
        if (!bw.oldList.isEmpty())
            w.raw(bw.oldList);
        else if (bw.inList && bw.para.listOverride == 0)
            w.raw(oldStyleListGroup(b));
        // A block's fragments follow one another: each starts where the one before it ended.
        int pos = b.position();
        const std::size_t firstPiece = rec ? rec->pieces.size() : 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int length = frag.length();
            // pos runs along the block, one fragment after another.
            const int fragStart = std::exchange(pos, pos + length);
            const FormatWrite &f = formatWrite(frag);
            // writeStart is taken before any field switch, kept group or format word, so a mark
            // placed here goes in front of them.
            if (rec)
                rec->pieces.push_back(
                    {fragStart, length, w.written(), w.written(), f.kind == FormatWrite::Text && !f.kept});
            field(f.field);
            if (f.kept)
                writeKept(f.format, KeptBeforeProperty);
            switch (f.kind) {
            // Identical marks next to each other share one fragment, so each unit writes one mark.
            case FormatWrite::Mark:
                for (int k = 0; k < length; ++k)
                    w.mark(f.markName, f.markStart);
                break;
            case FormatWrite::Image: {
                const QTextImageFormat imf = f.format.toImageFormat();
                for (int k = 0; k < length; ++k) {
                    // A picture from the file is written as read. Any other is encoded as PNG from
                    // the document's image, in its format's size in twips.
                    auto pic = m_pictures.constFind(imf.name());
                    if (pic != m_pictures.cend()) {
                        w.picture(pic->kind, pic->data, pic->widthTwips, pic->heightTwips);
                    } else {
                        record = false;
                        const QImage image =
                            m_doc->resource(QTextDocument::ImageResource, QUrl(imf.name())).value<QImage>();
                        QByteArray png;
                        QBuffer buffer(&png);
                        buffer.open(QIODevice::WriteOnly);
                        image.save(&buffer, "PNG");
                        w.picture(RtfPicture::Png, png, int(imf.width() * TwipsPerPixel),
                                  int(imf.height() * TwipsPerPixel));
                    }
                }
                break;
            }
            default:
                w.charFormat(f.rtf);
                if (rec)
                    rec->pieces.back().textStart = w.written();
                w.text(QStringView(units).mid(fragStart, length));
                break;
            }
            if (f.kept)
                writeKept(f.format, KeptAfterProperty);
        }
        // The recorded length excludes the paragraph end, and piecesEnd is before the field is
        // closed.
        if (rec)
            rec->paragraphs.push_back(
                {b.position(), b.length() - 1, firstPiece, rec->pieces.size() - firstPiece, w.written()});
        // Every open field closes at the paragraph's end, so no written field spans two
        // paragraphs.
        field(0);
    };
    // Blocks of a frame; tables are written row by row (a document row may run over grid rows).
    std::function<void(QTextFrame *)> writeFrame = [&](QTextFrame *frame) {
        // Frames other than tables are walked into; a table is written here as RTF rows.
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                QTextTable *t = qobject_cast<QTextTable *>(child);
                if (!t) {
                    writeFrame(child);
                    continue;
                }
                const QList<QTextLength> widths = t->format().columnWidthConstraints();
                for (int r = 0; r < t->rows();) {
                    // The grid rows of one document row.
                    int last = r;
                    // Grid rows flagged as continuing belong to the same RTF row as the one above.
                    while (last + 1 < t->rows() &&
                           t->cellAt(last + 1, 0).format().boolProperty(RowContinuesProperty))
                        ++last;
                    std::vector<QTextTableCell> rowCells;
                    for (int gr = r; gr <= last; ++gr) {
                        for (int col = 0; col < t->columns(); ++col) {
                            const QTextTableCell cell = t->cellAt(gr, col);
                            // A cell covering several grid places is listed only at its own
                            // top-left place.
                            if (cell.row() == gr && cell.column() == col)
                                rowCells.push_back(cell);
                        }
                    }
                    std::vector<int> rights;
                    int x = 0;
                    // Column widths give the right edges only for a single grid row with a width
                    // per column. An edge is written at the last column each cell covers: 133.33
                    // and 200 px give 2000 and 5000 twips.
                    if (r == last && widths.size() == t->columns()) {
                        for (int col = 0; col < t->columns(); ++col) {
                            x += int(widths[col].rawValue() * TwipsPerPixel + 0.5);
                            const QTextTableCell cell = t->cellAt(r, col);
                            if (cell.column() + cell.columnSpan() - 1 == col && cell.row() == r)
                                rights.push_back(x);
                        }
                    } else {
                        for (const QTextTableCell &cell : rowCells) {
                            // Otherwise each cell is given 2000 twips for each column it spans, or
                            // 2000 twips for each cell of a wrapped row.
                            x += 2000 * (r == last ? cell.columnSpan() : 1);
                            rights.push_back(x);
                        }
                    }
                    w.rowStart(rights);
                    for (const QTextTableCell &cell : rowCells) {
                        // Paragraph ends come between a cell's blocks, never after its last;
                        // cellEnd closes the cell.
                        bool first = true;
                        for (auto ci = cell.begin(); !ci.atEnd(); ++ci) {
                            const QTextBlock b = ci.currentBlock();
                            if (!b.isValid())
                                continue;
                            if (!first)
                                w.paragraphEnd();
                            first = false;
                            writeBlock(b, true);
                        }
                        w.cellEnd();
                    }
                    w.rowEnd();
                    r = last + 1;
                }
                continue;
            }
            const QTextBlock b = it.currentBlock();
            writeBlock(b, false);
            auto next = it;
            ++next;
            // A paragraph end is written only between two blocks of the same frame, so none comes
            // before a table or after the last block.
            if (!next.atEnd() && !next.currentFrame())
                w.paragraphEnd();
        }
    };
    writeFrame(m_doc->rootFrame());
    QByteArray out = w.finish();
    m_rtfSize = out.size();
    // The record is kept only if every picture came from the file and the runs stand in order,
    // which placeNewMark relies on.
    if (rec && record && rec->ordered()) {
        // Finishing can move what was written by this many bytes; the recorded offsets move with
        // it.
        const qsizetype shift = w.finishedShift();
        for (SavedRtf::Piece &p : saved->pieces) {
            p.writeStart += shift;
            p.textStart += shift;
        }
        for (SavedRtf::Paragraph &p : saved->paragraphs)
            p.piecesEnd += shift;
        saved->bytes = out;
        saved->defaultFont = m_doc->defaultFont();
        m_saved = std::move(saved);
    }
    return out;
}

// Notes in the last save where a new mark at pos goes (before the document takes it): its group's
// offset, and the runs and paragraphs after it moved by one position and by the group's bytes.
// False when the mark's place is not one the last save can take (see SavedRtf).
bool RichDocument::placeNewMark(int pos, const QString &name, bool start, const QTextCharFormat &format)
{
    // Called before the mark enters the document, so block text and positions are still those of
    // the record. Example: a paragraph at 0 of length 10 has one splittable run whose text starts
    // at byte 60. A mark at 4 then goes at 60 plus the escaped size of the first four characters.
    // The run is cut into (0, 4) and a tail at 4, and the mark is put between them; the tail then
    // moves to position 5, and its offsets move by the group's size.
    SavedRtf &s = *m_saved;
    if (s.marksPlaced >= 2)
        return false;
    using Paragraph = SavedRtf::Paragraph;
    using Piece = SavedRtf::Piece;
    // The paragraph holding pos is the last whose start is at or before pos.
    const auto para = std::upper_bound(s.paragraphs.begin(), s.paragraphs.end(), pos,
                                       [](int p, const Paragraph &b) { return p < b.pos; });
    if (para == s.paragraphs.begin())
        return false;
    Paragraph &b = *(para - 1);
    // A position past this paragraph's paragraph end lies in no recorded paragraph.
    if (pos > b.pos + b.length)
        return false;
    const bool inField = format.intProperty(FieldProperty) != 0;
    qsizetype at = 0;
    std::size_t index = 0; // the mark's run
    bool split = false;
    // In an empty paragraph or at its end, the mark goes after its last run, before any field end
    // and the paragraph end.
    if (b.pieces == 0 || pos == b.pos + b.length) {
        if (b.pieces == 0 && inField)
            return false;
        at = b.piecesEnd;
        index = b.firstPiece + b.pieces;
    } else if (pos == b.pos) {
        if (inField)
            return false;
        at = s.pieces[b.firstPiece].writeStart;
        index = b.firstPiece;
    } else {
        const auto first = s.pieces.begin() + qsizetype(b.firstPiece);
        const auto f = std::upper_bound(first, first + qsizetype(b.pieces), pos,
                                        [](int p, const Piece &q) { return p < q.pos; }) -
                       1;
        index = std::size_t(f - s.pieces.begin());
        // At a run's start the mark goes before everything that run writes.
        if (f->pos == pos) {
            at = f->writeStart;
        } else {
            if (!f->splittable)
                return false;
            const QTextBlock block = m_doc->findBlock(pos);
            // The block must be the recorded paragraph, or the text would not match the recorded
            // bytes.
            if (!block.isValid() || block.position() != b.pos)
                return false;
            const QString text = block.text();
            // The bytes the writer gave the run's characters before pos, counted by the writer's
            // own escaping.
            at = f->textStart + RtfWriter::escapedSize(QStringView(text).mid(f->pos - b.pos, pos - f->pos));
            Piece tail = *f;
            tail.pos = pos;
            tail.length = f->pos + f->length - pos;
            tail.writeStart = tail.textStart = at;
            f->length = pos - f->pos;
            ++index;
            // The tail follows the cut run; the mark is inserted before it below.
            s.pieces.insert(s.pieces.begin() + qsizetype(index), tail);
            ++b.pieces;
            split = true;
        }
    }
    QByteArray group = RtfWriter::bookmarkGroup(name, start);
    const qsizetype g = group.size();
    Piece mark;
    mark.pos = pos;
    mark.length = 1;
    mark.writeStart = mark.textStart = at;
    s.pieces.insert(s.pieces.begin() + qsizetype(index), mark);
    ++b.pieces;
    // The paragraph gains the mark's unit, and its end moves by the group's bytes.
    ++b.length;
    b.piecesEnd += g;
    // Every later run moves by one position and by the group's bytes. Later paragraphs also have
    // their first run moved by the runs inserted: two when the run was cut, one otherwise.
    for (std::size_t i = index + 1; i < s.pieces.size(); ++i) {
        Piece &p = s.pieces[i];
        ++p.pos;
        p.writeStart += g;
        p.textStart += g;
    }
    for (auto n = para; n != s.paragraphs.end(); ++n) {
        ++n->pos;
        n->firstPiece += split ? 2 : 1;
        n->piecesEnd += g;
    }
    // A mark placed earlier at this offset or after it (the bookmark's end mark) follows this one.
    for (auto &insert : s.inserts)
        if (insert.first >= at)
            insert.first += g;
    // Offsets are in the bytes as they will be, which saveRtf relies on when it splices.
    s.inserts.emplace_back(at, std::move(group));
    ++s.marksPlaced;
    return true;
}

// ---- marks and bookmarks

const std::vector<RichDocument::Mark> &RichDocument::marks() const
{
    // The list stays valid until a change clears m_marksValid.
    if (m_marksValid)
        return m_marks;
    std::vector<Mark> &out = m_marks;
    out.clear();
    // Each rebuild gets a new version, so a comparison with m_knownVersion tells whether the known
    // codings were made from this list.
    ++m_marksVersion;
    // Blocks and their fragments are walked in order, so the marks come out in position order.
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (!isMarkFormat(cf))
                continue;
            for (int k = 0; k < frag.length(); ++k)
                out.push_back({frag.position() + k, cf.stringProperty(MarkNameProperty),
                               cf.boolProperty(MarkStartProperty)});
        }
    }
    m_marksValid = true;
    return out;
}

std::vector<int> RichDocument::markPositions() const
{
    std::vector<int> out;
    for (const Mark &m : marks())
        out.push_back(m.pos);
    return out;
}

bool RichDocument::isMarkAt(int pos) const
{
    // A cursor's character format is that of the character before it, so pos + 1 reads the unit at
    // pos.
    if (pos < 0 || pos >= length() || m_doc->characterAt(pos) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor c(m_doc);
    c.setPosition(pos + 1);
    return isMarkFormat(c.charFormat());
}

bool RichDocument::isObjectAt(int pos) const
{
    // True for any object character, pictures included.
    return pos >= 0 && pos < length() && m_doc->characterAt(pos) == QChar::ObjectReplacementCharacter;
}

bool RichDocument::isHiddenAt(int pos) const
{
    if (pos < 0 || pos >= length())
        return false;
    QTextCursor c(m_doc);
    c.setPosition(pos + 1);
    return c.charFormat().boolProperty(HiddenTextProperty);
}

QStringList RichDocument::bookmarkNames() const
{
    // The codings known after the last change are these names when read from the same marks.
    marks();
    // The known names are what the loop below would give for the same marks.
    if (m_knownVersion == m_marksVersion)
        return m_known;
    // Names of start marks, each once, in the order of its first start.
    QStringList names;
    QSet<QString> seen;
    seen.reserve(qsizetype(marks().size() / 2 + 1));
    for (const Mark &m : marks()) {
        if (!m.start)
            continue;
        const qsizetype before = seen.size();
        seen.insert(m.name);
        if (seen.size() != before)
            names.append(m.name);
    }
    return names;
}

std::optional<BookmarkRange> RichDocument::bookmark(const QString &name) const
{
    // A bookmark runs from its first start to the first end after that start. With marks a-start
    // at 2, a-end at 5 and a-end at 8 it is 2 to 5; an end before the start is passed over.
    BookmarkRange r;
    for (const Mark &m : marks()) {
        if (m.name != name)
            continue;
        if (m.start && r.start < 0)
            r.start = m.pos;
        else if (!m.start && r.start >= 0 && r.end < 0)
            r.end = m.pos;
    }
    if (r.start < 0)
        return std::nullopt;
    // A bookmark without an end runs to the document's end.
    if (r.end < 0)
        r.end = length();
    return r;
}

void RichDocument::addBookmark(const QString &name, int start, int length)
{
    // The name and whether a bookmark of that name exists already are passed for the check.
    BookmarkDoc::checkNewName(name, bookmark(name).has_value());
    if (start < 0 || length < 0 || start + length > this->length())
        throw RtfError(QStringLiteral("The range %1, %2 lies outside the document.").arg(start).arg(length));
    const int end = start + length;
    // A mark takes the look of the character before its place, without any kept ids, so the kept
    // groups stay with the characters that carry them.
    auto markFormat = [&](bool isStart, int at) {
        QTextCursor k(m_doc);
        k.setPosition(at);
        QTextCharFormat f = k.charFormat();
        f.clearProperty(KeptAfterProperty);
        f.clearProperty(KeptBeforeProperty);
        f.setObjectType(MarkObjectType);
        f.setProperty(MarkNameProperty, name);
        f.setProperty(MarkStartProperty, isStart);
        return f;
    };
    // The list of marks and the known codings follow the two insertions without a new walk over
    // the document.
    std::optional<std::vector<Mark>> known;
    // A copy of the valid mark list, brought up to date below instead of walking the document
    // again.
    if (m_marksValid)
        known = m_marks;
    const bool namesKnown = m_marksValid && m_knownVersion == m_marksVersion;
    // Keeps contentsChanged from reporting the two insertions as codings restored.
    m_silent = true;
    {
        // Set until the step has ended and the document has announced the two marks.
        struct Placing {
            bool &flag;
            // placing is declared before step, so it is destroyed after it: the flag holds until
            // the edit block has ended and the document has announced the change.
            ~Placing() { flag = false; }
        } placing{m_placingMarks};
        Step step(*this);
        QTextCursor k(m_doc);
        // The last save learns where the two marks go, or is forgotten.
        auto insertMark = [&](int at, bool isStart) {
            const QTextCharFormat f = markFormat(isStart, at);
            // The record is updated before the insertion, since placeNewMark reads the text and
            // positions without the mark. When the place cannot be taken, the record is dropped
            // and the next save writes everything.
            if (m_saved && !placeNewMark(at, name, isStart, f))
                m_saved.reset();
            k.setPosition(at);
            k.insertText(QString(QChar::ObjectReplacementCharacter), f);
        };
        m_placingMarks = true;
        // The end goes in first, so the start position is still right. For start 3 and length 4,
        // the end mark goes at 7; the start at 3 then moves it to 8, and the text stays at 4 to 7.
        insertMark(end, false);
        insertMark(start, true);
    }
    m_silent = false;
    // Without a cached list, the names are taken from a fresh walk.
    if (!known) {
        acceptCodings();
        emit marksChanged();
        return;
    }
    // Mirrors the document: marks at or after the place move by one, and the new mark goes before
    // them.
    auto insertMark = [&](int at, bool isStart) {
        for (Mark &m : *known)
            if (m.pos >= at)
                ++m.pos;
        const auto it = std::lower_bound(known->begin(), known->end(), at,
                                         [](const Mark &m, int p) { return m.pos < p; });
        known->insert(it, Mark{at, name, isStart});
    };
    insertMark(end, false);
    insertMark(start, true);
    m_marks = std::move(*known);
    ++m_marksVersion;
    m_marksValid = true;
    // The codings known, in the order of their first start mark. While every coding has one start
    // mark, the new one stands after as many codings as there are start marks before its own.
    qsizetype starts = 0, before = 0;
    for (const Mark &m : m_marks) {
        if (m.start) {
            ++starts;
            before += m.pos < start;
        }
    }
    // Otherwise, say with a name that has two starts, the codings are taken again from the marks.
    if (namesKnown && starts == m_known.size() + 1) {
        m_known.insert(before, name);
        m_knownComplete.insert(name);
        m_knownVersion = m_marksVersion;
        // The insertions were not an edit to judge.
        m_commandAdded = false;
    } else {
        acceptCodings();
    }
    emit marksChanged();
}

void RichDocument::removeMarksOf(const QStringList &names)
{
    std::vector<int> positions;
    for (const Mark &m : marks())
        if (names.contains(m.name))
            positions.push_back(m.pos);
    // removeUnits needs ascending positions, which marks() gives.
    removeUnits(positions);
}

void RichDocument::removeUnits(const std::vector<int> &positions)
{
    // Empty input adds no edit block and leaves the cache as it is.
    if (positions.empty())
        return;
    QTextCursor k(m_doc);
    k.beginEditBlock();
    // From the last to the first, so each removal leaves the earlier positions where they were:
    // [2, 7] removes 7, then 2.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        k.setPosition(*it);
        k.setPosition(*it + 1, QTextCursor::KeepAnchor);
        k.removeSelectedText();
    }
    k.endEditBlock();
    m_marksValid = false; // the change is announced only at the end of an enclosing edit block
}

bool RichDocument::deleteBookmark(const QString &name)
{
    if (!bookmark(name))
        return false;
    // Silent so that the removal is not reported as a coding removed; acceptCodings takes the new
    // state.
    m_silent = true;
    removeMarksOf({name});
    m_silent = false;
    acceptCodings();
    emit marksChanged();
    return true;
}

bool RichDocument::renameBookmark(const QString &oldName, const QString &newName)
{
    if (!bookmark(oldName))
        return false;
    // The clash check applies only when the name changes.
    BookmarkDoc::checkNewName(newName, newName != oldName && bookmark(newName).has_value());
    if (newName == oldName)
        return true;
    std::vector<int> positions;
    for (const Mark &m : marks())
        if (m.name == oldName)
            positions.push_back(m.pos);
    m_silent = true;
    {
        Step step(*this);
        QTextCursor k(m_doc);
        for (int p : positions) {
            k.setPosition(p);
            k.setPosition(p + 1, QTextCursor::KeepAnchor);
            // Only the name property is merged, so each mark keeps its look and its start or end.
            QTextCharFormat f;
            f.setProperty(MarkNameProperty, newName);
            k.mergeCharFormat(f);
        }
    }
    m_marksValid = false;
    m_silent = false;
    acceptCodings();
    emit marksChanged();
    return true;
}

// ---- codings before and after every change

void RichDocument::codingsNow(QStringList &names, QSet<QString> &complete) const
{
    // names: the bookmarks' names by first start mark. complete: those with an end mark after a
    // start of theirs.
    names.clear();
    complete.clear();
    QSet<QString> started;
    started.reserve(qsizetype(marks().size() / 2 + 1));
    complete.reserve(qsizetype(marks().size() / 2 + 1));
    for (const Mark &m : marks()) {
        if (m.start) {
            // One look-up: the set grows only by a name not seen before.
            const qsizetype seen = started.size();
            started.insert(m.name);
            if (started.size() != seen)
                names.append(m.name);
        } else if (started.contains(m.name)) {
            complete.insert(m.name);
        }
    }
}

void RichDocument::acceptCodings()
{
    // The state after a change the document made itself, taken without reporting.
    codingsNow(m_known, m_knownComplete);
    m_knownVersion = m_marksVersion;
    m_commandAdded = false;
}

void RichDocument::contentsChanged()
{
    // Any change makes the list stale, even one that reports nothing.
    m_marksValid = false;
    // While loading, or while this method removes marks itself, nothing is reported.
    if (m_loading || m_inChange)
        return;
    if (m_silent) {
        m_commandAdded = false;
        return;
    }
    // An undo or redo adds no command, so only an edit can break a coding here; marks that come
    // back by undo are reported as restored.
    const bool edit = m_commandAdded;
    m_commandAdded = false;
    QStringList names;
    QSet<QString> complete;
    codingsNow(names, complete);
    // An edit that cut a coding's mark outside the guard: its other marks go in the same step.
    QStringList broken;
    // A coding that was complete, still has marks and is no longer complete lost a mark by the
    // edit.
    if (edit) {
        QSet<QString> present;
        for (const Mark &m : marks())
            present.insert(m.name);
        for (const QString &name : std::as_const(m_knownComplete))
            if (present.contains(name) && !complete.contains(name))
                broken.append(name);
    }
    if (!broken.isEmpty()) {
        m_inChange = true;
        QTextCursor k(m_doc);
        // Joining the edit's own undo step means one undo brings the coding back whole.
        k.joinPreviousEditBlock();
        removeMarksOf(broken);
        k.endEditBlock();
        m_inChange = false;
        m_commandAdded = false;
        // The codings again, without the removed marks.
        codingsNow(names, complete);
    }
    const QSet<QString> now(names.cbegin(), names.cend());
    const QSet<QString> before(m_known.cbegin(), m_known.cend());
    QStringList removed, restored;
    for (const QString &name : std::as_const(m_known))
        if (!now.contains(name))
            removed.append(name);
    for (const QString &name : std::as_const(names))
        if (!before.contains(name))
            restored.append(name);
    // The codings now become the known ones, for the next comparison.
    m_known = names;
    m_knownComplete = complete;
    // Without a valid list, the known names are tied to no list, and bookmarkNames takes them
    // anew.
    m_knownVersion = m_marksValid ? m_marksVersion : ~quint64(0);
    if (!removed.isEmpty())
        emit codingsRemoved(removed);
    if (!restored.isEmpty())
        emit codingsRestored(restored);
    emit marksChanged();
}

// ---- the mark guard

RichDocument::Step::Step(RichDocument &d) : m_cursor(d.m_doc)
{
    // Everything until the destructor is one undo step, and the document announces its changes
    // once, when the step ends.
    m_cursor.beginEditBlock();
}

RichDocument::Step::~Step()
{
    m_cursor.endEditBlock();
}

// Marks a-start, a-start, a-end, a-end give true, false, true, false.
std::vector<bool> RichDocument::pairingMarks() const
{
    // A bookmark is its first start and the first end after it; repeated starts and stray ends
    // are marks of its name that bound nothing.
    const std::vector<Mark> &all = marks();
    std::vector<bool> pairing(all.size(), false);
    // An absent name reads as 0, not started.
    QHash<QString, int> state; // 1: started, 2: paired
    for (std::size_t i = 0; i < all.size(); ++i) {
        int &st = state[all[i].name];
        if (all[i].start && st == 0) {
            st = 1;
            pairing[i] = true;
        } else if (!all[i].start && st == 1) {
            st = 2;
            pairing[i] = true;
        }
    }
    return pairing;
}

QStringList RichDocument::bookmarksTouchedBy(int start, int length) const
{
    // The range includes both ends here.
    const int end = start + length;
    QStringList names;
    const std::vector<bool> pairing = pairingMarks();
    for (std::size_t i = 0; i < marks().size(); ++i) {
        const Mark &m = marks()[i];
        if (!pairing[i])
            continue;
        // A start mark stands for the first inner position, an end mark for itself.
        const int p = m.start ? m.pos + 1 : m.pos;
        // A start mark counts by the first position inside the bookmark. With marks at 3 and 8, a
        // range from 4 of length 0 touches it, but a range 0 to 3 that ends at the start mark does
        // not.
        if (p >= start && p <= end && !names.contains(m.name) && acceptsForGuard(m.name))
            names.append(m.name);
    }
    return names;
}

bool RichDocument::rangeKeepsMarks(int start, int end) const
{
    // True when the range holds a mark that guardRange would keep and put back.
    const QStringList touched = bookmarksTouchedBy(start, end - start);
    for (const Mark &m : marks())
        if (m.pos >= start && m.pos < end && !touched.contains(m.name))
            return true;
    return false;
}

// Takes out all marks of the bookmarks the range touches, wherever they lie, and the other marks
// inside the range, whose formats go to g.kept. The range is then moved to the positions that
// remain.
RichDocument::Guarded RichDocument::guardRange(int start, int end, bool bySelection)
{
    Guarded g;
    g.start = start;
    g.end = end;
    if (end <= start)
        return g;
    if (bySelection) {
        // A selection counts by bookmarksTouchedBy; otherwise a bookmark counts when one of its
        // pairing marks lies in [start, end).
        g.removed = bookmarksTouchedBy(start, end - start);
    } else {
        const std::vector<bool> pairing = pairingMarks();
        for (std::size_t i = 0; i < marks().size(); ++i) {
            const Mark &m = marks()[i];
            if (pairing[i] && m.pos >= start && m.pos < end && !g.removed.contains(m.name) &&
                acceptsForGuard(m.name))
                g.removed.append(m.name);
        }
    }
    std::vector<int> out; // positions of the marks taken out, ascending
    // In position order, so the kept marks go back in their order.
    for (const Mark &m : marks()) {
        if (g.removed.contains(m.name)) {
            out.push_back(m.pos);
        } else if (m.pos >= start && m.pos < end) {
            QTextCursor k(m_doc);
            k.setPosition(m.pos + 1);
            g.kept.push_back(k.charFormat());
            out.push_back(m.pos);
        }
    }
    if (out.empty())
        return g;
    removeUnits(out);
    // Subtracts the removed marks before p: with out [2, 5], 6 gives 4. A mark at p itself does
    // not count, so a removed mark at start leaves start where it was.
    auto shift = [&](int p) { return p - int(std::lower_bound(out.begin(), out.end(), p) - out.begin()); };
    g.start = shift(start);
    g.end = shift(end);
    return g;
}

void RichDocument::restoreMarks(const Guarded &g)
{
    if (g.kept.empty())
        return;
    QTextCursor k(m_doc);
    // The kept marks go back together at the start of the changed range; the clamp keeps it inside
    // the document.
    k.setPosition(std::min(g.start, length()));
    k.beginEditBlock();
    for (const QTextCharFormat &f : g.kept)
        k.insertText(QString(QChar::ObjectReplacementCharacter), f);
    k.endEditBlock();
    m_marksValid = false;
}

QStringList RichDocument::deleteRange(int start, int length)
{
    return replaceRange(start, length, QString());
}

// Replaces the range while keeping unrelated marks, and returns the names of the bookmarks
// removed.
QStringList RichDocument::replaceRange(int start, int length, const QString &text, int *cursorAfter)
{
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + length, start, this->length());
    // Guard, replacement and restored marks make one undo step and one report.
    Step step(*this);
    const Guarded g = guardRange(start, end, true);
    QTextCursor c(m_doc);
    c.setPosition(g.start);
    c.setPosition(g.end, QTextCursor::KeepAnchor);
    if (text.isEmpty())
        c.removeSelectedText();
    else
        c.insertText(text);
    const int after = c.position();
    m_marksValid = false; // the change is announced only at the end of an enclosing edit block
    restoreMarks(g);
    // The kept marks stand before the new text: a start of 4, "abc" and two kept marks give 9.
    if (cursorAfter)
        *cursorAfter = after + int(g.kept.size()); // kept marks go back before the new text
    return g.removed;
}

QTextDocumentFragment RichDocument::withoutMarks(const QTextDocumentFragment &fragment)
{
    QTextDocument temp;
    QTextCursor t(&temp);
    t.insertFragment(fragment);
    // From the end so each removal leaves the earlier positions as they were. The last position is
    // the document's closing paragraph end, so it is not checked.
    for (int p = temp.characterCount() - 2; p >= 0; --p) {
        if (temp.characterAt(p) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor k(&temp);
        k.setPosition(p + 1);
        // Pictures stay; every other object character, marks included, is removed.
        if (k.charFormat().isImageFormat())
            continue;
        k.setPosition(p, QTextCursor::KeepAnchor);
        k.removeSelectedText();
    }
    QTextCursor all(&temp);
    all.select(QTextCursor::Document);
    return all.selection();
}

QStringList RichDocument::insertFragment(int start, int length, const QTextDocumentFragment &fragment,
                                         int *cursorAfter)
{
    // Marks from the fragment are left out, so pasting cannot bring in copies of bookmarks.
    const QTextDocumentFragment clean = withoutMarks(fragment);
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + length, start, this->length());
    Step step(*this);
    const Guarded g = guardRange(start, end, true);
    QTextCursor c(m_doc);
    c.setPosition(g.start);
    c.setPosition(g.end, QTextCursor::KeepAnchor);
    c.insertFragment(clean);
    const int after = c.position();
    m_marksValid = false; // the change is announced only at the end of an enclosing edit block
    restoreMarks(g);
    if (cursorAfter)
        *cursorAfter = after + int(g.kept.size());
    return g.removed;
}

// ---- hidden text

void RichDocument::setShowHiddenText(bool show)
{
    if (show == m_showHidden)
        return;
    m_showHidden = show;
    applyHiddenLook();
}

// Hidden text keeps its positions; it is drawn tiny and transparent, or dotted when shown.
void RichDocument::applyHiddenLook()
{
    // Changing the look is no edit: the modified flag is put back and coding reports are held off,
    // while any silence already set by a caller is kept.
    const bool wasModified = m_doc->isModified();
    const bool wasSilent = m_silent;
    m_silent = true;
    QTextCursor k(m_doc);
    k.beginEditBlock();
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat cf = frag.charFormat();
            if (!cf.boolProperty(HiddenTextProperty) || isMarkFormat(cf))
                continue;
            // The look as read is stored only once, so switching the hidden text's look back and
            // forth restores it from these values.
            if (!cf.hasProperty(HiddenColorProperty)) {
                cf.setProperty(HiddenColorProperty, cf.hasProperty(QTextFormat::ForegroundBrush)
                                                        ? cf.foreground().color()
                                                        : QColor());
                cf.setProperty(HiddenSizeProperty, cf.fontPointSize());
                cf.setProperty(HiddenUnderlineProperty, int(cf.underlineStyle()));
            }
            // Shown hidden text has its own colour and size, and a dotted underline marks it as
            // hidden.
            if (m_showHidden) {
                const QColor c = cf.property(HiddenColorProperty).value<QColor>();
                if (c.isValid())
                    cf.setForeground(c);
                else
                    cf.clearForeground();
                const double pt = cf.doubleProperty(HiddenSizeProperty);
                if (pt > 0)
                    cf.setFontPointSize(pt);
                else
                    cf.clearProperty(QTextFormat::FontPointSize);
                cf.clearProperty(QTextFormat::FontLetterSpacing);
                cf.clearProperty(QTextFormat::FontLetterSpacingType);
                cf.setUnderlineStyle(QTextCharFormat::DotLine);
            } else {
                cf.setForeground(Qt::transparent);
                // Half a point, transparent and with zero percent letter spacing, so the text
                // takes almost no room yet keeps its positions.
                cf.setFontPointSize(0.5);
                cf.setFontLetterSpacingType(QFont::PercentageSpacing);
                cf.setFontLetterSpacing(0); // no advance at all
                cf.setUnderlineStyle(QTextCharFormat::NoUnderline);
            }
            // Only this fragment's range is given the new format.
            k.setPosition(frag.position());
            k.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            k.setCharFormat(cf);
        }
    }
    k.endEditBlock();
    m_silent = wasSilent;
    m_doc->setModified(wasModified);
}

} // namespace corvanel

#include "RichDocument.moc"
