/*
 * A progress dialog with three labelled rows (analysis, cases, status) and a Cancel button;
 * installAsDisplay hands its labels to the shared progress display as setter callbacks. The
 * default-text flags record which rows still show built-in texts, so retranslateUi refreshes only
 * those after a language change. Cancel, by button or Esc, hides the dialog and sets
 * AbortRequested.
 */
#include "store/base/ui/Progress2.h"

#include "store/base/Globals.h"
#include "store/base/Progress.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvanel
{

TProgress2 *Progress2 = nullptr;

namespace
{
// Builds one framed row: a caption label and a value label that takes the spare width (stretch 1);
// both label pointers come back through the references.
QFrame *row(QWidget *parent, const char *name, QLabel *&label, QLabel *&value, const QString &valueText,
            const char *valueName)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *lay = new QHBoxLayout(frame);
    label = new QLabel(frame);
    value = new QLabel(valueText, frame);
    value->setObjectName(QLatin1String(valueName));
    lay->addWidget(label);
    lay->addWidget(value, 1);
    return frame;
}
} // namespace

TProgress2::TProgress2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Progress2"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(row(this, "Panel2", m_analLabel, ShowNbAnal, QString(), "ShowNbAnal"));
    lay->addWidget(row(this, "Panel1", m_casesLabel, ShowNbCases, QStringLiteral("0"), "ShowNbCases"));
    lay->addWidget(row(this, "Panel3", m_statusLabel, TaskName, QString(), "TaskName"));
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    lay->addWidget(BitBtn2, 0, Qt::AlignHCenter);
    connect(BitBtn2, &QPushButton::clicked, this, &TProgress2::BitBtn2Click);
    retranslateUi();
    // Width fixed at 320 and height from the layout's hint; then the dialog is centred on the
    // primary screen's available area when there is one.
    resize(320, sizeHint().height());
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TProgress2::retranslateUi()
{
    setWindowTitle(tr("Execute"));
    m_casesLabel->setText(tr("Number of cases:"));
    m_statusLabel->setText(tr("Status:"));
    // The first texts stand until a task gives its own, and take the language meanwhile.
    if (m_defaultAnalysisLabel)
        m_analLabel->setText(tr("Number of analysis:"));
    if (m_defaultAnalysis)
        ShowNbAnal->setText(tr("1 of 1"));
    if (m_defaultTask)
        TaskName->setText(tr("reading data"));
    BitBtn2->setText(tr(" Cancel "));
}

void TProgress2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TProgress2::reject()
{
    BitBtn2Click(); // Esc presses Cancel
}

// Besides hiding and flagging the abort, pops every stacked override cursor, then processes
// pending events so the hidden dialog and the cursor change take effect.
void TProgress2::BitBtn2Click()
{
    hide();
    AbortRequested = true;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

void TProgress2::installAsDisplay()
{
    ProgressDisplay d;
    d.setTask = [this](const QString &task) {
        // Once a task gives its own text, the flag stops retranslateUi from overwriting it.
        m_defaultTask = false;
        TaskName->setText(task);
        TaskName->repaint();
    };
    d.setAnalysis = [this](const QString &t) {
        m_defaultAnalysis = false;
        ShowNbAnal->setText(t);
    };
    d.setCases = [this](const QString &t) { ShowNbCases->setText(t); };
    d.show = [this](bool visible) { setVisible(visible); };
    d.setAnalysisLabel = [this](const QString &label) {
        // An empty label returns the row to its default text, which again follows the language.
        m_defaultAnalysisLabel = label.isEmpty();
        m_analLabel->setText(label.isEmpty() ? tr("Number of analysis:") : label);
    };
    InstallProgressDisplay(std::move(d));
}

} // namespace corvanel
