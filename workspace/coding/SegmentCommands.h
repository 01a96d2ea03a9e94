#pragma once
// The commands that change one coding of the shown document, or all codings of chosen codes:
// remove, comment, resize and recode. They work on any document through SegmentDocument (the
// main window's editor through RichEditorSegments, or a BookmarkDoc off screen) and never post: the caller
// lifts and restores the read-only state, posts the case, sends the change notice, marks the editor modified
// and redraws the margin (TMain.RefreshMarks) when a command returns true.
//
// Names are rebuilt from their parsed parts (code, day, coder, random number, comment); text
// inside a comment is never rewritten. A rebuilt name the document already holds gets another
// random number.

#include <QString>
#include <QStringList>

namespace corvanel
{

class BookmarkDoc;

// What the commands need of a document: its bookmarks and its selection.
class SegmentDocument
{
  public:
    virtual ~SegmentDocument() = default;
    virtual QStringList bookmarkNames() const = 0;
    virtual bool hasBookmark(const QString &name) const = 0;
    virtual bool selectBookmark(const QString &name) = 0;
    virtual bool deleteBookmark(const QString &name) = 0;
    virtual bool renameBookmark(const QString &oldName, const QString &newName) = 0;
    virtual void addBookmarkAroundSelection(const QString &name) = 0;
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    virtual void setSelection(int start, int length) = 0;
    virtual bool isMark(int pos) const = 0;
    virtual int length() const = 0; // positions of the document
};

class BookmarkDocSegments : public SegmentDocument
{
  public:
    explicit BookmarkDocSegments(BookmarkDoc &doc) : m_doc(doc) {}
    QStringList bookmarkNames() const override;
    bool hasBookmark(const QString &name) const override;
    bool selectBookmark(const QString &name) override;
    bool deleteBookmark(const QString &name) override;
    bool renameBookmark(const QString &oldName, const QString &newName) override;
    void addBookmarkAroundSelection(const QString &name) override;
    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override;
    bool isMark(int pos) const override;
    int length() const override;

  private:
    BookmarkDoc &m_doc;
};

// ---- remove

// "Remove coding": the selection collapsed, the bookmark removed with its text kept.
bool RemoveCoding(SegmentDocument &doc, const QString &name);

// The code a row of the remove dialog stands for: the text before the first ":", or the whole
// name when there is none.
QString CodeOrName(const QString &name);
// One row per code of the names, sorted: code + " (" + count + ")".
QStringList CodeCountRows(const QStringList &names);
// The code of a row: its text before the last " (".
QString RowCode(const QString &row);
// Removes (text kept) every bookmark of names, from the last to the first, whose code (as
// CodeOrName gives it) is one of codes, compared with case. Returns the number removed.
int RemoveCodingsOfCodes(SegmentDocument &doc, const QStringList &names, const QStringList &codes);

// ---- comment

// Gives the coding the comment (CR LF line breaks); false when the comment is unchanged.
// newName gets the coding's name afterwards.
bool SetCodingComment(SegmentDocument &doc, const QString &name, const QString &comment,
                      QString *newName = nullptr);

// ---- recode

// Gives the coding the code (day, coder, random number and comment stay); false when the code is
// already that one or the document has no such bookmark.
bool RecodeCoding(SegmentDocument &doc, const QString &name, const QString &code, QString *newName = nullptr);

// ---- resize

// The four buttons of the resize window over the document's selection (the coding's inner text
// when the window opens). A press moves one boundary one position and repeats, at most 10 steps
// in all, while the character at the moved boundary is a bookmark mark, so a press never stops
// on a mark.
class SegmentResize
{
  public:
    explicit SegmentResize(SegmentDocument &doc);
    void startLeft();  // the start one position left (while the start is above 0)
    void startRight(); // the start one position right (while the length is above 1)
    void endLeft();    // the end one position left (while the length is above 1)
    void endRight();   // the end one position right (while the end is before the document's end)
    int start() const { return m_doc.selectionStart(); }
    int length() const { return m_doc.selectionLength(); }

  private:
    SegmentDocument &m_doc;
};

// Puts the coding `name` around the new selection newStart/newLength, given in positions of the
// document as it is with the coding (oldStart/oldLength: its inner text). Day, coder, comment
// stay. False (nothing changed) when the selection did not move. The new segment ends selected.
bool ApplySegmentResize(SegmentDocument &doc, const QString &name, int oldStart, int oldLength, int newStart,
                        int newLength);

} // namespace corvanel
