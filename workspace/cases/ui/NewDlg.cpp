/*
 * Builds the new-project window as a column of flat buttons, one for each way of making a project,
 * and a Close button that rejects. A blank project goes through TNewFileForm with NewProjectMode
 * set. The two wizards are external programs run with RunAndWait, and their result is read back
 * from ini settings afterwards. A data file import asks for the file, then for a project path, and
 * for workbooks and Access databases for a further choice, before it calls the matching import
 * function. Each path except the database query accepts the window once a project was made; the
 * query path opens its data file but leaves the window open.
 */
#include "workspace/cases/ui/NewDlg.h"

#include "platform/ini/IniFile.h"
#include "platform/text/AppError.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/project/CurrentProject.h"
#include "store/project/NewProject.h"
#include "store/project/ProjectStaging.h"
#include "store/transfer/DataImport.h"
#include "workspace/cases/ui/ImportAccessDlg.h"
#include "workspace/cases/ui/ImportExcelForm.h"
#include "workspace/cases/ui/NewFileForm.h"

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
    // Makes one link button, stores it through the pointer reference and adds it to the layout, so
    // the order of the calls below sets the order from the top.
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
    // The stretch keeps the Close button at the bottom, away from the four choices.
    layout->addStretch(1);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addWidget(BitBtn2, 0, Qt::AlignRight);
    connect(SpeedButton2, &QPushButton::clicked, this, &TNewDlg::CreateNewBtn);
    connect(SpeedButton3, &QPushButton::clicked, this, &TNewDlg::SpeedButton3Click);
    connect(ImportBtn, &QPushButton::clicked, this, &TNewDlg::ImportFile);
    connect(FromQuery, &QPushButton::clicked, this, &TNewDlg::FromQueryClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // retranslateUi sets the text of all five buttons, so it must come after they exist.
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
    // The global flag makes TNewFileForm::CreateBtnClick write a new project instead of adding
    // fields to the open one.
    NewProjectMode = true;
    CurrentProject &project = CurrentProject::instance();
    // Any open project is closed and its view reset before the definitions start.
    if (project.hasView()) {
        project.Close();
        project.view().ResetView();
    }
    // The form lives only for its exec; this window accepts only when the form was accepted.
    auto *form = new TNewFileForm(this);
    const bool ok = form->exec() == QDialog::Accepted;
    delete form;
    if (ok)
        accept();
}

void TNewDlg::SpeedButton3Click()
{
    const QString key = QStringLiteral("Document Conversion Wizard");
    const QString program = SiblingProgramPath(key, QStringLiteral("LXTOOLS4.EXE"));
    // When the program is missing, the message names the path and the setting to change, and the
    // window stays open.
    if (!QFileInfo(program).isFile()) {
        // Say which program is missing and where its path is set, rather than do nothing.
        Prompts::instance().messageBox(tr("Document Conversion Wizard not found") + QLatin1Char('\n') +
                                       QDir::toNativeSeparators(program) + QLatin1Char('\n') +
                                       tr("Its path is the setting \"%1\" of the section [Programs] in %2.")
                                           .arg(key, QDir::toNativeSeparators(ProgramIniFile)));
        return;
    }
    // The wizard's settings file is the copy in AppDataFolder when one exists, otherwise the one
    // in ProgramFolder.
    const QString local = AppDataFolder + QStringLiteral("LXTOOLS.INI");
    IniFile wizardIni(QFileInfo::exists(local) ? local : ProgramFolder + QStringLiteral("LXTOOLS.INI"));
    // Removing the key before the run means that an empty value afterwards says this run made no
    // data file, and not that an earlier run left its name.
    wizardIni.deleteKey(QStringLiteral("OPTIONS"), QStringLiteral("DATA FILE"));
    RunAndWait(program, {}, ProgramFolder);
    // The wizard wrote the file while it ran, so it is read again before the key is looked up.
    wizardIni.refresh();
    const QString dataFile =
        wizardIni.readString(QStringLiteral("OPTIONS"), QStringLiteral("DATA FILE"), QString());
    if (dataFile.isEmpty())
        return;
    QString lpj;
    try {
        // Gives the project file for the wizard's data file; an AppError is shown and the window
        // stays open.
        lpj = EnsureWizardProjectFile(dataFile);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        return;
    }
    // The project is opened only when there is a view, but the window accepts in either case.
    if (CurrentProject::instance().hasView())
        CurrentProject::instance().Open(lpj);
    accept();
}

void TNewDlg::FromQueryClick()
{
    const QString program =
        SiblingProgramPath(QStringLiteral("Database Importation Wizard"), QStringLiteral("Grenfold.Exe"));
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
    // No name, or a name whose file does not exist, ends quietly with the window open.
    if (dataFile.isEmpty() || !QFileInfo::exists(dataFile))
        return;
    if (CurrentProject::instance().hasView())
        CurrentProject::instance().Open(dataFile);
    // The next file dialog starts in the data file's folder.
    ProjectFolder = QFileInfo(dataFile).absolutePath();
}

