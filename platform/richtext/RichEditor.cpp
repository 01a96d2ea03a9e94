#include "platform/richtext/RichEditor.h"

#include "platform/richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace corvanel {

namespace {

constexpr int TwipsPerPixel = 15;
// What hidden text looked like before the editor drew it hidden or dotted: colour, point size
// and underline, written back on saving.
constexpr int HiddenColorProperty = QTextFormat::UserProperty + 90;
constexpr int HiddenSizeProperty = QTextFormat::UserProperty + 91;
constexpr int HiddenUnderlineProperty = QTextFormat::UserProperty + 92;
const QColor CodedBackground(255, 255, 0);

bool isMarkFormat(const QTextFormat &f) { return f.objectType() == RichEditor::MarkObjectType; }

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
    const int fontNumber = f.font >= 0 ? f.font : scan.defaultFont;
    for (const RtfFont &font : scan.fonts) {
        if (font.number == fontNumber) {
            cf.setFontFamilies({font.name});
            break;
        }
    }
    cf.setFontPointSize(f.halfPoints / 2.0);
    if (f.bold)
        cf.setFontWeight(QFont::Bold);
    cf.setFontItalic(f.italic);
    cf.setFontStrikeOut(f.strike);
    if (f.caps)
        cf.setFontCapitalization(QFont::AllUppercase);
    switch (f.underline) {
    case 0: break;
    case 3: cf.setUnderlineStyle(QTextCharFormat::DotLine); break;
    case 4: cf.setUnderlineStyle(QTextCharFormat::DashUnderline); break;
    case 5: cf.setUnderlineStyle(QTextCharFormat::WaveUnderline); break;
    default: cf.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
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
    if (f.hidden)
        cf.setProperty(RichEditor::HiddenTextProperty, true);
    return cf;
}

QTextBlockFormat toBlockFormat(const RtfScan &scan, const RtfParaFormat &p)
{
    QTextBlockFormat bf;
    switch (p.align) {
    case 'c': bf.setAlignment(Qt::AlignHCenter); break;
    case 'r': bf.setAlignment(Qt::AlignRight); break;
    case 'j': bf.setAlignment(Qt::AlignJustify); break;
    default: bf.setAlignment(Qt::AlignLeft); break;
    }
    // Twips to points: 20 twips a point; QTextDocument margins are in pixels at 96 dpi.
    const double px = 1.0 / TwipsPerPixel;
    bf.setLeftMargin(std::max(0, p.leftIndent) * px);
    bf.setRightMargin(std::max(0, p.rightIndent) * px);
    bf.setTextIndent(p.firstIndent * px);
    bf.setTopMargin(p.spaceBefore * px);
    bf.setBottomMargin(p.spaceAfter * px);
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
            tabs.append(QTextOption::Tab(t.twips * px, type, t.kind == 'd' ? QChar(u'.') : QChar()));
        }
        bf.setTabPositions(tabs);
    }
    bf.setProperty(QTextFormat::UserProperty + 80, p.leftIndent);
    bf.setProperty(QTextFormat::UserProperty + 81, p.rightIndent);
    bf.setProperty(QTextFormat::UserProperty + 82, p.firstIndent);
    bf.setProperty(QTextFormat::UserProperty + 83, p.spaceBefore);
    bf.setProperty(QTextFormat::UserProperty + 84, p.spaceAfter);
    return bf;
}

int twipsProperty(const QTextBlockFormat &bf, int property, double pixels)
{
    return bf.hasProperty(property) ? bf.intProperty(property) : int(pixels * TwipsPerPixel + 0.5);
}

RtfParaFormat toParaFormat(const QTextBlockFormat &bf, std::vector<RtfTabStop> &tabs)
{
    RtfParaFormat p;
    const Qt::Alignment a = bf.alignment();
    p.align = (a & Qt::AlignHCenter) ? 'c' : (a & Qt::AlignRight) ? 'r' : (a & Qt::AlignJustify) ? 'j' : 'l';
    p.leftIndent = twipsProperty(bf, QTextFormat::UserProperty + 80, bf.leftMargin());
    p.rightIndent = twipsProperty(bf, QTextFormat::UserProperty + 81, bf.rightMargin());
    p.firstIndent = twipsProperty(bf, QTextFormat::UserProperty + 82, bf.textIndent());
    p.spaceBefore = twipsProperty(bf, QTextFormat::UserProperty + 83, bf.topMargin());
    p.spaceAfter = twipsProperty(bf, QTextFormat::UserProperty + 84, bf.bottomMargin());
    tabs.clear();
    for (const QTextOption::Tab &t : bf.tabPositions()) {
        char kind = 'l';
        if (t.type == QTextOption::RightTab)
            kind = 'r';
        else if (t.type == QTextOption::CenterTab)
            kind = 'c';
        else if (t.type == QTextOption::DelimiterTab)
            kind = 'd';
        tabs.push_back({int(t.position * TwipsPerPixel + 0.5), kind});
    }
    return p;
}

} // namespace

