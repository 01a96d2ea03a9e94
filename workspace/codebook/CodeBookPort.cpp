/*
 * Builds a CodebookPort whose function members edit a CodeBook through a captured raw pointer, so
 * each call acts on the live book and the book has to outlive the port. Renames, copies and
 * removals find the code by name and go through the book's own editing calls. Recovered codes go
 * under a category that recoveredCategory finds or creates, and save is the caller's function
 * moved in unchanged.
 */
#include "workspace/codebook/CodeBookPort.h"

#include "workspace/codebook/CodeBook.h"

namespace corvanel
{

namespace
{

// Looks first for an exact-name category among the top-level items only, then for a
// case-insensitive match through findCategory, and adds a new category only when both fail.
CodeTreeItem *recoveredCategory(CodeBook &book)
{
    const QString name = QString::fromUtf16(RecoveredCategoryName);
    CodeTreeItem *found = nullptr;
    for (int row = 0; row < book.topCount(); ++row) {
        CodeTreeItem *item = book.topItem(row);
        if (item->IsCategory && item->Text == name)
            found = item; // the last one
    }
    if (!found)
        found = book.findCategory(name); // the names of categories are unique without case
    return found ? found : book.addCategory(name);
}

} // namespace

CodebookPort MakeCodebookPort(CodeBook &book, std::function<bool()> save)
{
    CodeBook *b = &book;
    CodebookPort port;
    port.codeNames = [b] { return b->codeNames(); };
    port.renameCode = [b](const QString &oldName, const QString &newName) {
        if (CodeTreeItem *item = b->findCode(oldName))
            b->setText(item, newName);
    };
    port.copyCode = [b](const QString &name, const QString &copyName) {
        CodeTreeItem *item = b->findCode(name);
        if (!item || b->findCode(copyName))
            return;
        CodeTreeItem fields;
        fields.Text = copyName;
        fields.Data = item->Data;
        fields.Description = item->Description;
        fields.Stamp = item->Stamp;
        fields.Column2 = item->Column2;
        fields.Checked = item->Checked;
        CodeTreeItem *parent = item->Parent;
        // The original's row is read before the copy is added, and the copy is then moved to row +
        // 1 under the same parent: an original at row 2 leaves its copy at row 3.
        const int row = b->indexOf(item).row();
        CodeTreeItem *copy = b->addCode(parent, fields);
        b->moveItem(copy, parent, row + 1);
    };
    port.removeCode = [b](const QString &name) { b->removeItem(b->findCode(name)); };
    port.addRecoveredCodes = [b](const QStringList &codes) {
        CodeTreeItem *category = recoveredCategory(*b);
        // One stamp for the whole batch, so codes recovered together share a creation stamp.
        const QString stamp = CreationStampNow();
        for (const QString &code : codes) {
            CodeTreeItem fields;
            fields.Text = code;
            // Stored in the project file like the category's name, whatever the language shown.
            fields.Description = QStringLiteral("Recovered code");
            fields.Stamp = stamp;
            fields.Data = DefaultCodeColor;
            b->addCode(category, fields);
        }
    };
    port.save = std::move(save);
    return port;
}

} // namespace corvanel
