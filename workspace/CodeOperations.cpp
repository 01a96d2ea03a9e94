/*
 * Walks every record of a table and applies one treatment to each blob field whose bytes hold the
 * bookmark control word, loaded into a reused BookmarkDoc; fields the treatment reports as changed
 * are written back per record, or only counted when storing is off. The one-document functions
 * rename, delete or re-coder bookmarks whose names parse as codings, or collect codes that the
 * codebook does not know. The walk functions wrap them, and the codebook functions run a walk and
 * then update a CodebookPort. Renames and removals reach the codebook only when the walk reports
 * complete. During a walk CaseListBusy is set, the filter is off and controls are disabled, and
 * all three are restored afterwards.
 */
#include "workspace/CodeOperations.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "workspace/CodingName.h"
#include "workspace/MainState.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>

#include <exception>
#include <utility>

namespace corvanel {

namespace {

// Translates under one fixed context, so every message here is looked up the same way whichever
// function builds it.
QString tr(const char *text) { return QCoreApplication::translate("corvanel::CodeOperations", text); }

// Splits on '|' and drops empty pieces, so "|a|b|" from CodePattern gives {a, b}; duplicates fold
// into one entry.
QSet<QString> codesOfPattern(const QString &pattern)
{
    QSet<QString> codes;
    for (const QString &c : pattern.split(u'|', Qt::SkipEmptyParts))
        codes.insert(c);
    return codes;
}

// A document that holds no bookmark control word cannot be changed by any operation here.
bool mayHoldBookmarks(const QByteArray &bytes) { return bytes.contains("\\bkmk"); }

} // namespace

// Only the indices of Blob fields are kept; a closed table leaves the list empty, so a walk over
// it would read no field.
CaseDocumentWalk::CaseDocumentWalk(DbfTable &table) : m_table(table)
{
    if (m_table.isOpen()) {
        for (int i = 0; i < m_table.fieldCount(); ++i)
            if (m_table.field(i).type == FieldType::Blob)
                m_fields.append(i);
    }
}

// The treat callback returns how many codings it changed in the document. With store false nothing
// is written back, but codingsChanged still sums what treat reported.
WalkResult CaseDocumentWalk::run(const std::function<int(BookmarkDoc &doc)> &treat, bool store)
{
    WalkResult result;
    if (!m_table.isOpen())
        return result;
    // A pending edit of the shown document is stored first, so the walk sees it.
    if (m_table.state() == DbfTable::State::Edit || m_table.state() == DbfTable::State::Insert)
        m_table.post();

    // These are put back after the walk, whether it ends normally, by cancel or by an error.
    const bool wasBusy = CaseListBusy;
    const int remembered = m_table.recNo();
    const bool wasFiltered = m_table.filtered();
    CaseListBusy = true;
    m_table.disableControls();
    // Unfiltered, recordCount and record numbers 1..total cover every record, including ones the
    // user's filter hides.
    m_table.setFiltered(false);
    result.total = m_table.recordCount();

    BookmarkDoc doc;
    std::vector<std::pair<int, QByteArray>> changed;
    try {
        for (int rec = 1; rec <= result.total; ++rec) {
            // Progress gets the records finished so far and the total; returning false stops
            // before record rec is read, so visited stays at the last finished record.
            if (m_progress && !m_progress(rec - 1, result.total)) {
                result.cancelled = true;
                break;
            }
            const char *data = m_table.recordData(rec);
            if (data[0] == '*') {
                result.visited = rec;
                continue; // deleted
            }
            // Reused for each record, so it only ever holds the fields of the current record.
            changed.clear();
            int codings = 0;
            for (int field : std::as_const(m_fields)) {
                const QByteArray bytes = m_table.memoAt(data, rec, field);
                if (!mayHoldBookmarks(bytes))
                    continue;
                doc.load(bytes);
                const int n = treat(doc);
                // A field counts only if treat reported changes and the document is really
                // modified; otherwise its count is dropped and nothing is stored for it.
                if (n > 0 && doc.isModified()) {
                    codings += n;
                    changed.emplace_back(field, doc.bytes());
                }
            }
            // All changed fields of one record go into a single edit and post. The counts are
            // added only after post returns, so a record whose post throws is not counted.
            if (store && !changed.empty()) {
                m_table.go(rec);
                m_table.edit();
                for (const auto &c : changed)
                    m_table.setBlob(c.first, c.second);
                m_table.post();
                result.documentsChanged += int(changed.size());
                result.codingsChanged += codings;
            } else if (!store) {
                result.codingsChanged += codings;
            }
            result.visited = rec;
        }
        // The closing call reports total of total; its return value is ignored.
        if (m_progress && !result.cancelled)
            m_progress(result.total, result.total);
    } catch (const AppError &e) {
        // An error ends the loop; visited then tells how many records were finished before it.
        result.error = e.message();
    } catch (const std::exception &e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
    // Whatever happened: no half-made edit, the filter and the controls as they were, and back
    // on the remembered record, shown again.
    m_table.cancel();
    m_table.setFiltered(wasFiltered);
    m_table.enableControls();
    CaseListBusy = wasBusy;
    try {
        // Falls back to the first record when the remembered number is out of range, such as 0 for
        // an empty table; navigation errors are swallowed.
        if (remembered > 0 && remembered <= m_table.recordCount())
            m_table.go(remembered);
        else
            m_table.first();
    } catch (...) {
        // the table stays where the walk left it
    }
    return result;
}

// ---- one document

int ChangeCodesInDocument(BookmarkDoc &doc, const QString &oldCode, const QString &newCode)
{
    // The equality test is case-sensitive, so "abc" to "ABC" still runs and allows a change of
    // case only.
    if (oldCode.isEmpty() || oldCode == newCode)
        return 0;
    const bool pattern = oldCode.contains(u'|');
    // A '|' in oldCode marks a pattern of several codes; matching against parts.code is exact and
    // case-sensitive.
    const QSet<QString> codes = pattern ? codesOfPattern(oldCode) : QSet<QString>{oldCode};
    int changed = 0;
    // The names are taken once before the loop, so renames and deletions do not disturb the
    // iteration.
    const QStringList names = doc.bookmarkNames();
    for (const QString &name : names) {
        const CodingNameParts parts = ParseCodingString(name);
        if (!parts.hasColon || !codes.contains(parts.code))
            continue;
        // An empty new code deletes each matching bookmark instead of renaming it.
        if (newCode.isEmpty()) {
            if (doc.deleteBookmark(name))
                ++changed;
            continue;
        }
        CodingNameParts renamed = parts;
        renamed.code = newCode;
        // The predicate treats this bookmark's own name as free, so if the rebuilt name equals the
        // current one, target equals name and nothing is counted.
        const QString target = FreeCodingName(
            BuildCodingString(renamed), [&](const QString &n) { return n != name && doc.hasBookmark(n); },
            DrawCodingRandom);
        if (target != name && doc.renameBookmark(name, target))
            ++changed;
    }
    return changed;
}

// Each line is "old<TAB>new", or just "old" to remove. For "Ann\tBea" then "Bea\tCy", the second
// line finds the value Bea and carries it on, giving ann -> Cy. For "Ann\tBea" then "Ann\tCy", the
// second line matches no current value and ann is already a key, so it is ignored.
QHash<QString, QString> ComposeCoderChanges(const QStringList &changes)
{
    // original (case-folded) -> current name; QString() = removed
    QHash<QString, QString> final;
    for (const QString &line : changes) {
        const qsizetype tab = line.indexOf(u'\t');
        const QString oldName = tab >= 0 ? line.left(tab) : line;
        const QString newName = tab >= 0 ? line.mid(tab + 1) : QString();
        // Lines with no old name, including empty lines, are skipped.
        if (oldName.isEmpty())
            continue;
        const QString key = oldName.toCaseFolded();
        bool carried = false;
        for (auto it = final.begin(); it != final.end(); ++it) {
            if (!it.value().isEmpty() && it.value().toCaseFolded() == key) {
                it.value() = newName;
                carried = true;
            }
        }
        // A name not met yet is an original coder; a name that was renamed away and is now used
        // again by a coder made in the same session has no codings yet.
        if (!carried && !final.contains(key))
            final.insert(key, newName);
    }
    return final;
}

// Keys are case-folded coder names; an empty value means the coder was removed and its codings are
// deleted.
int ChangeCodersInDocument(BookmarkDoc &doc, const QHash<QString, QString> &finalCoders)
{
    if (finalCoders.isEmpty())
        return 0;
    int changed = 0;
    const QStringList names = doc.bookmarkNames();
    for (const QString &name : names) {
        CodingNameParts parts = ParseCodingString(name);
        if (!parts.hasPercent)
            continue;
        const auto it = finalCoders.constFind(parts.coder.toCaseFolded());
        if (it == finalCoders.cend())
            continue;
        if (it.value().isEmpty()) {
            if (doc.deleteBookmark(name))
                ++changed;
            continue;
        }
        // The exact comparison lets a change of case only still rename.
        if (parts.coder == it.value())
            continue;
        parts.coder = it.value();
        const QString target = FreeCodingName(
            BuildCodingString(parts), [&](const QString &n) { return n != name && doc.hasBookmark(n); },
            DrawCodingRandom);
        if (target != name && doc.renameBookmark(name, target))
            ++changed;
    }
    return changed;
}

// The count is whatever deleteAllBookmarks reports.
int ClearCodingsInDocument(BookmarkDoc &doc) { return doc.deleteAllBookmarks(); }

// The known set must hold case-folded codes. Lost is keyed by the folded code and keeps the first
// spelling met, so "Foo" and "foo" give one entry.
void CollectLostCodes(const BookmarkDoc &doc, const QSet<QString> &known, QMap<QString, QString> &lost)
{
    for (const QString &name : doc.bookmarkNames()) {
        const QString code = CodingCode(name);
        if (code.isEmpty())
            continue;
        const QString key = code.toCaseFolded();
        if (!known.contains(key) && !lost.contains(key))
            lost.insert(key, code);
    }
}

// ---- walks

WalkResult FastChangeCodes(DbfTable &table, const QString &oldCode, const QString &newCode,
                           const WalkProgress &progress)
{
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    return walk.run([&](BookmarkDoc &doc) { return ChangeCodesInDocument(doc, oldCode, newCode); });
}

WalkResult ChangeCoders(DbfTable &table, const QStringList &changes, const WalkProgress &progress)
{
    // With no effective change no walk is run, and the result claims every record visited with
    // nothing changed.
    const QHash<QString, QString> final = ComposeCoderChanges(changes);
    if (final.isEmpty()) {
        WalkResult nothing;
        nothing.total = table.isOpen() ? table.recordCount() : 0;
        nothing.visited = nothing.total;
        return nothing;
    }
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    return walk.run([&](BookmarkDoc &doc) { return ChangeCodersInDocument(doc, final); });
}

WalkResult ClearAllCodings(DbfTable &table, const WalkProgress &progress)
{
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    return walk.run([](BookmarkDoc &doc) { return ClearCodingsInDocument(doc); });
}

WalkResult FindLostCodes(DbfTable &table, const QStringList &codeNames, QStringList &lostCodes,
                         const WalkProgress &progress)
{
    QSet<QString> known;
    for (const QString &c : codeNames)
        known.insert(c.toCaseFolded());
    QMap<QString, QString> lost;
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    // With store false no document is written, and since treat returns 0, codingsChanged stays 0.
    const WalkResult r = walk.run(
        [&](BookmarkDoc &doc) {
            CollectLostCodes(doc, known, lost);
            return 0;
        },
        false);
    lostCodes = lost.values(); // sorted by the case-folded key
    return r;
}

// ---- with the codebook

QString CheckCodeName(const QString &name)
{
    // An empty result means the name is acceptable; otherwise it is the translated reason.
    if (name.isEmpty())
        return tr("A code needs a name.");
    for (QChar c : {QChar(u':'), QChar(u'&'), QChar(u'%'), QChar(u'|'), CodingCommentMark, QChar(u'\\'), QChar(u'\t')})
        if (name.contains(c))
            return tr("A code name cannot hold the character \"%1\".").arg(c);
    if (name.startsWith(u'['))
        return tr("A code name cannot begin with \"[\".");
    return QString();
}

namespace {

// The comparison is case-insensitive; a port without codeNames knows no codes.
bool hasCode(const CodebookPort &codebook, const QString &name)
{
    if (!codebook.codeNames)
        return false;
    for (const QString &c : codebook.codeNames())
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void saveCodebook(CodebookPort &codebook)
{
    if (codebook.save)
        codebook.save();
}

} // namespace

WalkResult RenameCodeEverywhere(DbfTable &table, CodebookPort &codebook, const QString &oldCode,
                                const QString &newCode, const WalkProgress &progress)
{
    // An invalid name throws before any document is touched.
    const QString why = CheckCodeName(newCode);
    if (!why.isEmpty())
        throw AppError(why);
    // A change of case only passes the existence check, since the code found would be the old one
    // itself.
    const bool caseOnly = oldCode.compare(newCode, Qt::CaseInsensitive) == 0;
    if (!caseOnly && hasCode(codebook, newCode))
        throw AppError(tr("A code named \"%1\" already exists.").arg(newCode));
    const WalkResult r = FastChangeCodes(table, oldCode, newCode, progress);
    // When the walk is not complete but changed some documents, both names stay in use. The
    // codebook is saved in every branch, even when unchanged.
    if (r.complete()) {
        if (codebook.renameCode)
            codebook.renameCode(oldCode, newCode);
    } else if (r.documentsChanged > 0 && !caseOnly && codebook.copyCode) {
        // Some documents hold the new name, the others still the old one: the codebook lists both.
        codebook.copyCode(oldCode, newCode);
    }
    saveCodebook(codebook);
    return r;
}

WalkResult MergeCodeEverywhere(DbfTable &table, CodebookPort &codebook, const QString &source,
                               const QString &target, const WalkProgress &progress)
{
    // The equality test is case-sensitive.
    if (source.isEmpty() || target.isEmpty() || source == target)
        throw AppError(tr("A code cannot be merged into itself."));
    const WalkResult r = FastChangeCodes(table, source, target, progress);
    if (r.complete() && codebook.removeCode) {
        codebook.removeCode(source);
        saveCodebook(codebook);
    }
    return r;
}

WalkResult DeleteCodesEverywhere(DbfTable &table, CodebookPort &codebook, const QStringList &codes,
                                 const WalkProgress &progress)
{
    // CodePattern always yields a '|' pattern and the empty new code deletes; for an empty list
    // the pattern "|" gives no codes and the walk matches nothing.
    const WalkResult r = FastChangeCodes(table, CodePattern(codes), QString(), progress);
    if (r.complete() && codebook.removeCode) {
        for (const QString &c : codes)
            codebook.removeCode(c);
        saveCodebook(codebook);
    }
    return r;
}

WalkResult RecoverLostCodes(DbfTable &table, CodebookPort &codebook, QStringList &lostCodes,
                            const WalkProgress &progress)
{
    // Without codeNames every coding code found counts as lost.
    const QStringList known = codebook.codeNames ? codebook.codeNames() : QStringList();
    const WalkResult r = FindLostCodes(table, known, lostCodes, progress);
    // An incomplete walk clears the list, so a partial result is never added to the codebook.
    if (!r.complete()) {
        lostCodes.clear();
        return r;
    }
    if (!lostCodes.isEmpty() && codebook.addRecoveredCodes) {
        codebook.addRecoveredCodes(lostCodes);
        saveCodebook(codebook);
    }
    return r;
}

QString CodePattern(const QStringList &codes)
{
    // The leading bar makes even one code a pattern: {"x"} gives "|x|".
    QString p = QStringLiteral("|");
    for (const QString &c : codes)
        p += c + u'|';
    return p;
}

} // namespace corvanel