// Draws nothing and takes no room: a mark is a position, not something to see.
class RichEditor::MarkHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return QSizeF(0, 0); }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

RichEditor::RichEditor(QWidget *parent) : QTextEdit(parent), markHandler_(new MarkHandler(this))
{
    setAcceptRichText(true);
    document()->documentLayout()->registerHandler(MarkObjectType, markHandler_);
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int) {
        marksValid_ = false;
        if (loading_)
            return;
        if (removed > 0 && !repairPending_) {
            repairPending_ = true;
            QTimer::singleShot(0, this, [this] { repairMarks(); });
        }
        QTimer::singleShot(0, this, [this] { refreshOverlay(); });
    });
}

RichEditor::~RichEditor() = default;

// ---- load

void RichEditor::loadRtf(const QByteArray &bytes)
{
    const RtfScan scan = RtfScanner::scan(bytes, RtfScanner::Formatting);
    loading_ = true;
    marksValid_ = false;
    pictures_.clear();
    header_.reset();
    if (scan.isRtf && scan.headerEnd > 0 && scan.fontTableBytes.first >= 0)
        header_ = KeptHeader{bytes.left(scan.headerEnd), scan.fontTableBytes, scan.colorTableBytes, scan.fonts,
                             scan.colors};
    QTextDocument *doc = document();
    doc->clear();
    doc->setUndoRedoEnabled(false);
    doc->documentLayout()->registerHandler(MarkObjectType, markHandler_);

    QTextCursor c(doc);
    c.beginEditBlock();
    const QString &text = scan.text;
    const int n = scan.length();
    std::size_t run = 0, mark = 0, pict = 0, table = 0, para = 0;
    QTextCharFormat fmt = toCharFormat(scan, scan.runs.front().format);
    c.setBlockFormat(toBlockFormat(scan, scan.paragraphs[0]));
    c.setBlockCharFormat(fmt);

    QTextTable *current = nullptr;
    std::vector<std::pair<int, int>> cells; // (row, column) of the current table's cells
    std::size_t cellIndex = 0;
    auto nextBlockFormat = [&]() {
        ++para;
        if (para < scan.paragraphs.size())
            c.setBlockFormat(toBlockFormat(scan, scan.paragraphs[para]));
    };

    int i = 0;
    while (i < n) {
        // Current character format.
        while (run + 1 < scan.runs.size() && scan.runs[run + 1].pos <= i) {
            ++run;
            fmt = toCharFormat(scan, scan.runs[run].format);
        }
        const int runEnd = run + 1 < scan.runs.size() ? scan.runs[run + 1].pos : n;
        const char16_t u = text[i].unicode();
        switch (u) {
        case RtfScanner::ParagraphEnd:
            c.insertBlock(QTextBlockFormat(), fmt);
            nextBlockFormat();
            ++i;
            continue;
        case RtfScanner::ObjectChar:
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
                const int w = p.widthTwips > 0 ? std::max(1, p.widthTwips / TwipsPerPixel) : 0;
                const int h = p.heightTwips > 0 ? std::max(1, p.heightTwips / TwipsPerPixel) : 0;
                if (image.isNull()) {
                    // A picture this editor cannot draw stands as a grey box of its size.
                    image = QImage(std::clamp(w, 8, 2000), std::clamp(h, 8, 2000), QImage::Format_RGB32);
                    image.fill(QColor(220, 220, 220));
                }
                const QString name = QStringLiteral("corvanel-picture:%1").arg(++pictureCounter_);
                doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
                pictures_.insert(name, p);
                QTextImageFormat imf;
                imf.merge(fmt);
                imf.setName(name);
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
            if (!current && table < scan.tables.size() && scan.tables[table].startPos == i) {
                const RtfTable &t = scan.tables[table++];
                const int rows = int(t.rowCells.size());
                const int cols = std::max(1, *std::max_element(t.rowCells.begin(), t.rowCells.end()));
                QTextTableFormat tf;
                tf.setBorder(1);
                tf.setCellPadding(2);
                tf.setCellSpacing(0);
                if (int(t.cellRightTwips.size()) == cols) {
                    QList<QTextLength> widths;
                    int left = 0;
                    for (int x : t.cellRightTwips) {
                        widths.append(QTextLength(QTextLength::FixedLength, std::max(1, x - left) / double(TwipsPerPixel)));
                        left = x;
                    }
                    tf.setColumnWidthConstraints(widths);
                }
                current = c.insertTable(rows, cols, tf);
                cells.clear();
                for (int r = 0; r < rows; ++r) {
                    const int k = t.rowCells[std::size_t(r)];
                    if (k < cols)
                        current->mergeCells(r, k - 1, 1, cols - k + 1);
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
                c.insertBlock(QTextBlockFormat(), fmt); // structure the editor cannot follow
                nextBlockFormat();
            }
            ++i;
            continue;
        case RtfScanner::TableEnd:
            if (current) {
                c = current->lastCursorPosition();
                c.movePosition(QTextCursor::NextCharacter);
                current = nullptr;
            } else {
                c.insertBlock(QTextBlockFormat(), fmt);
            }
            nextBlockFormat();
            ++i;
            continue;
        default:
            break;
        }
        // A stretch of plain characters in one format.
        int j = i + 1;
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
    c.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    loading_ = false;
    marksValid_ = false;
    applyHiddenLook();
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
    refreshOverlay();
}

QString RichEditor::positionText() const
{
    QString out;
    const QTextDocument *doc = document();
    out.reserve(doc->characterCount());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        out += b.text();
        const int end = b.position() + b.length() - 1;
        if (end < doc->characterCount() - 1)
            out += doc->characterAt(end);
    }
    // Frame markers sit in blocks of their own; make the text exactly the document's units.
    if (out.size() != doc->characterCount() - 1) {
        out.clear();
        for (int p = 0; p < doc->characterCount() - 1; ++p)
            out += doc->characterAt(p);
    }
    return out;
}

// ---- save

QByteArray RichEditor::saveRtf() const
{
    RtfWriter w;
    if (header_)
        w.continueTables(header_->fonts, header_->colors);
    std::vector<RtfTabStop> tabs;
    auto charFormat = [&](const QTextCharFormat &cf) {
        RtfCharFormat f;
        const QStringList families = cf.fontFamilies().toStringList();
        if (!families.isEmpty())
            f.font = w.font(families.first());
        else
            f.font = w.font(document()->defaultFont().family());
        f.hidden = cf.boolProperty(HiddenTextProperty);
        // Hidden text is saved as it was before the editor drew it hidden.
        const bool look = f.hidden && cf.hasProperty(HiddenColorProperty);
        const double size = look ? cf.doubleProperty(HiddenSizeProperty) : cf.fontPointSize();
        const double pt = size > 0 ? size : document()->defaultFont().pointSizeF();
        f.halfPoints = std::max(1, int(pt * 2 + 0.5));
        f.bold = cf.fontWeight() >= QFont::DemiBold;
        f.italic = cf.fontItalic();
        f.strike = cf.fontStrikeOut();
        f.caps = cf.fontCapitalization() == QFont::AllUppercase;
        const auto underline =
            look ? QTextCharFormat::UnderlineStyle(cf.intProperty(HiddenUnderlineProperty)) : cf.underlineStyle();
        switch (underline) {
        case QTextCharFormat::NoUnderline: f.underline = 0; break;
        case QTextCharFormat::DotLine: f.underline = 3; break;
        case QTextCharFormat::DashUnderline: f.underline = 4; break;
        case QTextCharFormat::WaveUnderline: f.underline = 5; break;
        default: f.underline = 1; break;
        }
        if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            f.vertical = 1;
        else if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
            f.vertical = -1;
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
    auto writeBlock = [&](const QTextBlock &b, bool inTable) {
        RtfParaFormat p = toParaFormat(b.blockFormat(), tabs);
        p.inTable = inTable;
        w.paragraph(p, tabs);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (isMarkFormat(cf)) {
                for (int k = 0; k < frag.length(); ++k)
                    w.mark(cf.stringProperty(MarkNameProperty), cf.boolProperty(MarkStartProperty));
                continue;
            }
            if (cf.isImageFormat()) {
                const QTextImageFormat imf = cf.toImageFormat();
                for (int k = 0; k < frag.length(); ++k) {
                    auto pic = pictures_.constFind(imf.name());
                    if (pic != pictures_.cend()) {
                        w.picture(pic->kind, pic->data, pic->widthTwips, pic->heightTwips);
                    } else {
                        const QImage image =
                            document()->resource(QTextDocument::ImageResource, QUrl(imf.name())).value<QImage>();
                        QByteArray png;
                        QBuffer buffer(&png);
                        buffer.open(QIODevice::WriteOnly);
                        image.save(&buffer, "PNG");
                        w.picture(RtfPicture::Png, png, int(imf.width() * TwipsPerPixel),
                                  int(imf.height() * TwipsPerPixel));
                    }
                }
                continue;
            }
            w.charFormat(charFormat(cf));
            QString t = frag.text();
            t.remove(QChar::ObjectReplacementCharacter);
            w.text(t);
        }
    };
    // Blocks of a frame; tables in the root frame are written row by row.
    std::function<void(QTextFrame *)> writeFrame = [&](QTextFrame *frame) {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                QTextTable *t = qobject_cast<QTextTable *>(child);
                if (!t) {
                    writeFrame(child);
                    continue;
                }
                for (int r = 0; r < t->rows(); ++r) {
                    std::vector<int> rights;
                    int x = 0;
                    for (int col = 0; col < t->columns(); ++col) {
                        const QTextTableCell cell = t->cellAt(r, col);
                        if (cell.row() != r || cell.column() != col)
                            continue;
                        x += 2000 * cell.columnSpan();
                        rights.push_back(x);
                    }
                    const QList<QTextLength> widths = t->format().columnWidthConstraints();
                    if (widths.size() == t->columns()) {
                        rights.clear();
                        x = 0;
                        for (int col = 0; col < t->columns(); ++col) {
                            x += int(widths[col].rawValue() * TwipsPerPixel + 0.5);
                            const QTextTableCell cell = t->cellAt(r, col);
                            if (cell.column() + cell.columnSpan() - 1 == col && cell.row() == r)
                                rights.push_back(x);
                        }
                    }
                    w.rowStart(rights);
                    for (int col = 0; col < t->columns(); ++col) {
                        const QTextTableCell cell = t->cellAt(r, col);
                        if (cell.row() != r || cell.column() != col)
                            continue;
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
                }
                continue;
            }
            const QTextBlock b = it.currentBlock();
            writeBlock(b, false);
            auto next = it;
            ++next;
            if (!next.atEnd() && !next.currentFrame())
                w.paragraphEnd();
        }
    };
    writeFrame(document()->rootFrame());
    return header_ ? w.finishUnder(header_->bytes, header_->fontTable, header_->colorTable) : w.finish();
}

