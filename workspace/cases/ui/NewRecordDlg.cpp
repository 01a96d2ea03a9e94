/*
 * Builds the add-case window and writes its result into DM.Table1. The constructor makes one grid
 * row per variable name. Column 1 uses NewGridDelegate, which picks a label combo, a True/False
 * combo, a date picker or the plain editor from the variable's type. Document and memo rows cannot
 * be typed into; F2 or a double click opens TextRowEditor, or the EditText hook. Their text lives
 * in a temporary file named by NewCaseTextFile: EditTextRow writes it, and AppendNewCase reads and
 * deletes it. OK commits any open cell editor and checks every row with RowRefusal before
 * accepting; the caller then passes Rows() to AppendNewCase.
 */
#include "workspace/cases/ui/NewRecordDlg.h"

#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/DialogButtons.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "workspace/cases/TypedValues.h"
#include "workspace/cases/ui/VariablesGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// Looks the name up in the variable dictionary; a name with no variable gives FieldType::Unknown,
// so callers treat it as neither a text row nor a date.
FieldType typeOfVariable(const QString &name)
{
    const VariableRef v = FindVariable(name);
    return v ? static_cast<FieldType>(v->FieldType) : FieldType::Unknown;
}

// Blob variables hold documents (rich text) and Memo variables hold plain text; both are edited in
// a separate window instead of in the cell.
bool isTextType(FieldType t)
{
    return t == FieldType::Blob || t == FieldType::Memo;
}

// Upper case shows that a text is already kept for the row, lower case that none is;
// RefreshTextRows passes whether the row's temporary file exists.
QString textRowLabel(bool filled)
{
    return filled ? TNewRecordDlg::tr(" [F2 OR DOUBLE-CLICK TO EDIT]")
                  : TNewRecordDlg::tr(" [F2 or double-click to edit]");
}

