/*
 * Builds the four segment-command dialogs and the command functions that run them modally. Each
 * command reads its starting values from the SegmentDocument or the coding's name, runs the dialog
 * with exec(), and passes the user's choice to a function from SegmentCommands.h, which makes the
 * change. The resize window differs from the others: it changes the document's selection while it
 * is shown, through SegmentResize and a caller callback. ResizeDlgLeft and TResizeDlg::Tag carry
 * the resize window's position from caller to showEvent.
 */
#include "workspace/coding/ui/SegmentDialogs.h"

#include "platform/text/Rounding.h"
#include "store/base/ui/DialogButtons.h"
#include "store/base/ui/FormState.h"
#include "workspace/coding/CodingName.h"
#include "workspace/program/MainState.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

// Read and reset to 0 by TResizeDlg::showEvent, so a value set here places only the next showing.
int ResizeDlgLeft = 0;

// ---- TCommentDlg

TCommentDlg::TCommentDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CommentDlg"));
    KeepRoomForCaption(this);
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAcceptRichText(false);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 198));
    pal.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(pal);
    lay->addWidget(Memo1);
    resize(320, 180);
    retranslateUi();
}

// CR LF pairs are first collapsed to LF, so breaks that are already CR LF do not become CR CR LF;
// for example "a\r\nb\nc" gives "a\r\nb\r\nc".
QString TCommentDlg::commentText() const
{
    QString t = Memo1->toPlainText();
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\n', QLatin1String("\r\n"));
    return t;
}

void TCommentDlg::setCommentText(const QString &text)
{
    QString t = text;
    // The editor works with LF breaks, so stored CR LF pairs are reduced before display;
    // commentText() converts them back.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Memo1->setPlainText(t);
}

void TCommentDlg::showEvent(QShowEvent *event)
{
    // The placement is restored before the base class shows the window. The dialog has no
    // hideEvent, so EditCodingComment saves the state after exec() instead.
    RestoreFormState(this);
    QDialog::showEvent(event);
}

void TCommentDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TCommentDlg::retranslateUi()
{
    setWindowTitle(tr("Comment"));
}

// ---- TResizeDlg

TResizeDlg::TResizeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ResizeDlg"));
    KeepRoomForCaption(this);
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    auto *grid = new QGridLayout(this);
    m_startLabel = new QLabel(this);
    m_endLabel = new QLabel(this);
    auto makeButton = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        // Holding a button repeats its step every 50 ms after a 500 ms delay; each repeat emits
        // clicked and so runs press() again.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(500);
        b->setAutoRepeatInterval(50);
        return b;
    };
    StartLeftBtn = makeButton("StartLeftBtn", QStringLiteral("<"));
    StartRightBtn = makeButton("StartRightBtn", QStringLiteral(">"));
    EndLeftBtn = makeButton("EndLeftBtn", QStringLiteral("<"));
    EndRightBtn = makeButton("EndRightBtn", QStringLiteral(">"));
    grid->addWidget(m_startLabel, 0, 0);
    grid->addWidget(StartLeftBtn, 0, 1);
    grid->addWidget(StartRightBtn, 0, 2);
    grid->addWidget(m_endLabel, 1, 0);
    grid->addWidget(EndLeftBtn, 1, 1);
    grid->addWidget(EndRightBtn, 1, 2);
    connect(StartLeftBtn, &QToolButton::clicked, this, [this] { press(&SegmentResize::startLeft); });
    connect(StartRightBtn, &QToolButton::clicked, this, [this] { press(&SegmentResize::startRight); });
    connect(EndLeftBtn, &QToolButton::clicked, this, [this] { press(&SegmentResize::endLeft); });
    connect(EndRightBtn, &QToolButton::clicked, this, [this] { press(&SegmentResize::endRight); });
    retranslateUi();
}

void TResizeDlg::setModel(SegmentResize *model, std::function<void()> pressed)
{
    m_model = model;
    m_pressed = std::move(pressed);
}

void TResizeDlg::setCode(const QString &code)
{
    m_code = code;
    retranslateUi();
}

void TResizeDlg::press(void (SegmentResize::*step)())
{
    // Until setModel() is called, the buttons do nothing. After each step the callback runs, so
    // the caller can show the moved selection.
    if (!m_model)
        return;
    (m_model->*step)();
    if (m_pressed)
        m_pressed();
}