// ---- bookmarks

const std::vector<RichEditor::MarkRef> &RichEditor::marks() const
{
    if (marksValid_)
        return marks_;
    std::vector<MarkRef> &out = marks_;
    out.clear();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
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
    marksValid_ = true;
    return out;
}

bool RichEditor::isMarkAt(int pos) const
{
    if (pos < 0 || pos >= document()->characterCount() - 1 ||
        document()->characterAt(pos) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor c(document());
    c.setPosition(pos + 1);
    return isMarkFormat(c.charFormat());
}

QStringList RichEditor::bookmarkNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const MarkRef &m : marks()) {
        if (m.start && !seen.contains(m.name)) {
            seen.insert(m.name);
            names.append(m.name);
        }
    }
    return names;
}

std::optional<BookmarkRange> RichEditor::bookmark(const QString &name) const
{
    BookmarkRange r;
    for (const MarkRef &m : marks()) {
        if (m.name != name)
            continue;
        if (m.start && r.start < 0)
            r.start = m.pos;
        else if (!m.start && r.start >= 0 && r.end < 0)
            r.end = m.pos;
    }
    if (r.start < 0)
        return std::nullopt;
    if (r.end < 0)
        r.end = document()->characterCount() - 1;
    return r;
}

void RichEditor::addBookmark(const QString &name)
{
    BookmarkDoc::checkNewName(name, bookmark(name).has_value());
    const int start = selectionStart();
    const int end = start + selectionLength();
    auto markFormat = [&](bool isStart, int at) {
        QTextCursor k(document());
        k.setPosition(at);
        QTextCharFormat f = k.charFormat();
        f.setObjectType(MarkObjectType);
        f.setProperty(MarkNameProperty, name);
        f.setProperty(MarkStartProperty, isStart);
        return f;
    };
    const bool wasReadOnly = isReadOnly();
    QTextCursor k(document());
    k.beginEditBlock();
    k.setPosition(end);
    k.insertText(QString(QChar::ObjectReplacementCharacter), markFormat(false, end));
    k.setPosition(start);
    k.insertText(QString(QChar::ObjectReplacementCharacter), markFormat(true, start));
    k.endEditBlock();
    (void)wasReadOnly;
    setSelection(start + 1, end - start);
    refreshOverlay();
}