void TNewDlg::ImportFile()
{
    // Hidden while the file and choice windows are up; shown again on a cancel or a failure, and
    // accepted instead after an import.
    hide();
    // Reset here because importDataFile reads it at the end of the import to see whether it
    // failed.
    ImportFailed = false;
    bool imported = false;
    // The first filter lists every extension in lower and in upper case, so files match it
    // whichever case their extension has.
    const QString filter =
        tr("All data format") +
        QStringLiteral(" (*.mdb *.accdb *.xls *.xlsx *.ods *.tab *.csv *.dat *.sav *.zsav *.por *.dbf *.MDB "
                       "*.ACCDB *.XLS "
                       "*.XLSX *.ODS *.TAB *.CSV *.DAT *.SAV *.ZSAV *.POR *.DBF);;") +
        tr("MS Access (*.mdb *.accdb)") + QStringLiteral(";;") + tr("MS Excel (*.xls *.xlsx)") +
        QStringLiteral(";;") + tr("OpenDocument spreadsheet (*.ods)") + QStringLiteral(";;") +
        tr("Tab delimited (*.tab)") + QStringLiteral(";;") + tr("Comma delimited (*.csv)") +
        QStringLiteral(";;") + tr("SPSS for Windows (*.sav *.zsav *.por)") + QStringLiteral(";;") +
        tr("dBase (*.dbf)");
    const QString dataFile = Prompts::instance().openFileName(tr("Import data file"), ProjectFolder, filter);
    if (!dataFile.isEmpty())
        imported = importDataFile(dataFile);
    if (imported) {
        accept();
        return;
    }
    show();
}

bool TNewDlg::importDataFile(const QString &dataFile)
{
    if (CurrentProject::instance().hasView())
        CurrentProject::instance().Close();
    // The reader is picked from the file name; the project path is asked for first and the choice
    // is acted on in the switch below.
    const ImportReader reader = ImportReaderFor(dataFile);
    const QFileInfo source(dataFile);
    // The suggested project sits beside the data file: /data/survey.2020.xlsx gives
    // /data/survey.2020.lpj, since completeBaseName drops only the last suffix.
    const QString suggested =
        source.absoluteDir().filePath(source.completeBaseName() + QStringLiteral(".lpj"));
    const QString projectPath = Prompts::instance().saveFileName(
        tr("Save the new project as"), suggested, tr("Project file") + QStringLiteral(" (*.lpj)"));
    if (projectPath.isEmpty())
        return false;
    const QString base = ImportProjectBase(projectPath);
    // A replacement that a stopped program left in that folder is settled before its files are
    // looked at.
    RecoverProjectStaging(QFileInfo(base).absolutePath());
    // Any name returned whose suffix is DBF in any letter case means a data file is already there;
    // the "||" stops testing after the first match.
    bool exists = false; // the data file in any letter case
    for (const QString &name : ProjectFileNames(base + QStringLiteral(".DBF"), false))
        exists = exists || QFileInfo(name).suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0;
    // Declining leaves every file as it was.
    if (exists && !ConfirmYesNo(base + tr(".DBF already exists.  Do you want to overwrite it?")))
        return false;
    bool done = false;
    try {
        switch (reader) {
        case ImportReader::Spss:
            done = ImportSpssFile(dataFile, base);
            break;
        case ImportReader::Delimited:
            done = ImportTabFile(dataFile, false, base);
            break;
        case ImportReader::Excel: {
            TImportExcelForm form(this);
            form.LoadXLS(dataFile);
            // Cancelling the sheet choice makes nothing.
            if (form.exec() != QDialog::Accepted)
                return false;
            // The window shows the first rows of a large workbook only: the import reads it whole.
            const Workbook book = form.workbook().limited ? Workbook::read(dataFile) : form.workbook();
            const WorkbookSheet &sheet = book.sheets.at(std::size_t(form.chosenSheet()));
            // "All" passes the whole sheet as an inclusive range: 50 rows and 8 columns give rows
            // 0 to 49 and columns 0 to 7.
            if (form.all)
                done = ImportWorkbookSheet(sheet, 0, 0, sheet.rowCount() - 1, sheet.columnCount() - 1, base,
                                           dataFile);
            else
                done = ImportWorkbookSheet(sheet, form.firstRow, form.firstColumn, form.lastRow,
                                           form.lastColumn, base, dataFile);
            break;
        }
        case ImportReader::Access: {
            TImportAccessDlg dialog(this);
            dialog.setFileName(dataFile);
            // An accepted dialog with no table chosen counts as a cancel.
            if (dialog.exec() != QDialog::Accepted || dialog.tableName().isEmpty())
                return false;
            done = ImportAccessTable(dialog.fileName(), dialog.tableName(), base);
            break;
        }
        case ImportReader::ConversionEngine:
            done = ImportDbfFile(dataFile, base);
            break;
        case ImportReader::Unreadable:
            ShowErrorBox(QFileInfo(dataFile).fileName() + tr(" cannot be read on this system."));
            return false;
        case ImportReader::Unknown:
            ShowErrorBox(tr("Unknow file extension"));
            return false;
        default:
            // The workbook, Access and converted formats come with their readers.
            Prompts::instance().messageBox(tr("Not available yet!"));
            return false;
        }
    } catch (const ImportCancelled &e) {
        Prompts::instance().messageBox(e.message());
        return false;
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        return false;
    }
    // A false result, or ImportFailed set during the import, counts as a failure.
    if (!done || ImportFailed)
        return false;
    ProjectFolder = QFileInfo(base).absolutePath();
    try {
        // An error while opening the new project is shown, but the import still counts as done, so
        // the window accepts.
        if (OpenNewProjectHook)
            OpenNewProjectHook(base + QStringLiteral(".DBF"));
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    }
    return true;
}

} // namespace corvanel