void TResizeDlg::showEvent(QShowEvent *event)
{
    // The base showEvent runs first, so x() is the position the window was given. A pending
    // ResizeDlgLeft overrides it once and is then cleared. The top always comes from Tag.
    QDialog::showEvent(event);
    int left = x();
    if (ResizeDlgLeft != 0)
        left = ResizeDlgLeft;
    ResizeDlgLeft = 0;
    move(left, Tag);
}

void TResizeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TResizeDlg::retranslateUi()
{
    // Only a null code gives the plain title; an empty but non-null code gives "RESIZE: " with
    // nothing after it.
    setWindowTitle(m_code.isNull() ? tr("Resize") : tr("RESIZE: ") + m_code);
    m_startLabel->setText(tr("Start of segment:"));
    m_endLabel->setText(tr("End of segment:"));
}

// ---- TDelCodeDlg

TDelCodeDlg::TDelCodeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DelCodeDlg"));
    KeepRoomForCaption(this);
    setSizeGripEnabled(true);
    auto *lay = new QVBoxLayout(this);
    SegmentList = new QListWidget(this);
    SegmentList->setObjectName(QStringLiteral("SegmentList"));
    QFont f(QStringLiteral("Arial"));
    SegmentList->setFont(f);
    SegmentList->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(SegmentList, 1);
    m_popup = new QMenu(this);
    // The actions are created without text; retranslateUi() sets it, also after a language change.
    m_selectAll = m_popup->addAction(QString(), this, &TDelCodeDlg::Selectall1Click);
    m_selectAll->setObjectName(QStringLiteral("Selectall1"));
    m_deselectAll = m_popup->addAction(QString(), this, &TDelCodeDlg::Deselectall1Click);
    m_deselectAll->setObjectName(QStringLiteral("Deselectall1"));
    connect(SegmentList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(SegmentList->viewport()->mapToGlobal(p)); });
    // A check-box toggle emits itemChanged, which keeps Delete enabled only while at least one row
    // is checked.
    connect(SegmentList, &QListWidget::itemChanged, this, &TDelCodeDlg::CheckButton);
    lay->addLayout(
        MakeOkCancelRow(this, DeleteBtn, QStringLiteral("DeleteBtn"), CloseBtn, QStringLiteral("CloseBtn")));
    connect(DeleteBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(300, 320);
    retranslateUi();
}