bool RichEditor::selectBookmark(const QString &name)
{
    const auto r = bookmark(name);
    if (!r) {
        setSelection(0, 0);
        return false;
    }
    setSelection(r->innerStart(), r->innerLength());
    return true;
}

void RichEditor::removeMarksOf(const QStringList &names)
{
    std::vector<int> positions;
    for (const MarkRef &m : marks())
        if (names.contains(m.name))
            positions.push_back(m.pos);
    removeUnits(positions);
}

void RichEditor::removeUnits(const std::vector<int> &positions)
{
    if (positions.empty())
        return;
    QTextCursor k(document());
    k.beginEditBlock();
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        k.setPosition(*it);
        k.setPosition(*it + 1, QTextCursor::KeepAnchor);
        k.removeSelectedText();
    }
    k.endEditBlock();
    marksValid_ = false; // the change is announced only at the end of an enclosing edit block
}

bool RichEditor::deleteBookmark(const QString &name)
{
    const auto r = bookmark(name);
    if (!r)
        return false;
    const int s = selectionStart(), l = selectionLength();
    std::vector<int> removed;
    for (const MarkRef &m : marks())
        if (m.name == name)
            removed.push_back(m.pos);
    removeMarksOf({name});
    auto shift = [&](int p) { return p - int(std::count_if(removed.begin(), removed.end(), [&](int q) { return q < p; })); };
    const int ns = shift(s);
    setSelection(ns, shift(s + l) - ns);
    refreshOverlay();
    return true;
}