// Editors of the value column: every label of the variable (hidden ones with their "*"),
// True/False, a date picker, or plain text.
class NewGridDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The delegate sits only on column 1, so the variable is found by the name in column 0 of
        // the same row.
        const QString name = index.siblingAtColumn(0).data().toString();
        const int var = VariableIndex(name);
        const FieldType type = typeOfVariable(name);
        // Document and memo rows get no editor here; only F2 or a double click, which the dialog
        // handles, changes them.
        if (isTextType(type))
            return nullptr;
        const QStringList labels = UsedLabelLines(var);
        // Labels come first: a Boolean variable that has labels gets its labels, and only one
        // without any gets the True/False pair.
        if (!labels.isEmpty() || type == FieldType::Boolean) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("PickList"));
            if (labels.isEmpty()) {
                combo->addItems({TrueText(), FalseText()});
            } else {
                // Each label line is shown by its extracted text; the cell keeps that text, which
                // AppendNewCase later turns back through LabelToValue.
                for (const QString &line : labels)
                    combo->addItem(ExtractLabelText(line));
            }
            return combo;
        }
        if (type == FieldType::Date) {
            return MakeDatePicker(parent);
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // findText gives -1 for an empty or unknown cell text, and qMax turns that into the
            // first item, so a fresh combo opens on its first choice.
            combo->setCurrentIndex(qMax(0, combo->findText(text)));
            return;
        }
        if (auto *date = qobject_cast<DateCellEdit *>(editor)) {
            date->setDate(tabletext::parseDate(text));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // The shown text is stored, not a code.
            model->setData(index, combo->currentText());
            return;
        }
        if (auto *date = qobject_cast<DateCellEdit *>(editor)) {
            // An impossible date is refused; the cell keeps its value.
            if (!date->isAcceptable()) {
                Prompts::instance().messageBox(QCoreApplication::translate("VariablesGrid", "Invalid value"));
                return;
            }
            // Kept as dateText, the form AppendNewCase passes to setText unchanged.
            model->setData(index, tabletext::dateText(date->date()));
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The small editor window of a document or memo row.
class TextRowEditor : public QDialog
{
  public:
    // For a document the bytes are loaded as RTF and rich text is accepted. For a memo the bytes
    // are decoded from CP1252, wrapped as RTF from plain text, and pasted rich text is refused.
    TextRowEditor(const QString &name, bool document, const QByteArray &content, QWidget *parent)
        : QDialog(parent), m_document(document)
    {
        setObjectName(QStringLiteral("TextRowEditor"));
        setWindowTitle(name);
        auto *lay = new QVBoxLayout(this);
        m_editor = new RichEditor(this);
        m_editor->setObjectName(QStringLiteral("TextRowMemo"));
        m_editor->setAcceptRichText(document);
        m_editor->loadRtf(document ? content : RtfWriter::fromPlainText(cp1252::decode(content)));
        lay->addWidget(m_editor, 1);
        QPushButton *ok = nullptr, *cancel = nullptr;
        lay->addLayout(
            MakeOkCancelRow(this, ok, QStringLiteral("OKBtn"), cancel, QStringLiteral("CancelBtn")));
        ok->setText(TNewRecordDlg::tr("OK"));
        cancel->setText(TNewRecordDlg::tr("Cancel"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        resize(560, 420);
    }

    QByteArray content() const
    {
        // Content that is only whitespace gives empty bytes; EditTextRow writes nothing then, so
        // the earlier file stays.
        if (m_editor->toPlainText().trimmed().isEmpty())
            return {};
        if (m_document)
            return m_editor->saveRtf();
        QString text = m_editor->toPlainText();
        // The reverse of the constructor's reading: CRLF line ends and CP1252 bytes.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return cp1252::encode(text);
    }

  private:
    RichEditor *m_editor;
    bool m_document;
};

} // namespace

// The file is keyed only by the variable's name; it holds the row's text until AppendNewCase reads
// it or RemoveTextFiles deletes it.
QString NewCaseTextFile(const QString &name)
{
    return TempFolder + name + QStringLiteral(".rtf");
}

int AppendNewCase(const QList<NewCaseRow> &rows)
{
    DbfTable &t = DM.Table1;
    // Controls stay disabled for the whole append. Both exits re-enable them: the normal one at
    // the end, and the catch before it rethrows.
    t.disableControls();
    int recNo = 0;
    try {
        t.append();
        for (const NewCaseRow &row : rows) {
            // A row whose name is not a field of the table is skipped without a message.
            const int field = t.fieldIndex(row.name);
            const int var = VariableIndex(row.name);
            if (field < 0)
                continue;
            const FieldType type = t.field(field).type;
            const QString &text = row.text;
            // This try covers one row only: a failing row shows its message and the loop goes on,
            // so one bad value does not cancel the record.
            try {
                switch (type) {
                case FieldType::String:
                    StoreTypedText(t, field, text);
                    break;
                case FieldType::Date:
                case FieldType::DateTime:
                    t.setText(field, text);
                    break;
                case FieldType::SmallInt:
                case FieldType::Integer:
                    try {
                        // MissingInteger is set first, so an empty text leaves the missing value.
                        // If the label lookup or setText throws, the field is set to the missing
                        // value again before the row's handler shows the name.
                        t.setValue(field, MissingInteger);
                        if (!text.isEmpty())
                            t.setText(field, LabelToValue(var, text));
                    } catch (...) {
                        t.setValue(field, MissingInteger);
                        throw;
                    }
                    break;
                case FieldType::Boolean:
                    // An empty text leaves the field as append left it; any text other than
                    // TrueText stores false.
                    if (!text.isEmpty())
                        t.setValue(field, text == TrueText());
                    break;
                case FieldType::Float:
                    try {
                        t.setValue(field, MissingDouble);
                        if (!text.isEmpty())
                            t.setText(field, LabelToValue(var, text));
                    } catch (...) {
                        t.setValue(field, MissingDouble);
                        throw;
                    }
                    break;
                case FieldType::Blob:
                case FieldType::Memo: {
                    QFile file(NewCaseTextFile(row.name));
                    // No file means the row was never edited, and the field stays empty.
                    if (!file.exists())
                        break;
                    if (!file.open(QIODevice::ReadOnly)) {
                        ShowErrorBox(TNewRecordDlg::tr("Cannot retrieve memo"));
                        break;
                    }
                    const QByteArray bytes = file.readAll();
                    file.close();
                    // Document bytes go in as a blob; memo bytes are decoded from CP1252 into
                    // text.
                    if (type == FieldType::Blob)
                        t.setBlob(field, bytes);
                    else
                        t.setText(field, cp1252::decode(bytes));
                    // The file is removed only after its value was stored; a throw from setBlob or
                    // setText skips this, and the file stays.
                    QFile::remove(file.fileName());
                    break;
                }
                default:
                    break;
                }
            } catch (const TypedTextTooLong &e) {
                ShowErrorBox(e.message());
            } catch (...) {
                ShowErrorBox(row.name);
            }
        }
        // Post runs even when some rows failed, so the record keeps the values that did go in.
        t.post();
        recNo = t.recNo();
    } catch (...) {
        try {
            // A failure of cancel itself is swallowed, so the exception rethrown is the one from
            // the append.
            t.cancel();
        } catch (...) {
        }
        t.enableControls();
        throw;
    }
    t.enableControls();
    return recNo;
}

// ---------------------------------------------------------------------------------------------

TNewRecordDlg::TNewRecordDlg(const QStringList &names, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewRecordDlg"));
    auto *lay = new QVBoxLayout(this);
    NewGrid = new QTableWidget(int(names.size()), 2, this);
    NewGrid->setObjectName(QStringLiteral("NewGrid"));
    NewGrid->horizontalHeader()->hide();
    NewGrid->verticalHeader()->hide();
    NewGrid->horizontalHeader()->setStretchLastSection(true);
    // The delegate covers only column 1; column 0 holds the names.
    NewGrid->setItemDelegateForColumn(1, new NewGridDelegate(NewGrid));
    QFont bold = NewGrid->font();
    bold.setBold(true);
    for (int row = 0; row < names.size(); ++row) {
        auto *name = new QTableWidgetItem(names.at(row));
        // Only enabled: a name cannot be selected or edited.
        name->setFlags(Qt::ItemIsEnabled);
        name->setFont(bold);
        name->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        NewGrid->setItem(row, 0, name);
        auto *value = new QTableWidgetItem;
        // Text rows drop ItemIsEditable, so typing cannot replace their label; they stay
        // selectable, so F2 finds them as the current row.
        if (isTextRow(row))
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        NewGrid->setItem(row, 1, value);
    }
    NewGrid->resizeColumnToContents(0);
    // The filter takes F2 before the table's own editing sees it.
    NewGrid->installEventFilter(this);
    connect(NewGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (isTextRow(row))
            EditTextRow(row);
    });
    RefreshTextRows();
    lay->addWidget(NewGrid, 1);
    auto *buttons =
        MakeOkCancelRow(this, OKBtn, QStringLiteral("OKBtn"), CancelBtn, QStringLiteral("CancelBtn"));
    buttons->addStretch(); // the buttons stay centred
    lay->addLayout(buttons);
    retranslateUi();
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Clearing the current item closes an open editor, which commits its value through
        // setModelData before the rows are checked.
        NewGrid->setCurrentItem(nullptr); // commits an open editor
        // A text longer than its field is refused whole: the window stays open on its cell, which
        // keeps the text as typed for the user to shorten.
        for (int row = 0; row < NewGrid->rowCount(); ++row) {
            const QString refusal = RowRefusal(row);
            if (refusal.isEmpty())
                continue;
            ShowErrorBox(refusal);
            NewGrid->setCurrentCell(row, 1);
            NewGrid->setFocus();
            return;
        }
        accept();
    });
    resize(420, 460);
}