void TDelCodeDlg::setRows(const QStringList &rows, bool checked)
{
    SegmentList->clear();
    for (const QString &r : rows) {
        auto *item = new QListWidgetItem(r, SegmentList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    CheckButton();
}

QStringList TDelCodeDlg::checkedRows() const
{
    QStringList rows;
    for (int i = 0; i < SegmentList->count(); ++i)
        if (SegmentList->item(i)->checkState() == Qt::Checked)
            rows.append(SegmentList->item(i)->text());
    return rows;
}

void TDelCodeDlg::CheckButton()
{
    DeleteBtn->setEnabled(!checkedRows().isEmpty());
}

void TDelCodeDlg::Selectall1Click()
{
    for (int i = 0; i < SegmentList->count(); ++i)
        SegmentList->item(i)->setCheckState(Qt::Checked);
    CheckButton();
}

void TDelCodeDlg::Deselectall1Click()
{
    for (int i = 0; i < SegmentList->count(); ++i)
        SegmentList->item(i)->setCheckState(Qt::Unchecked);
    CheckButton();
}

void TDelCodeDlg::showEvent(QShowEvent *event)
{
    RestoreFormState(this);
    // Rechecked on every showing, so the button matches the rows even if they changed while the
    // dialog was hidden.
    CheckButton();
    QDialog::showEvent(event);
}

void TDelCodeDlg::hideEvent(QHideEvent *event)
{
    SaveFormState(this);
    QDialog::hideEvent(event);
}

void TDelCodeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TDelCodeDlg::retranslateUi()
{
    setWindowTitle(tr("Delete segment codes"));
    m_selectAll->setText(tr("&Select all"));
    m_deselectAll->setText(tr("&Deselect all"));
    DeleteBtn->setText(tr("&Delete"));
    CloseBtn->setText(tr("Close"));
}

// ---- TRecodeDlg

TRecodeDlg::TRecodeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecodeDlg"));
    KeepRoomForCaption(this);
    // Stays on top so the list is not hidden behind the editor while a target is picked.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    CodeListBox = new QListWidget(this);
    CodeListBox->setObjectName(QStringLiteral("CodeListBox"));
    lay->addWidget(CodeListBox, 1);
    lay->addLayout(
        MakeOkCancelRow(this, OkBtn, QStringLiteral("OkBtn"), CancelBtn, QStringLiteral("CancelBtn")));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click makes its item current before accepting, so chosenCode() returns the clicked
    // code.
    connect(CodeListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    OkBtn->setDefault(true);
    resize(260, 360);
    retranslateUi();
}

void TRecodeDlg::setCodes(const QStringList &codes, const QString &current)
{
    CodeListBox->clear();
    CodeListBox->addItems(codes);
    const int at = int(codes.indexOf(current));
    // With an empty list, row 0 does not exist: there is no current item, and chosenCode() returns
    // a null string.
    CodeListBox->setCurrentRow(at >= 0 ? at : 0);
}

QString TRecodeDlg::chosenCode() const
{
    const QListWidgetItem *item = CodeListBox->currentItem();
    return item ? item->text() : QString();
}

void TRecodeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TRecodeDlg::retranslateUi()
{
    setWindowTitle(tr("Recode to"));
    OkBtn->setText(tr("OK"));
    CancelBtn->setText(tr("Cancel"));
}

// ---- commands

bool EditCodingComment(QWidget *parent, SegmentDocument &doc, const QString &name, QString *newName)
{
    TCommentDlg dlg(parent);
    const QString old = CodingComment(name);
    dlg.setCommentText(old);
    // The dialog is closed only by its frame, so its result is not checked: the text is read
    // whatever way it closed.
    dlg.exec();
    const QString text = dlg.commentText();
    SaveFormState(&dlg);
    if (newName)
        *newName = name;
    if (text == old)
        return false;
    return SetCodingComment(doc, name, text, newName);
}

int ResizeDlgTop(int editorScreenTop, int segmentTop, int windowHeight)
{
    // Places the window above the segment. For example, 100 + 200 - 1.3 × 50 = 235.
    return int(Round(editorScreenTop + segmentTop - 1.3 * windowHeight));
}

bool ResizeCodingWithDialog(QWidget *parent, SegmentDocument &doc, const QString &name, int editorScreenTop,
                            int segmentTop, const std::function<void()> &showSelection)
{
    // The selection is recorded before the dialog moves it, so ApplySegmentResize receives both
    // the old and the new range.
    const int s = doc.selectionStart(), l = doc.selectionLength();
    SegmentResize model(doc);
    TResizeDlg dlg(parent);
    // The dialog is sized to its contents before its height is used for the top position.
    dlg.adjustSize();
    dlg.Tag = ResizeDlgTop(editorScreenTop, segmentTop, dlg.frameGeometry().height());
    dlg.setCode(CodeOrName(name));
    dlg.setModel(&model, showSelection);
    dlg.exec();
    // Applied however the dialog closes; the old and new ranges are compared by
    // ApplySegmentResize.
    return ApplySegmentResize(doc, name, s, l, doc.selectionStart(), doc.selectionLength());
}

bool RecodeCodingWithDialog(QWidget *parent, SegmentDocument &doc, const QString &name,
                            const QStringList &codes, QString *newName)
{
    TRecodeDlg dlg(parent);
    dlg.setCodes(codes, CodeOrName(name));
    // Set before exec(), so a cancelled recode still leaves newName holding the unchanged name.
    if (newName)
        *newName = name;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    return RecodeCoding(doc, name, dlg.chosenCode(), newName);
}

int RemoveCodesWithDialog(QWidget *parent, SegmentDocument &doc, const QStringList &visibleNames,
                          bool allChecked)
{
    TDelCodeDlg dlg(parent);
    dlg.setRows(CodeCountRows(visibleNames), allChecked);
    // The Ctrl state is cleared before the dialog opens; it has already been used through
    // allChecked.
    CtrlKeyDown = false;
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    QStringList codes;
    for (const QString &row : dlg.checkedRows())
        codes.append(RowCode(row));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int removed = 0;
    try {
        removed = RemoveCodingsOfCodes(doc, visibleNames, codes);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return removed;
}

} // namespace corvanel