bool RichEditor::renameBookmark(const QString &oldName, const QString &newName)
{
    if (!bookmark(oldName))
        return false;
    BookmarkDoc::checkNewName(newName, newName != oldName && bookmark(newName).has_value());
    if (newName == oldName)
        return true;
    std::vector<int> positions;
    for (const MarkRef &m : marks())
        if (m.name == oldName)
            positions.push_back(m.pos);
    QTextCursor k(document());
    k.beginEditBlock();
    for (int p : positions) {
        k.setPosition(p);
        k.setPosition(p + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setProperty(MarkNameProperty, newName);
        k.mergeCharFormat(f);
    }
    k.endEditBlock();
    marksValid_ = false;
    refreshOverlay();
    return true;
}

QStringList RichEditor::bookmarksTouchedBy(int start, int length) const
{
    const int end = start + length;
    QStringList names;
    for (const MarkRef &m : marks()) {
        // A start mark stands for the first inner position, an end mark for itself.
        const int p = m.start ? m.pos + 1 : m.pos;
        if (p >= start && p <= end && !names.contains(m.name) && acceptsForGuard(m.name))
            names.append(m.name);
    }
    return names;
}

std::vector<int> RichEditor::markPositions() const
{
    std::vector<int> out;
    for (const MarkRef &m : marks())
        out.push_back(m.pos);
    return out;
}

bool RichEditor::isObjectAt(int pos) const
{
    return pos >= 0 && pos < document()->characterCount() - 1 &&
           document()->characterAt(pos) == QChar::ObjectReplacementCharacter;
}

bool RichEditor::isHiddenAt(int pos) const
{
    if (pos < 0 || pos >= document()->characterCount() - 1)
        return false;
    QTextCursor c(document());
    c.setPosition(pos + 1);
    return c.charFormat().boolProperty(HiddenTextProperty);
}

std::optional<std::pair<RichEditor::ParagraphBox, RichEditor::ParagraphBox>>
RichEditor::bookmarkParagraphs(const QString &name) const
{
    const auto r = bookmark(name);
    if (!r)
        return std::nullopt;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    if (document()->textWidth() <= 0)
        document()->setTextWidth(std::max(100, viewport()->width()));
    (void)layout->documentSize();
    auto box = [&](int pos) {
        ParagraphBox b;
        const QTextBlock block = document()->findBlock(pos);
        b.paragraph = block.blockNumber();
        const QRectF rect = layout->blockBoundingRect(block);
        b.topTwips = int(rect.top() * TwipsPerPixel + 0.5);
        b.heightTwips = int(rect.height() * TwipsPerPixel + 0.5);
        return b;
    };
    const QTextDocument *doc = document();
    const int end = BookmarkDoc::endParagraphPosition(
        *r, [doc](int p) { return doc->characterAt(p).unicode(); }, [this](int p) { return isMarkAt(p); });
    return std::make_pair(box(r->start), box(end));
}

// ---- selection

// A selection set by position keeps its exact range, even where the cursor widens it to whole
// table cells; any other selection is the cursor's.
int RichEditor::selectionStart() const
{
    const QTextCursor c = textCursor();
    if (c.anchor() == setAnchor_ && c.position() == setPosition_)
        return setStart_;
    return c.selectionStart();
}

int RichEditor::selectionLength() const
{
    const QTextCursor c = textCursor();
    if (c.anchor() == setAnchor_ && c.position() == setPosition_)
        return setLength_;
    return c.selectionEnd() - c.selectionStart();
}

void RichEditor::setSelection(int start, int length)
{
    const int n = document()->characterCount() - 1;
    start = std::clamp(start, 0, n);
    QTextCursor c(document());
    c.setPosition(start);
    const int end = std::clamp(start + length, start, n);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
    setStart_ = start;
    setLength_ = end - start;
    setAnchor_ = textCursor().anchor();
    setPosition_ = textCursor().position();
}

QString RichEditor::selectedPlainText() const
{
    const int start = selectionStart();
    const int end = start + selectionLength();
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QString units;
    if (c.selectionStart() == start && c.selectionEnd() == end) {
        units = c.selectedText();
    } else {
        for (int p = start; p < end; ++p)
            units += document()->characterAt(p);
    }
    return BookmarkDoc::plainTextOf(units);
}

void RichEditor::selectParagraphAtCursor()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

int RichEditor::paragraphCount() const { return document()->blockCount(); }

int RichEditor::paragraphAt(int pos) const { return document()->findBlock(pos).blockNumber(); }

int RichEditor::paragraphStart(int index) const
{
    const QTextBlock b = document()->findBlockByNumber(index);
    return b.isValid() ? b.position() : -1;
}

int RichEditor::wordCount() const { return BookmarkDoc::countWords(positionText(), markPositions()); }

FindMatch RichEditor::findText(const QString &needle, int from, FindOptions options) const
{
    return BookmarkDoc::findIn(positionText(), markPositions(), needle, from, options);
}

// ---- state

bool RichEditor::isModified() const { return document()->isModified(); }

void RichEditor::setModified(bool modified) { document()->setModified(modified); }

int RichEditor::verticalScrollOffset() const { return verticalScrollBar()->value(); }

void RichEditor::setVerticalScrollOffset(int pixels) { verticalScrollBar()->setValue(pixels); }

void RichEditor::setShowHiddenText(bool show)
{
    if (show == showHidden_)
        return;
    showHidden_ = show;
    applyHiddenLook();
}

// Hidden text keeps its positions; it is drawn tiny and transparent, or dotted when shown.
void RichEditor::applyHiddenLook()
{
    const bool wasModified = document()->isModified();
    const bool wasLoading = loading_;
    loading_ = true;
    QTextCursor k(document());
    k.beginEditBlock();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat cf = frag.charFormat();
            if (!cf.boolProperty(HiddenTextProperty) || isMarkFormat(cf))
                continue;
            if (!cf.hasProperty(HiddenColorProperty)) {
                cf.setProperty(HiddenColorProperty,
                               cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color() : QColor());
                cf.setProperty(HiddenSizeProperty, cf.fontPointSize());
                cf.setProperty(HiddenUnderlineProperty, int(cf.underlineStyle()));
            }
            if (showHidden_) {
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
                cf.setFontPointSize(0.5);
                cf.setFontLetterSpacingType(QFont::PercentageSpacing);
                cf.setFontLetterSpacing(0); // no advance at all
                cf.setUnderlineStyle(QTextCharFormat::NoUnderline);
            }
            k.setPosition(frag.position());
            k.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            k.setCharFormat(cf);
        }
    }
    k.endEditBlock();
    loading_ = wasLoading;
    document()->setModified(wasModified);
}

