/*
 * Keeps a project's codebook as a Qt item model: categories at the top level own their codes
 * through unique_ptr children, and each child holds a raw Parent pointer back. Loading runs
 * through loadFile, which finds the ".lpj" file that CompanionFile names, reads its lines
 * (readLines), cuts out the [CODES] section (sectionOf) and builds items in loadSection. Saving
 * turns the tree back into lines (sectionLines) and rewrites only that section
 * (WriteProjectSection). Items are reached by pointer, by absolute index in tree order, or by a
 * QModelIndex whose internal pointer is the item, all over the same m_top tree. Each change is
 * wrapped in the model's begin/end calls or followed by dataChanged, so attached views stay in
 * step.
 */
#include "workspace/codebook/CodeBook.h"

#include "platform/text/Cp1252.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <optional>

namespace corvanel
{

// Both counters are reset to zero at the start of each loadSection and raised there once per
// category or code actually added, so after a merge they count only the new items.
int NewCategoryCount = 0;
int NewCodeCount = 0;
// -1 means no item is being dragged.
int DraggedCodeIndex = -1;
bool CodeDragActive = false;
CodeBook *ProjectCodeBook = nullptr;

namespace
{

// Matched without regard to case wherever a line is compared with it, so "[codes]" is found too.
const QString CodesHeader = QStringLiteral("[CODES]");

// The lines of a file as its reader sees them (CR LF or LF ends); nullopt when the file exists
// but cannot be read; empty when it does not exist.
std::optional<QStringList> readLines(const QString &fileName)
{
    QFile f(fileName);
    // A missing file is not an error: the caller sees an empty list, as for a file without the
    // section.
    if (!f.exists())
        return QStringList();
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // A read that stops part way counts as unreadable rather than giving a partial list.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    // CR LF, a lone LF and a lone CR each end a line, as in the other settings readers.
    const QString text = cp1252::decode(bytes);
    QStringList lines;
    qsizetype start = 0;
    // Example: "a\r\nb\rc\n\nd" gives "a", "b", "c", "" and "d"; a file ending in a line end gives
    // no trailing empty line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF is one line end; skipping the LF here keeps it from producing an empty
        // line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start)); // a last line without an end
    return lines;
}

// A text column on one line: every line break (CR LF, or a lone CR or LF) becomes character
// 134 and a TAB a blank, so that the text can neither end the line nor shift the columns.
QString columnText(const QString &text)
{
    QString r = EncodeLineBreaks(text);
    // Any CR or LF still left after EncodeLineBreaks is turned into LineBreakChar one character at
    // a time.
    r.replace(QLatin1Char('\r'), QChar(LineBreakChar));
    r.replace(QLatin1Char('\n'), QChar(LineBreakChar));
    r.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return r;
}

// Unicode case folding, the key of the sets and hashes below for comparisons without case.
QString folded(const QString &text)
{
    return text.toCaseFolded();
}

// Upper case of the letters A to Z only.
QString upperAscii(const QString &text)
{
    // Other letters keep their case, so FindCodeItem treats "É" and "é" as different while
    // findCode treats them as equal.
    QString r = text;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

// Pre-order walk: an item is appended before its children, so a category precedes its codes and
// the position in out is the item's absolute index.
void walk(const std::vector<std::unique_ptr<CodeTreeItem>> &level, std::vector<CodeTreeItem *> &out)
{
    for (const auto &item : level) {
        out.push_back(item.get());
        walk(item->Children, out);
    }
}

// Unpacks the Data layout red + 256 * green + 65536 * blue; the top byte is ignored. Example:
// 33023 gives red 255, green 128, blue 0.
QColor colorOf(qint32 data)
{
    const quint32 v = quint32(data);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Painted afresh on every call: a 16 by 16 picture on a transparent ground in fixed colours, the
// same for every category.
QIcon categoryIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(120, 90, 20));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
    return QIcon(pm);
}

// A visible code shows a square filled with its colour; a code whose marks are hidden (Checked)
// shows only the black outline with a dotted patch of its colour inside.
QIcon codeIcon(qint32 data, bool hidden)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (hidden)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(colorOf(data));
    p.drawRect(3, 3, 9, 9);
    if (hidden)
        p.fillRect(5, 5, 6, 6, QBrush(colorOf(data), Qt::Dense4Pattern));
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace
{

// The lines of the first section named header (see ReadProjectSection).
QStringList sectionOf(const std::optional<QStringList> &lines, const QString &header)
{
    QStringList out;
    if (!lines)
        return out;
    // When no line equals header, i ends at the size and the ++i below starts past the end, so the
    // result is empty; only the first matching header is used.
    int i = 0;
    while (i < lines->size() && lines->at(i).compare(header, Qt::CaseInsensitive) != 0)
        ++i;
    for (++i; i < lines->size(); ++i) {
        const QString &l = lines->at(i);
        // Any line starting with "[" ends the section, whatever follows the bracket.
        if (l.startsWith(QLatin1Char('[')))
            break;
        if (!l.isEmpty())
            out.append(l);
    }
    return out;
}

} // namespace

QStringList ReadProjectSection(const QString &fileName, const QString &header)
{
    return sectionOf(readLines(fileName), header);
}

bool WriteProjectSection(const QString &fileName, const QString &header, const QStringList &sectionLines)
{
    std::optional<QStringList> read = readLines(fileName);
    // An unreadable file is left untouched, since rewriting it from nothing would lose its other
    // sections; a missing file reads as empty and is created.
    if (!read)
        return false;
    QStringList lines = std::move(*read);
    // Every section of that name goes (a second one, which the reader ignores, included), so
    // that the file keeps one section and a save never brings an ignored one forward.
    for (int i = 0; i < lines.size();) {
        if (lines.at(i).compare(header, Qt::CaseInsensitive) != 0) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < lines.size() && !lines.at(end).startsWith(QLatin1Char('[')))
            ++end;
        // i is not advanced after a removal, so a section that directly follows is checked from
        // the same position. Example: "[A]", "x", "[CODES]", "\a", "[B]" leaves "[A]", "x", "[B]",
        // and the new section is then appended after them.
        lines.remove(i, end - i);
    }
    // Trailing empty lines go first so repeated saves do not pile up blank lines; exactly one
    // empty line then precedes the header, so a new file begins with an empty line.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.append(QString());
    lines.append(header);
    lines.append(sectionLines);
    QString text;
    // Every line, the last included, ends with CR LF.
    for (const QString &l : std::as_const(lines))
        text += l + QLatin1String("\r\n");
    return WriteFileAtomically(fileName, cp1252::encode(text));
}

QString CreationStamp(int hour, int minute, int second)
{
    // The parts are not padded: 9:05:07 gives "0-957" and 12:34:56 gives "0-123456".
    return QStringLiteral("0-") + QString::number(hour) + QString::number(minute) + QString::number(second);
}

QString CreationStampNow()
{
    const QTime now = QTime::currentTime();
    return CreationStamp(now.hour(), now.minute(), now.second());
}

bool IsRefusedNameKey(QChar c)
{
    // Also used by IsValidCodeName, which further refuses "\", TAB and line breaks, so a name that
    // passes this key filter can still fail there.
    return c == QLatin1Char(':') || c == QLatin1Char('&') || c == QLatin1Char('%') || c == QLatin1Char('|') ||
           c == QChar(CommentSepChar);
}

bool IsValidCodeName(const QString &name)
{
    // Emptiness and the leading "[" are tested on the trimmed name, so " [x" is refused: a
    // category line starting with "[" would end the section when read back. The character tests
    // use the untrimmed name.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('[')))
        return false;
    for (const QChar c : name) {
        if (IsRefusedNameKey(c) || c == QLatin1Char('\\') || c == QLatin1Char('\t') ||
            c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    }
    // A name cp1252 cannot hold would not survive the file's encoding.
    return cp1252::canEncode(name);
}

qint32 HueToColor(int hue)
{
    // 360 is the same hue as 0.
    if (hue == 360)
        hue = 0;
    const int f = hue % 60;
    const int sector = hue / 60;
    // 65025 is 255 * 255 and 15300 is 255 * 60, so rising is 255 minus 255 * (60 - f) / 60 rounded
    // down inside, climbing from 0 at f = 0 toward 255; falling is its mirror. Example: hue 30
    // gives f = 30, rising 255 - 127 = 128 and falling 128.
    const int rising = 255 - 65025 * (60 - f) / 15300;
    const int falling = 255 - 65025 * f / 15300;
    int r = 0, g = 0, b = 0;
    // Hues below 0 or above 360 reach default and give 0, black.
    switch (hue < 0 ? -1 : sector) {
    case 0:
        r = 255, g = rising, b = 0;
        break;
    case 1:
        r = falling, g = 255, b = 0;
        break;
    case 2:
        r = 0, g = 255, b = rising;
        break;
    case 3:
        r = 0, g = falling, b = 255;
        break;
    case 4:
        r = rising, g = 0, b = 255;
        break;
    case 5:
        r = 255, g = 0, b = falling;
        break;
    default:
        break;
    }
    // Example: hue 30, sector 0, gives 255 + 256 * 128 = 33023; hue 120 gives pure green, 65280.
    return r + 256 * g + 65536 * b;
}

// ---------------------------------------------------------------------------------------------

CodeBook::CodeBook(QObject *parent) : QAbstractItemModel(parent) {}

CodeBook::~CodeBook() = default;

int CodeBook::count() const
{
    // Counts each top-level item and its direct children, the two levels itemAt and absoluteIndex
    // step through.
    int n = 0;
    for (const auto &item : m_top)
        n += 1 + int(item->Children.size());
    return n;
}

std::vector<CodeTreeItem *> CodeBook::items() const
{
    std::vector<CodeTreeItem *> out;
    // count() only sizes the reservation; walk decides what is appended.
    out.reserve(size_t(count()));
    walk(m_top, out);
    return out;
}

CodeTreeItem *CodeBook::itemAt(int absoluteIndex) const
{
    if (absoluteIndex < 0)
        return nullptr;
    // Example with category A holding two codes, then category B: 0 is A, 1 and 2 are A's codes, 3
    // is B, and 4 gives nullptr. For n = 3, A leaves n = 2; 2 is not below A's two children, so n
    // becomes 0 and B is returned.
    int n = absoluteIndex;
    for (const auto &item : m_top) {
        if (n == 0)
            return item.get();
        --n;
        if (n < int(item->Children.size()))
            return item->Children[size_t(n)].get();
        n -= int(item->Children.size());
    }
    return nullptr;
}

int CodeBook::absoluteIndex(const CodeTreeItem *item) const
{
    if (!item)
        return -1;
    // Counts in the same order as itemAt, so itemAt(absoluteIndex(x)) is x for an item at the top
    // level or directly under it.
    int n = 0;
    for (const auto &top : m_top) {
        if (top.get() == item)
            return n;
        ++n;
        for (const auto &child : top->Children) {
            if (child.get() == item)
                return n;
            ++n;
        }
    }
    return -1;
}

int CodeBook::codeCount(const CodeTreeItem *category)
{
    if (!category)
        return 0;
    // Children that are categories are not counted.
    return int(std::count_if(category->Children.begin(), category->Children.end(),
                             [](const auto &c) { return c->IsCode(); }));
}

int CodeBook::FindCodeItem(const QString &name, int level) const
{
    // n follows items() order, so the result is an absolute index even though only items of the
    // given level (0 top, 1 child) are compared; "anger" matches "ANGER".
    const QString key = upperAscii(name);
    int n = 0;
    for (CodeTreeItem *item : items()) {
        if (item->Level() == level && upperAscii(item->Text) == key)
            return n;
        ++n;
    }
    return -1;
}

CodeTreeItem *CodeBook::findCode(const QString &name) const
{
    // Qt's case-insensitive compare covers all letters, not just A to Z; codes at every depth are
    // checked in tree order and the first match wins.
    for (CodeTreeItem *item : items())
        if (item->IsCode() && item->Text.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

CodeTreeItem *CodeBook::findCategory(const QString &name) const
{
    // Only the top level is searched.
    for (const auto &item : m_top)
        if (item->IsCategory && item->Text.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

QString CodeBook::CodeColumnText(int absoluteIndex, int column) const
{
    const CodeTreeItem *item = itemAt(absoluteIndex);
    // Categories give no column text even when their fields are set.
    if (!item || item->IsCategory)
        return QString();
    switch (column) {
    case 0:
        // Each field goes through columnText, so line breaks come out as LineBreakChar and TABs as
        // blanks, as the section line holds them.
        return columnText(item->Description);
    case 1:
        return columnText(item->Stamp);
    case 2:
        return columnText(item->Column2);
    default:
        return QString();
    }
}

QStringList CodeBook::categoryNames() const
{
    QStringList out;
    for (const auto &item : m_top)
        if (item->IsCategory)
            out.append(item->Text);
    return out;
}

QStringList CodeBook::codeNames() const
{
    QStringList out;
    for (CodeTreeItem *item : items())
        if (item->IsCode())
            out.append(item->Text);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Changes

std::vector<std::unique_ptr<CodeTreeItem>> &CodeBook::siblingsOf(CodeTreeItem *parent)
{
    // A null parent stands for the invisible root, whose children are m_top; every insertion,
    // removal and move picks its list through here.
    return parent ? parent->Children : m_top;
}

int CodeBook::rowOf(const CodeTreeItem *item) const
{
    // Linear search in the item's own list; -1 when the item is not there, for example an item of
    // another codebook whose Parent is null.
    const auto &level = item->Parent ? item->Parent->Children : m_top;
    for (size_t i = 0; i < level.size(); ++i)
        if (level[i].get() == item)
            return int(i);
    return -1;
}

void CodeBook::clear()
{
    // The reset brackets the destruction of every item, so views drop their indexes before the
    // pointers inside them go away.
    beginResetModel();
    m_top.clear();
    endResetModel();
}

CodeTreeItem *CodeBook::addCategory(const QString &name)
{
    // Appended as the last top-level row with no check of the name or of duplicates.
    auto item = std::make_unique<CodeTreeItem>();
    item->Text = name;
    item->IsCategory = true;
    item->Data = 0;
    const int row = int(m_top.size());
    beginInsertRows(QModelIndex(), row, row);
    m_top.push_back(std::move(item));
    endInsertRows();
    return m_top.back().get();
}

CodeTreeItem *CodeBook::addCode(CodeTreeItem *category, const CodeTreeItem &fields)
{
    // Only the stored fields are copied from fields; Picked starts false, Children empty and
    // Parent is category, so fields itself is never taken into the tree.
    auto item = std::make_unique<CodeTreeItem>();
    item->Text = fields.Text;
    item->Data = fields.Data;
    item->Description = fields.Description;
    item->Stamp = fields.Stamp;
    item->Column2 = fields.Column2;
    item->Checked = fields.Checked;
    item->Parent = category;
    auto &level = siblingsOf(category);
    const int row = int(level.size());
    // For a null category indexOf gives the invalid index, the root.
    beginInsertRows(indexOf(category), row, row);
    level.push_back(std::move(item));
    endInsertRows();
    return level.back().get();
}

void CodeBook::removeItem(CodeTreeItem *item)
{
    if (!item)
        return;
    const int row = rowOf(item);
    // An item that its list does not hold is ignored.
    if (row < 0)
        return;
    // beginRemoveRows must come before the erase, while the row still exists; erasing the
    // unique_ptr also destroys a category's codes, so pointers held to them must not be used
    // afterwards.
    beginRemoveRows(indexOf(item->Parent), row, row);
    auto &level = siblingsOf(item->Parent);
    level.erase(level.begin() + row);
    endRemoveRows();
}

void CodeBook::moveItem(CodeTreeItem *item, CodeTreeItem *parent, int row)
{
    // A category may only go to the top level, and an item cannot be moved under itself.
    if (!item || item == parent || (item->IsCategory && parent))
        return;
    const int from = rowOf(item);
    auto &source = siblingsOf(item->Parent);
    auto &target = siblingsOf(parent);
    // Out-of-range rows, -1 included, mean the end of the target list.
    if (row < 0 || row > int(target.size()))
        row = int(target.size());
    // Inside the same list, rows from and from + 1 both leave the item where it is; beginMoveRows
    // refuses these too.
    if (item->Parent == parent && (row == from || row == from + 1))
        return; // already there
    // beginMoveRows refuses moves the model cannot express, such as a move into the item's own
    // subtree; nothing changes then.
    if (!beginMoveRows(indexOf(item->Parent), from, from, indexOf(parent), row))
        return;
    std::unique_ptr<CodeTreeItem> owned = std::move(source[size_t(from)]);
    source.erase(source.begin() + from);
    // row counts positions before the removal, so once the item has left the same list later
    // positions shift up by one. Example: from 1 to row 4 in a list of five lands at index 3, just
    // before the item that was at 4.
    if (&source == &target && row > from)
        --row;
    owned->Parent = parent;
    target.insert(target.begin() + row, std::move(owned));
    endMoveRows();
}

void CodeBook::emitChanged(CodeTreeItem *item)
{
    // Column 0 only, as the model has one column; an item outside the tree gives an invalid index.
    const QModelIndex i = indexOf(item);
    emit dataChanged(i, i);
}

void CodeBook::setText(CodeTreeItem *item, const QString &text)
{
    // Stored as given, without IsValidCodeName, and the row is redrawn.
    item->Text = text;
    emitChanged(item);
}

void CodeBook::setDescription(CodeTreeItem *item, const QString &description)
{
    item->Description = description;
    emitChanged(item);
}

void CodeBook::setColor(CodeTreeItem *item, qint32 color)
{
    item->Data = color;
    emitChanged(item);
}

void CodeBook::setChecked(CodeTreeItem *item, bool checked)
{
    // Checked changes the code's icon (image 4 against 2) and its font weight through data().
    item->Checked = checked;
    emitChanged(item);
}

void CodeBook::copyFrom(const CodeBook &other)
{
    // Copies the top level and each top item's direct children; every copy starts with Picked
    // false, and Parent points at the new items, not at other's.
    beginResetModel();
    m_top.clear();
    for (const auto &src : other.m_top) {
        auto top = std::make_unique<CodeTreeItem>();
        *top = CodeTreeItem{src->Text,    src->IsCategory, src->Data, src->Description, src->Stamp,
                            src->Column2, src->Checked,    false,     nullptr,          {}};
        for (const auto &child : src->Children) {
            auto c = std::make_unique<CodeTreeItem>();
            *c =
                CodeTreeItem{child->Text,    child->IsCategory, child->Data, child->Description, child->Stamp,
                             child->Column2, child->Checked,    false,       top.get(),          {}};
            top->Children.push_back(std::move(c));
        }
        m_top.push_back(std::move(top));
    }
    endResetModel();
}

// ---------------------------------------------------------------------------------------------
// The file section

void CodeBook::loadSection(const QStringList &lines, bool merge)
{
    // Reset before anything else, so a load that adds nothing leaves both at 0.
    NewCategoryCount = 0;
    NewCodeCount = 0;
    beginResetModel();
    if (!merge)
        m_top.clear();
    // Refused names belong to this load only.
    m_refusedNames.clear();
    QSet<QString> codes;
    QHash<QString, CodeTreeItem *> categories; // by the name compared without case (first one)
    // With merge the existing items seed the keys, so a merged file cannot add a code twice or a
    // second category of the same name; without merge both start empty.
    for (CodeTreeItem *item : items()) {
        if (item->IsCode())
            codes.insert(folded(item->Text));
        else if (!item->Parent && !categories.contains(folded(item->Text)))
            categories.insert(folded(item->Text), item);
    }
    CodeTreeItem *category = nullptr;
    for (const QString &line : lines) {
        // A code line starts with "\" or TAB; every other line names a category. sectionOf has
        // already dropped empty lines and stopped at the next "[" line.
        if (line.startsWith(QLatin1Char('\\')) || line.startsWith(QLatin1Char('\t'))) {
            // mid(1) drops the field's first character, the "\" that marks the line.
            const QString name = GetTabField(line, 1).mid(1);
            // A line beginning with a TAB has no name: it cannot be told from anything, so it
            // is dropped like every other line that cannot be read.
            if (name.isEmpty() || codes.contains(folded(name)))
                continue;
            // A name the codebook would refuse (a ":" would file its codings under another
            // code) is not taken; the caller reports it.
            if (!IsValidCodeName(name)) {
                m_refusedNames.append(name);
                continue;
            }
            auto item = std::make_unique<CodeTreeItem>();
            item->Text = name;
            item->Description = DecodeLineBreaks(GetTabField(line, 2));
            item->Stamp = DecodeLineBreaks(GetTabField(line, 3));
            item->Column2 = DecodeLineBreaks(GetTabField(line, 4));
            bool ok = false;
            // Base 10 only: "abc" or a missing field gives DefaultCodeColor (255), while "-1" is
            // taken as it is.
            const int color = GetTabField(line, 5).toInt(&ok, 10);
            item->Data = ok ? color : DefaultCodeColor;
            // Only an exact "T" sets Checked; "t", "F" or a missing field give false.
            item->Checked = GetTabField(line, 6) == QLatin1String("T");
            // Before any category line, category is null and the code becomes a top-level item.
            item->Parent = category;
            // Added at once, so a later line with the same name in the same section is skipped
            // too.
            codes.insert(folded(name));
            siblingsOf(category).push_back(std::move(item));
            ++NewCodeCount;
        } else {
            // A known name (any case) makes the existing category current without adding one; its
            // new codes follow the ones it already has.
            category = categories.value(folded(line));
            if (category)
                continue;
            auto item = std::make_unique<CodeTreeItem>();
            item->Text = line;
            item->IsCategory = true;
            item->Data = 0;
            category = item.get();
            categories.insert(folded(line), category);
            m_top.push_back(std::move(item));
            ++NewCategoryCount;
        }
    }
    endResetModel();
}

QStringList CodeBook::sectionLines() const
{
    QStringList out;
    // Tree order puts each code after its category, the layout loadSection expects. Example: code
    // "Anger", description "sad", stamp "0-957", empty third column, colour 255, Checked false
    // gives "\Anger", TAB, "sad", TAB, "0-957", TAB, TAB, "255", TAB, "F".
    for (CodeTreeItem *item : items()) {
        if (item->IsCategory) {
            out.append(item->Text);
            continue;
        }
        const QChar tab = QLatin1Char('\t');
        // The name is written without columnText; names read from the file passed IsValidCodeName,
        // which refuses TAB and line breaks.
        out.append(QLatin1Char('\\') + item->Text + tab + columnText(item->Description) + tab +
                   columnText(item->Stamp) + tab + columnText(item->Column2) + tab +
                   QString::number(item->Data) + tab + BoolToTF(item->Checked));
    }
    return out;
}

bool CodeBook::loadFile(const QString &fileName, bool merge)
{
    // An empty companion name or a missing file gives no lines, and without merge that still
    // empties the tree.
    const QString lpj = CompanionFile(fileName, QStringLiteral("lpj"));
    QStringList lines;
    if (!lpj.isEmpty() && QFileInfo::exists(lpj)) {
        const std::optional<QStringList> all = readLines(lpj);
        // Returning here, before loadSection, leaves the tree and the counters as they were.
        if (!all)
            return false;
        lines = sectionOf(all, CodesHeader);
        m_secondSection = false;
        // Every header line counts, in any letter case, so secondSection reports a later section
        // that sectionOf ignored.
        int sections = 0;
        for (const QString &l : *all)
            if (l.compare(CodesHeader, Qt::CaseInsensitive) == 0)
                ++sections;
        loadSection(lines, merge);
        m_secondSection = sections > 1;
        return true;
    }
    m_secondSection = false;
    loadSection(lines, merge);
    return true;
}

bool CodeBook::saveFile(const QString &fileName) const
{
    const QString lpj = CompanionFile(fileName, QStringLiteral("lpj"));
    // Without a companion name there is nowhere to write.
    if (lpj.isEmpty())
        return false;
    // Only [CODES] is rewritten and moved to the end of the file; the other sections keep their
    // text and order.
    return WriteProjectSection(lpj, CodesHeader, sectionLines());
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

bool CodeBook::canDrop(const CodeTreeItem *dragged, const CodeTreeItem *target, const QString &rights) const
{
    if (!dragged || !target)
        return false;
    // rights is read by position: its fifth and sixth characters must both be other than '0', and
    // a string shorter than six refuses every drop.
    if (rights.size() < 6 || rights.at(4) == QLatin1Char('0') || rights.at(5) == QLatin1Char('0'))
        return false;
    // A code accepts only codes; a category accepts both.
    if (target->IsCode())
        return dragged->IsCode();
    return true;
}

bool CodeBook::drop(CodeTreeItem *dragged, CodeTreeItem *target)
{
    if (!dragged || !target || dragged == target)
        return false;
    // Parent and row are taken before the move so the result can tell whether anything really
    // changed.
    const CodeTreeItem *oldParent = dragged->Parent;
    const int oldRow = rowOf(dragged);
    if (target->IsCode()) {
        if (dragged->IsCategory)
            return false;
        // moveItem corrects the row taken here when both share a list, so the code lands just
        // before target, possibly in another category.
        moveItem(dragged, target->Parent, rowOf(target));
    } else if (dragged->IsCode()) {
        // Appending an only child again would leave it in place, so this is reported as no move.
        if (dragged->Parent == target && target->Children.size() == 1)
            return false;
        moveItem(dragged, target, -1);
    } else {
        // A category goes before the target category at the top level.
        moveItem(dragged, nullptr, rowOf(target));
    }
    // False also when moveItem refused the move or found the item already there, as for a code
    // dropped on the sibling right after it.
    return dragged->Parent != oldParent || rowOf(dragged) != oldRow;
}

// ---------------------------------------------------------------------------------------------
// Search

int CodeBook::findNext(const QString &text, int tag) const
{
    // Upper-casing both sides makes the match case-insensitive, anywhere in the name. Example with
    // five items and tag 3: items 4, 0, 1 and 2 are tried in that order, item 3 itself never.
    const QString key = text.toUpper();
    const std::vector<CodeTreeItem *> all = items();
    const int n = int(all.size());
    // A tag of -1 or below starts at item 0; a tag at or past the end skips this loop.
    for (int i = std::max(tag + 1, 0); i < n; ++i)
        if (all[size_t(i)]->Text.toUpper().contains(key))
            return i;
    // Wrapping round: every item before the one found last, the first item included.
    for (int i = 0; i < std::min(tag, n); ++i)
        if (all[size_t(i)]->Text.toUpper().contains(key))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Check boxes

void CodeBook::setPicked(CodeTreeItem *item, bool picked)
{
    // Only direct children follow a category; picking a code leaves its category's state as it is.
    if (!item)
        return;
    item->Picked = picked;
    emitChanged(item);
    if (item->IsCategory) {
        for (const auto &child : item->Children) {
            child->Picked = picked;
            emitChanged(child.get());
        }
    }
}

void CodeBook::loadPicks(const QStringList &names, const QList<bool> &checked)
{
    QHash<QString, bool> states;
    // Pairs run to the shorter list; for a name repeated in any case only its first entry counts.
    for (int i = 0; i < names.size() && i < checked.size(); ++i) {
        const QString key = folded(names.at(i));
        if (!states.contains(key))
            states.insert(key, checked.at(i));
    }
    // Items without an entry keep their Picked state.
    for (CodeTreeItem *item : items()) {
        const auto it = states.constFind(folded(item->Text));
        if (it != states.constEnd())
            item->Picked = it.value();
    }
    for (const auto &top : m_top) {
        if (!top->IsCategory)
            continue;
        // Overrides any state the category took from the entries: checked exactly when each of its
        // codes is, so a category with no codes comes out checked.
        top->Picked = std::all_of(top->Children.begin(), top->Children.end(),
                                  [](const auto &c) { return !c->IsCode() || c->Picked; });
    }
    // One dataChanged covers the top rows, then one per category covers its children, as a range
    // must stay under one parent.
    if (!m_top.empty())
        emit dataChanged(index(0, 0), index(int(m_top.size()) - 1, 0));
    for (const auto &top : m_top)
        if (!top->Children.empty())
            emit dataChanged(indexOf(top->Children.front().get()), indexOf(top->Children.back().get()));
}

QList<bool> CodeBook::savePicks(const QStringList &names) const
{
    // One result per entry, all false to start; items without an entry are ignored.
    QList<bool> out(names.size(), false);
    QHash<QString, int> entry;
    for (int i = 0; i < names.size(); ++i) {
        const QString key = folded(names.at(i));
        // Only the first entry of a name (any case) can be set, so a later duplicate stays false.
        if (!entry.contains(key))
            entry.insert(key, i);
    }
    // Categories count too: a picked category whose name matches an entry sets it.
    for (CodeTreeItem *item : items()) {
        if (!item->Picked)
            continue;
        const auto it = entry.constFind(folded(item->Text));
        if (it != entry.constEnd())
            out[it.value()] = true;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Model

QModelIndex CodeBook::indexOf(const CodeTreeItem *item) const
{
    // The internal pointer is the item itself, which itemOf reads back, so an index stays usable
    // only while its item lives and keeps its row.
    if (!item)
        return {};
    const int row = rowOf(item);
    if (row < 0)
        return {};
    return createIndex(row, 0, const_cast<CodeTreeItem *>(item));
}

CodeTreeItem *CodeBook::itemOf(const QModelIndex &index)
{
    // A valid index of this model carries its item, so no lookup is needed.
    return index.isValid() ? static_cast<CodeTreeItem *>(index.internalPointer()) : nullptr;
}

QModelIndex CodeBook::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists; a row outside the parent's list gives an invalid index.
    if (column != 0 || row < 0)
        return {};
    const CodeTreeItem *p = itemOf(parent);
    const auto &level = p ? p->Children : m_top;
    if (row >= int(level.size()))
        return {};
    return createIndex(row, column, level[size_t(row)].get());
}

QModelIndex CodeBook::parent(const QModelIndex &child) const
{
    const CodeTreeItem *item = itemOf(child);
    // Top-level items and the invalid index have the root as parent.
    if (!item || !item->Parent)
        return {};
    return indexOf(item->Parent);
}

int CodeBook::rowCount(const QModelIndex &parent) const
{
    // Following the Qt tree convention, only column-0 indexes have children.
    if (parent.column() > 0)
        return 0;
    const CodeTreeItem *p = itemOf(parent);
    return int(p ? p->Children.size() : m_top.size());
}

int CodeBook::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CodeBook::data(const QModelIndex &index, int role) const
{
    const CodeTreeItem *item = itemOf(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->Text;
    case Qt::ToolTipRole:
        // An empty description gives no tip; otherwise a copy with CR LF turned into LF is shown,
        // and Description keeps its CR LF.
        if (item->Description.isEmpty())
            return {};
        return QString(item->Description).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    case Qt::DecorationRole:
        // Icons are painted on every request from the item's current Data and Checked.
        return item->IsCategory ? categoryIcon() : codeIcon(item->Data, item->Checked);
    case Qt::FontRole: {
        QFont f;
        // Regular weight only for a code whose marks are hidden; categories and other codes are
        // bold.
        f.setBold(!(item->IsCode() && item->Checked));
        return f;
    }
    case Qt::CheckStateRole:
        // Check boxes exist only in a checkable copy; otherwise no value is given and views draw
        // none.
        if (m_checkable)
            return item->Picked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::UserRole:
        // Image index 0, 2 or 4 as ImageIndex defines it.
        return item->ImageIndex();
    default:
        return {};
    }
}

bool CodeBook::setData(const QModelIndex &index, const QVariant &value, int role)
{
    CodeTreeItem *item = itemOf(index);
    // Only the check box can be edited through a view; text edits are refused.
    if (!item || role != Qt::CheckStateRole || !m_checkable)
        return false;
    // Anything but Qt::Checked, Qt::PartiallyChecked included, unchecks; a category passes the
    // state to its codes.
    setPicked(item, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CodeBook::flags(const QModelIndex &index) const
{
    // The root accepts drops, so items can be dropped on the empty area below the last row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_checkable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace corvanel
