/*
 * Offers the ways to start a project: a blank project through the new-file form, a conversion
 * wizard or a database-query wizard run as separate programs, and a data-file import whose button
 * stays disabled. Each wizard is run to completion with RunAndWait and reports the data file it
 * made through an INI setting, which this dialog reads afterwards and opens in the main window.
 * The blank and conversion paths accept the dialog on success, while the query path opens the file
 * and sets ProjectFolder but leaves the dialog open. Every call on Main is guarded by a null
 * check.
 */
#include "workspace/cases/NewDlg.h"

#include "platform/ini/IniFile.h"
#include "platform/text/AppError.h"
#include "store/FileHelpers.h"
#include "store/Globals.h"
#include "store/NewProject.h"
#include "store/Prompts.h"
#include "workspace/cases/NewFileForm.h"
#include "workspace/main/Main.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvanel
{

TNewDlg::TNewDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewDlg"));
    auto *layout = new QVBoxLayout(this);
    // Each choice is a flat, left-aligned button stacked in the layout; the lambda takes the
    // member pointer by reference so it fills the member itself.
    auto link = [this, layout](QPushButton *&b, const char *name) {
        b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        layout->addWidget(b);
    };
    link(SpeedButton2, "SpeedButton2");
    link(SpeedButton3, "SpeedButton3");
    link(ImportBtn, "ImportBtn");
    link(FromQuery, "FromQuery");
    layout->addStretch(1);
    // The close button is added after the stretch, so it stays at the bottom right however tall
    // the dialog grows.
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addWidget(BitBtn2, 0, Qt::AlignRight);
    connect(SpeedButton2, &QPushButton::clicked, this, &TNewDlg::CreateNewBtn);
    connect(SpeedButton3, &QPushButton::clicked, this, &TNewDlg::SpeedButton3Click);
    connect(ImportBtn, &QPushButton::clicked, this, &TNewDlg::ImportFile);
    connect(FromQuery, &QPushButton::clicked, this, &TNewDlg::FromQueryClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The data-file readers join the import when they are built.
    ImportBtn->setEnabled(false);
    retranslateUi();
}

void TNewDlg::retranslateUi()
{
    setWindowTitle(tr("Create a new project"));
    SpeedButton2->setText(tr("Create a &blank project"));
    SpeedButton3->setText(tr("Run Document Conversion &Wizard "));
    ImportBtn->setText(tr("&Import from an existing data file"));
    FromQuery->setText(tr("&Import from a database query..."));
    BitBtn2->setText(tr("&Close"));
}

void TNewDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TNewDlg::CreateNewBtn()
{
    // The shared NewProjectMode flag is raised first, before the current file is closed and before
    // the form runs.
    NewProjectMode = true;
    if (Main) {
        // The open file is closed and the view reset before the form is shown, whether or not the
        // form is later accepted.
        Main->CloseThefile();
        Main->ResetView();
    }
    auto *form = new TNewFileForm(this);
    // The form runs modally and is deleted right after; only an accepted form closes this dialog
    // as accepted.
    const bool ok = form->exec() == QDialog::Accepted;
    delete form;
    if (ok)
        accept();
}

void TNewDlg::SpeedButton3Click()
{
    const QString key = QStringLiteral("Document Conversion Wizard");
    // The key names the [Programs] setting that holds the program's path, which the message below
    // repeats to the user.
    const QString program = SiblingProgramPath(key, QStringLiteral("LXTOOLS4.EXE"));
    if (!QFileInfo(program).isFile()) {
        // Say which program is missing and where its path is set, rather than do nothing.
        Prompts::instance().messageBox(tr("Document Conversion Wizard not found") + QLatin1Char('\n') +
                                       QDir::toNativeSeparators(program) + QLatin1Char('\n') +
                                       tr("Its path is the setting \"%1\" of the section [Programs] in %2.")
                                           .arg(key, QDir::toNativeSeparators(ProgramIniFile)));
        return;
    }
    const QString local = AppDataFolder + QStringLiteral("LXTOOLS.INI");
    // The wizard's settings file is taken from the application data folder when one exists there,
    // otherwise from the program folder.
    IniFile wizardIni(QFileInfo::exists(local) ? local : ProgramFolder + QStringLiteral("LXTOOLS.INI"));
    // The DATA FILE key is deleted before the run, so a name left from an earlier run cannot be
    // taken for this run's result.
    wizardIni.deleteKey(QStringLiteral("OPTIONS"), QStringLiteral("DATA FILE"));
    RunAndWait(program, {}, ProgramFolder);
    // The wizard writes the settings file while it runs, so the file is read again before the key
    // is looked up.
    wizardIni.refresh();
    const QString dataFile =
        wizardIni.readString(QStringLiteral("OPTIONS"), QStringLiteral("DATA FILE"), QString());
    // No name means no data file was recorded; nothing is opened and the dialog stays open.
    if (dataFile.isEmpty())
        return;
    QString lpj;
    try {
        // EnsureWizardProjectFile gives the project file to open for the data file and reports
        // failure as AppError; the error is shown and the dialog stays open.
        lpj = EnsureWizardProjectFile(dataFile);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        return;
    }
    if (Main)
        Main->OpenTheFile(lpj);
    accept();
}

void TNewDlg::FromQueryClick()
{
    const QString program =
        SiblingProgramPath(QStringLiteral("Database Importation Wizard"), QStringLiteral("Grenfold.Exe"));
    // Here a missing program gets only a short message, with no path.
    if (!QFileInfo::exists(program)) {
        Prompts::instance().messageBox(tr("Database Importation Wizard not found"));
        return;
    }
    RunAndWait(program, {}, ProgramFolder);
    // The wizard leaves the name of the data file it made in the program settings.
    const QString dataFile = ProgramIniFile.isEmpty()
                                 ? QString()
                                 : ProgramSettingsIni().readString(QStringLiteral("Grenfold DataFile"),
                                                                   QStringLiteral("filename"), QString());
    // Without a program settings file nothing is read; a recorded name whose file does not exist
    // is ignored as well.
    if (dataFile.isEmpty() || !QFileInfo::exists(dataFile))
        return;
    if (Main)
        Main->OpenTheFile(dataFile);
    // The project folder becomes the data file's folder; the dialog is not accepted here, so it
    // stays open.
    ProjectFolder = QFileInfo(dataFile).absolutePath();
}

void TNewDlg::ImportFile()
{
    // Enabled once the data-file readers are built; they take over from here.
}

} // namespace corvanel