// The yellow background of coded text: extra selections over the union of inner ranges.
void RichEditor::refreshOverlay()
{
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> open;
    QHash<QString, int> starts;
    for (const MarkRef &m : marks()) {
        if (m.start)
            starts.insert(m.name, m.pos + 1);
        else if (starts.contains(m.name))
            ranges.emplace_back(starts.take(m.name), m.pos);
    }
    std::sort(ranges.begin(), ranges.end());
    QList<QTextEdit::ExtraSelection> selections;
    int curStart = -1, curEnd = -1;
    auto flush = [&] {
        if (curStart >= 0 && curEnd > curStart) {
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(document());
            sel.cursor.setPosition(curStart);
            sel.cursor.setPosition(curEnd, QTextCursor::KeepAnchor);
            sel.format.setBackground(CodedBackground);
            selections.append(sel);
        }
    };
    for (const auto &r : ranges) {
        if (r.first <= curEnd) {
            curEnd = std::max(curEnd, r.second);
        } else {
            flush();
            curStart = r.first;
            curEnd = r.second;
        }
    }
    flush();
    setExtraSelections(selections);
}

// ---- the mark guard

RichEditor::Guarded RichEditor::guardRange(int start, int end, bool bySelection)
{
    Guarded g;
    g.start = start;
    g.end = end;
    if (end <= start)
        return g;
    if (bySelection) {
        g.removed = bookmarksTouchedBy(start, end - start);
    } else {
        for (const MarkRef &m : marks())
            if (m.pos >= start && m.pos < end && !g.removed.contains(m.name) && acceptsForGuard(m.name))
                g.removed.append(m.name);
    }
    std::vector<int> out; // positions of the marks taken out, ascending
    for (const MarkRef &m : marks()) {
        if (g.removed.contains(m.name)) {
            out.push_back(m.pos);
        } else if (m.pos >= start && m.pos < end) {
            QTextCursor k(document());
            k.setPosition(m.pos + 1);
            g.kept.push_back(k.charFormat());
            out.push_back(m.pos);
        }
    }
    if (out.empty())
        return g;
    removeUnits(out);
    auto shift = [&](int p) { return p - int(std::lower_bound(out.begin(), out.end(), p) - out.begin()); };
    g.start = shift(start);
    g.end = shift(end);
    if (!g.removed.isEmpty())
        emit codingsRemoved(g.removed);
    return g;
}