bool TNewRecordDlg::isTextRow(int row) const
{
    const QTableWidgetItem *name = NewGrid->item(row, 0);
    // Whether a row is a text row depends on its variable's type in the dictionary, not on the
    // table's field.
    return name && isTextType(typeOfVariable(name->text()));
}

void TNewRecordDlg::retranslateUi()
{
    setWindowTitle(tr("Add new case"));
    OKBtn->setText(tr("OK"));
    CancelBtn->setText(tr("Cancel"));
    // The row labels are translated text too, so a language change rewrites them.
    RefreshTextRows();
}

void TNewRecordDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TNewRecordDlg::RefreshTextRows()
{
    for (int row = 0; row < NewGrid->rowCount(); ++row)
        if (isTextRow(row))
            NewGrid->item(row, 1)->setText(
                textRowLabel(QFile::exists(NewCaseTextFile(NewGrid->item(row, 0)->text()))));
}

QString TNewRecordDlg::RowRefusal(int row) const
{
    const DbfTable &t = DM.Table1;
    // Text rows are never refused here, and with no open table nothing is checked.
    if (isTextRow(row) || !t.isOpen())
        return {};
    return TypedTextRefusal(t, t.fieldIndex(NewGrid->item(row, 0)->text()), NewGrid->item(row, 1)->text());
}

QList<NewCaseRow> TNewRecordDlg::Rows() const
{
    QList<NewCaseRow> rows;
    for (int row = 0; row < NewGrid->rowCount(); ++row)
        rows.append(
            {NewGrid->item(row, 0)->text(), isTextRow(row) ? QString() : NewGrid->item(row, 1)->text()});
    return rows;
}

void TNewRecordDlg::RemoveTextFiles() const
{
    // The file of every row is removed, text row or not; a row with no file simply has nothing to
    // remove.
    for (int row = 0; row < NewGrid->rowCount(); ++row)
        QFile::remove(NewCaseTextFile(NewGrid->item(row, 0)->text()));
}

void TNewRecordDlg::EditTextRow(int row)
{
    if (!isTextRow(row))
        return;
    const QString name = NewGrid->item(row, 0)->text();
    const bool document = typeOfVariable(name) == FieldType::Blob;
    QFile file(NewCaseTextFile(name));
    QByteArray content;
    // A missing or unreadable file starts the editor empty.
    if (file.open(QIODevice::ReadOnly)) {
        content = file.readAll();
        file.close();
    }
    // When the EditText hook is set it replaces the window; both fill content in place and return
    // false for Cancel.
    const bool ok = EditText ? EditText(name, document, content) : editInWindow(name, document, content);
    // Whole or not at all: a text that cannot be written keeps the one before and says so.
    if (ok && !content.isEmpty() && !ReplaceFileAtomically(file.fileName(), content))
        ShowErrorBox(tr("The text of %1 cannot be kept: the file %2 cannot be written.")
                         .arg(name, QDir::toNativeSeparators(file.fileName())));
    // The label turns upper case once a file exists for the row.
    RefreshTextRows();
}

bool TNewRecordDlg::editInWindow(const QString &name, bool document, QByteArray &content)
{
    TextRowEditor editor(name, document, content, this);
    if (editor.exec() != QDialog::Accepted)
        return false;
    content = editor.content();
    return true;
}

bool TNewRecordDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only F2 on a text row is taken; F2 on any other row goes on to the table, which opens its
    // usual cell editor.
    if (watched == NewGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2 && isTextRow(NewGrid->currentRow())) {
        EditTextRow(NewGrid->currentRow());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace corvanel
