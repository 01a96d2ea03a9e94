/*
 * Runs a web update check inside a dialog. The constructor builds the widgets, reads the
 * version-file and download-page addresses and the program version, and connects WebUpdate's
 * signals to the slots. Each non-spontaneous show queues FormActivate, which resets the flags and
 * starts the check. Status, file-progress and new-version signals then update the labels, the
 * progress bar and the prompts. Cancel, Escape and closing the window all go through
 * CancelBtnClick. m_status, m_fileName and m_done let retranslateUi redraw the texts in a new
 * language.
 */
#include "workspace/program/ui/WebUpdateDlg.h"

#include "store/base/FileHelpers.h"
#include "store/base/Prompts.h"
#include "workspace/program/WebLinks.h"
#include "workspace/program/WebUpdate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <climits>

namespace corvanel
{

TWebUpdateDlg::TWebUpdateDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WebUpdateDlg"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->hide();
    layout->addWidget(FileLabel);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFrameShape(QFrame::Panel);
    StatusPanel->setFrameShadow(QFrame::Sunken);
    StatusPanel->setMinimumHeight(24);
    StatusPanel->setWordWrap(true);
    StatusPanel->setTextFormat(Qt::PlainText); // a server's text never becomes markup or a link
    layout->addWidget(StatusPanel);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(CancelBtn);
    layout->addLayout(row);
    setMinimumWidth(360);

    // Parented to the dialog, so the checker lives and dies with it.
    WebUpdate1 = new WebUpdate(this);
    WebUpdate1->setObjectName(QStringLiteral("WebUpdate1"));
    connect(WebUpdate1, &WebUpdate::statusChanged, this, &TWebUpdateDlg::WebUpdate1Status);
    connect(WebUpdate1, &WebUpdate::fileProgress, this, &TWebUpdateDlg::WebUpdate1FileProgress);
    connect(WebUpdate1, &WebUpdate::newVersionAvailable, this, &TWebUpdateDlg::WebUpdate1NewVersion);
    connect(CancelBtn, &QPushButton::clicked, this, &TWebUpdateDlg::CancelBtnClick);

    const WebLinks links = ReadWebLinks();
    UpdateFile = QUrl(links.updateFile);
    DownloadPage = QUrl(links.downloadPage);
    CurrentVersion = GetFileVersionText();
    retranslateUi();
}

void TWebUpdateDlg::retranslateUi()
{
    setWindowTitle(tr("Web update"));
    Label1->setText(tr("Checking for updates:"));
    // m_fileName lets a language change keep the name of the file in progress.
    FileLabel->setText(m_fileName.isEmpty() ? tr("File:") : tr("File progress: ") + m_fileName);
    CancelBtn->setText(m_done ? tr("Close") : tr("Cancel"));
    // What the check tells while it connects and once it is over; a reason it gave up stands
    // only until the end is told.
    if (m_status == WebUpdate::Connecting)
        StatusPanel->setText(WebUpdate::tr("Connecting to %1").arg(UpdateFile.host()));
    else if (m_status == WebUpdate::UpdateDone)
        StatusPanel->setText(WebUpdate::tr("Update check finished"));
}

void TWebUpdateDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TWebUpdateDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows from show() or exec() start a check, not restores by the window system. Queuing
    // runs FormActivate from the event loop after the show completes.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, &TWebUpdateDlg::FormActivate, Qt::QueuedConnection);
}

void TWebUpdateDlg::FormActivate()
{
    // The flags are cleared so a reshown dialog starts a new check with "Cancel".
    m_cancel = false;
    m_done = false;
    CancelBtn->setText(tr("Cancel"));
    WebUpdate1->start(UpdateFile, CurrentVersion);
}

void TWebUpdateDlg::WebUpdate1FileProgress(const QString &fileName, qint64 done, qint64 total)
{
    // The version file itself shows no progress.
    if (fileName.contains(QLatin1String(".INF"), Qt::CaseInsensitive))
        return;
    // Kept so retranslateUi can rebuild the label.
    m_fileName = fileName;
    FileLabel->setText(tr("File progress: ") + fileName);
    // Both values are clamped to the int range QProgressBar takes. A negative total becomes 0, and
    // 3,000,000,000 becomes INT_MAX.
    ProgressBar1->setMaximum(static_cast<int>(qBound(qint64(0), total, qint64(INT_MAX))));
    ProgressBar1->setValue(static_cast<int>(qBound(qint64(0), done, qint64(INT_MAX))));
    FileLabel->show();
    ProgressBar1->show();
}

void TWebUpdateDlg::WebUpdate1Status(int status, const QString &text)
{
    // Stored so retranslateUi can reword the Connecting and UpdateDone texts in a new language.
    m_status = status;
    StatusPanel->setText(text);
    switch (status) {
    case WebUpdate::NoNewVersion:
        Prompts::instance().messageBox(tr("No new version available"));
        break;
    case WebUpdate::Discontinued:
        Prompts::instance().messageBox(text + QLatin1Char('\n') + tr("Update discontinued"));
        break;
    case WebUpdate::UpdateDone:
        // m_done makes retranslateUi keep "Close" on the button.
        m_done = true;
        CancelBtn->setText(tr("Close"));
        break;
    default:
        break;
    }
}

void TWebUpdateDlg::WebUpdate1NewVersion(const QString &version)
{
    // Once the user has cancelled, a late new-version report is dropped without a prompt.
    if (m_cancel)
        return;
    if (ConfirmYesNo(tr("Version %1 of Corvanel is available (this is version %2).\n"
                        "Do you want to open the download page?")
                         .arg(version, CurrentVersion)))
        OpenWebPage(DownloadPage);
}

void TWebUpdateDlg::CancelBtnClick()
{
    // Set before cancel(), so any new-version report arriving afterwards is ignored.
    m_cancel = true;
    WebUpdate1->cancel();
    CancelBtn->setText(tr("Close"));
    // QDialog::reject is called directly; calling this->reject would recurse through the override.
    QDialog::reject();
}

void TWebUpdateDlg::reject()
{
    // Escape and the window's close button reach reject, so they also cancel a running check.
    CancelBtnClick();
}

} // namespace corvanel