RichEditor::Guarded RichEditor::guardSelection()
{
    const int start = selectionStart();
    const int end = start + selectionLength();
    Guarded g = guardRange(start, end, true);
    if (g.start != start || g.end != end)
        setSelection(g.start, g.end - g.start);
    return g;
}

void RichEditor::restoreMarks(const Guarded &g)
{
    if (g.kept.empty())
        return;
    QTextCursor k(document());
    k.setPosition(std::min(g.start, document()->characterCount() - 1));
    k.beginEditBlock();
    for (const QTextCharFormat &f : g.kept)
        k.insertText(QString(QChar::ObjectReplacementCharacter), f);
    k.endEditBlock();
    marksValid_ = false;
}

QStringList RichEditor::deleteSelection(bool toClipboard)
{
    if (isReadOnly() || selectionLength() == 0)
        return {};
    // The guard, the deletion and the kept marks' return are one step to undo.
    QTextCursor step(document());
    step.beginEditBlock();
    const Guarded g = guardSelection();
    if (toClipboard)
        copy();
    QTextCursor c = textCursor();
    c.removeSelectedText();
    setTextCursor(c);
    restoreMarks(g);
    step.endEditBlock();
    return g.removed;
}

QStringList RichEditor::replaceSelection(const QString &text)
{
    if (isReadOnly())
        return {};
    QTextCursor step(document());
    step.beginEditBlock();
    const Guarded g = guardSelection();
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
    restoreMarks(g);
    step.endEditBlock();
    return g.removed;
}

void RichEditor::repairMarks()
{
    repairPending_ = false;
    // A mark whose partner is gone: remove it too, so no half bookmark stays.
    QHash<QString, int> balance;
    for (const MarkRef &m : marks())
        balance[m.name] += m.start ? 1 : -1;
    QStringList broken;
    for (auto it = balance.cbegin(); it != balance.cend(); ++it)
        if (it.value() != 0)
            broken.append(it.key());
    if (broken.isEmpty())
        return;
    const int s = selectionStart(), l = selectionLength();
    removeMarksOf(broken);
    setSelection(std::min(s, document()->characterCount() - 1), l);
    emit codingsRemoved(broken);
}

namespace {

// A key that types text (as the text control decides): printable, not a Ctrl shortcut.
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    if (event->modifiers() == Qt::ControlModifier ||
        event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.isPrint() || c == u'\t' || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

} // namespace

void RichEditor::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::Cut) {
        deleteSelection(true);
        event->accept();
        return;
    }
    QTextCursor c = textCursor();
    const bool deleteKey = event == QKeySequence::Delete || event->key() == Qt::Key_Backspace ||
                           event == QKeySequence::DeleteStartOfWord || event == QKeySequence::DeleteEndOfWord ||
                           event == QKeySequence::DeleteEndOfLine || event == QKeySequence::DeleteCompleteLine;
    if (c.hasSelection()) {
        if (deleteKey) {
            deleteSelection(false);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || typesText(event)) {
            QTextCursor step(document());
            step.beginEditBlock();
            const Guarded g = guardSelection();
            QTextEdit::keyPressEvent(event);
            restoreMarks(g);
            step.endEditBlock();
            return;
        }
        QTextEdit::keyPressEvent(event); // moves, copy; paste is guarded in insertFromMimeData
        return;
    }
    if (!deleteKey) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor k = c;
    if (event == QKeySequence::DeleteStartOfWord) {
        k.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    } else if (event == QKeySequence::DeleteEndOfWord) {
        k.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    } else if (event == QKeySequence::DeleteEndOfLine) {
        k.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else if (event == QKeySequence::DeleteCompleteLine) {
        k.movePosition(QTextCursor::StartOfBlock);
        k.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else {
        // Step over marks to the character the key means; the marks stay where they are.
        const bool back = event->key() == Qt::Key_Backspace;
        int p = c.position();
        const int n = document()->characterCount() - 1;
        if (back) {
            while (p > 0 && isMarkAt(p - 1))
                --p;
            if (p == 0)
                return;
            k.setPosition(p);
            k.setPosition(p - 1, QTextCursor::KeepAnchor);
        } else {
            while (p < n && isMarkAt(p))
                ++p;
            if (p >= n)
                return;
            k.setPosition(p);
            k.setPosition(p + 1, QTextCursor::KeepAnchor);
        }
    }
    event->accept();
    if (!k.hasSelection())
        return;
    QTextCursor step(document());
    step.beginEditBlock();
    const Guarded g = guardRange(k.selectionStart(), k.selectionEnd(), false);
    k.setPosition(g.start);
    k.setPosition(g.end, QTextCursor::KeepAnchor);
    k.removeSelectedText();
    setTextCursor(k);
    restoreMarks(g);
    step.endEditBlock();
}

void RichEditor::inputMethodEvent(QInputMethodEvent *event)
{
    if (!isReadOnly() && textCursor().hasSelection() &&
        (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        QTextCursor step(document());
        step.beginEditBlock();
        const Guarded g = guardSelection();
        QTextEdit::inputMethodEvent(event);
        restoreMarks(g);
        step.endEditBlock();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void RichEditor::dropEvent(QDropEvent *event)
{
    // Moving text inside the editor deletes it at its old place. When that place holds marks the
    // guard must keep, the text is copied instead.
    if (!isReadOnly() && (event->source() == this || event->source() == viewport()) &&
        event->dropAction() == Qt::MoveAction) {
        const int start = selectionStart();
        const int end = start + selectionLength();
        const QStringList touched = bookmarksTouchedBy(start, end - start);
        bool keeps = false;
        for (const MarkRef &m : marks())
            keeps = keeps || (m.pos >= start && m.pos < end && !touched.contains(m.name));
        if (!keeps) {
            QTextCursor step(document());
            step.beginEditBlock();
            guardSelection();
            QTextEdit::dropEvent(event);
            step.endEditBlock();
            return;
        }
        event->setDropAction(Qt::CopyAction);
    }
    QTextEdit::dropEvent(event);
}

bool RichEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml() || QTextEdit::canInsertFromMimeData(source);
}

void RichEditor::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    // Incoming text carries no marks: build it apart and drop every object that is no picture.
    QTextDocument temp;
    QTextCursor t(&temp);
    if (source->hasHtml())
        t.insertFragment(QTextDocumentFragment::fromHtml(source->html()));
    else if (source->hasText())
        t.insertText(source->text());
    else
        return;
    for (int p = temp.characterCount() - 2; p >= 0; --p) {
        if (temp.characterAt(p) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor k(&temp);
        k.setPosition(p + 1);
        if (k.charFormat().isImageFormat())
            continue;
        k.setPosition(p, QTextCursor::KeepAnchor);
        k.removeSelectedText();
    }
    QTextCursor step(document());
    step.beginEditBlock();
    const Guarded g = guardSelection();
    QTextCursor all(&temp);
    all.select(QTextCursor::Document);
    QTextCursor c = textCursor();
    c.insertFragment(all.selection());
    setTextCursor(c);
    restoreMarks(g);
    step.endEditBlock();
}

QMimeData *RichEditor::createMimeDataFromSelection() const
{
    auto *mime = new QMimeData;
    QString text = selectedPlainText();
    mime->setText(text);
    return mime;
}

QMenu *RichEditor::createGuardedContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        const QString name = a->objectName();
        if (name != QLatin1String("edit-cut") && name != QLatin1String("edit-delete"))
            continue;
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        const bool cut = name == QLatin1String("edit-cut");
        connect(a, &QAction::triggered, this, [this, cut] { deleteSelection(cut); });
    }
    return menu;
}

void RichEditor::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createGuardedContextMenu());
    menu->exec(event->globalPos());
}

} // namespace corvanel

#include "RichEditor.moc"
