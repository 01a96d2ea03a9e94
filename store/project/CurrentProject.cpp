/*
 * Reads and writes a project's [OPTIONS] section, converts pane sizes between percent and pixels,
 * creates a missing settings file beside a case table, and runs the open, close and reopen
 * sequences of the single CurrentProject. Open closes the old project and then runs openSteps,
 * which sets the project globals, opens DM.Table1, loads the structure and labels and drives the
 * ProjectView. A failure in any step is turned by failOpen into a call to abandon and a
 * ProjectError. Close saves the options the windows put into options() on projectClosing, and it
 * rethrows only the first failure after every later step has run.
 */
#include "store/project/CurrentProject.h"

#include "platform/ini/IniFile.h"
#include "platform/text/Rounding.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/schema/FilterExpression.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <functional>

namespace corvanel
{

// Loaded from "Last hue" at open and written back into the options at close.
int LastHue = 0;

namespace
{

const QString Options = QStringLiteral("OPTIONS");

// Gives the free functions here the same translation context as the CurrentProject class, so both
// share one set of translations.
QString projectText(const char *source)
{
    return QCoreApplication::translate("corvanel::CurrentProject", source);
}

// A view that does nothing, for a project opened without a main window.
ProjectView &silentView()
{
    // A single function-local instance with no overrides; view() hands it out whenever no main
    // window has been set.
    static ProjectView view;
    return view;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Options and files

ProjectOptions ReadProjectOptions(const IniFile &ini)
{
    // Starts from the struct's defaults, so a key missing from the file keeps them. The
    // description alone falls back to DefaultDescriptionTemplate() rather than to the struct's
    // value.
    ProjectOptions o;
    o.casePanel = ini.readInteger(Options, QStringLiteral("Case Panel"), o.casePanel);
    o.variablePanel = ini.readInteger(Options, QStringLiteral("Variable Panel"), o.variablePanel);
    o.description = ini.readString(Options, QStringLiteral("Description"), DefaultDescriptionTemplate());
    o.group = ini.readString(Options, QStringLiteral("Group"), QString());
    o.caseTree = ini.readBool(Options, QStringLiteral("Case tree"), false);
    const QString items = ini.readString(Options, QStringLiteral("Search Items"), QString());
    // Takes the first SearchItemsMax tab-separated fields and skips empty ones. For example,
    // "a\t\tb\t" gives the list [a, b].
    for (int i = 1; i <= SearchItemsMax; ++i) {
        const QString item = GetTabField(items, i);
        if (!item.isEmpty())
            o.searchItems.append(item);
    }
    o.lastSearch = ini.readString(Options, QStringLiteral("Last search"), QString());
    o.lastRecord = ini.readInteger(Options, QStringLiteral("Last record"), 0);
    o.lastHue = ini.readInteger(Options, QStringLiteral("Last hue"), 0);
    return o;
}

bool WriteProjectOptions(IniFile &ini, const ProjectOptions &o, const QString &version, QString *error)
{
    QString items;
    // Every item is followed by a tab, the last one too; the trailing empty field is skipped when
    // the list is read back.
    for (const QString &item : o.searchItems)
        items += item + QLatin1Char('\t');
    // Every key is written on its own: one that the file cannot take (a text outside its code
    // page) keeps the others.
    bool ok = true;
    // Because ok is checked before it is cleared, error keeps the message of the first write that
    // failed, and later failures do not overwrite it.
    const auto write = [&](bool written) {
        if (!written && ok && error)
            *error = ini.errorString();
        ok = ok && written;
    };
    write(ini.writeString(Options, QStringLiteral("Version"), version));
    write(ini.writeInteger(Options, QStringLiteral("Case Panel"), o.casePanel));
    write(ini.writeInteger(Options, QStringLiteral("Variable Panel"), o.variablePanel));
    write(ini.writeString(Options, QStringLiteral("Description"), o.description));
    write(ini.writeString(Options, QStringLiteral("Group"), o.group));
    write(ini.writeBool(Options, QStringLiteral("Case Tree"), o.caseTree));
    write(ini.writeString(Options, QStringLiteral("Search Items"), items));
    write(ini.writeString(Options, QStringLiteral("Last search"), o.lastSearch));
    write(ini.writeInteger(Options, QStringLiteral("Last record"), o.lastRecord));
    write(ini.writeInteger(Options, QStringLiteral("Last hue"), o.lastHue));
    return ok;
}

int PanePixels(int percent, int columnHeight)
{
    // For example, 33 percent of a 600-pixel column gives 198 pixels.
    return int(Round(percent * double(columnHeight) * 0.01));
}

int PanePercent(int pixels, int columnHeight)
{
    // A column of zero or negative height gives 0 rather than dividing by zero. Otherwise, 200
    // pixels of 600 gives 33.33, which rounds to 33.
    if (columnHeight <= 0)
        return 0;
    return int(Round(pixels / double(columnHeight) * 100.0));
}

QByteArray DefaultProjectSettings()
{
    return QByteArrayLiteral("[DATA]\r\nSingle=0\r\n\r\n[OPTIONS]\r\nDescription=Case #{CASENUM}\r\n"
                             "Case Panel=33\r\nVariable Panel=33\r\n");
}

void CreateLPJIfNotExists(QString &path)
{
    // Only the file's own extension makes it a case table: a folder named "x.dbf" does not.
    if (QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) != 0)
        return;
    const QString lpj = CompanionFile(path, QStringLiteral("lpj"));
    // An existing settings file is kept as it is; only a missing one is written, and it is written
    // atomically.
    if (!QFileInfo::exists(lpj) && !WriteFileAtomically(lpj, DefaultProjectSettings()))
        throw ProjectError(projectText(QT_TRANSLATE_NOOP("corvanel::CurrentProject",
                                                         "The project settings file %1 cannot be written."))
                               .arg(QDir::toNativeSeparators(lpj)));
    // The caller's path now names the settings file, so the later open steps read their options
    // from it instead of from the table.
    path = lpj;
}

QString ProjectDataFile(const QString &path)
{
    return CompanionFile(path, QStringLiteral("dbf"));
}

QString ProjectSettingsFile()
{
    return ProjectCompanion(QStringLiteral("lpj"));
}

QString ReviseCoderQuestion(const QStringList &coderChanges)
{
    int removed = 0;
    int renamed = 0;
    // Each non-empty line is one change: an empty second tab field counts as a removal, and
    // anything else as a rename. For example, the lines "a\t" and "b\tc" give "1 coder(s) removed
    // and 1 coder(s) renamed".
    for (const QString &line : coderChanges) {
        if (line.isEmpty())
            continue;
        if (GetTabField(line, 2).isEmpty())
            ++removed;
        else
            ++renamed;
    }
    if (removed == 0 && renamed == 0)
        return QString();
    QString text;
    if (removed > 0)
        text = QString::number(removed) +
               projectText(QT_TRANSLATE_NOOP("corvanel::CurrentProject", " coder(s) removed"));
    if (renamed > 0) {
        if (!text.isEmpty())
            text += projectText(QT_TRANSLATE_NOOP("corvanel::CurrentProject", " and "));
        text += QString::number(renamed) +
                projectText(QT_TRANSLATE_NOOP("corvanel::CurrentProject", " coder(s) renamed"));
    }
    return text + QStringLiteral("\r\n") +
           projectText(
               QT_TRANSLATE_NOOP("corvanel::CurrentProject", "Do you want to revise existing coding?"));
}

// ---------------------------------------------------------------------------------------------
// The current project

CurrentProject &CurrentProject::instance()
{
    static CurrentProject project;
    return project;
}

void CurrentProject::setView(ProjectView *view)
{
    m_view = view;
}

ProjectView &CurrentProject::view() const
{
    return m_view ? *m_view : silentView();
}

QString CurrentProject::ProjectFileNameValue()
{
    return ProjectFileName;
}

void CurrentProject::setCoder(const QString &name, const QString &rights)
{
    CoderName = name;
    UserRights = PadRights(rights);
    emit rightsChanged();
}

void CurrentProject::setFilterExpression(const QString &expression)
{
    // Any expression that IsNoFilter accepts is stored as an empty string. A value equal to the
    // current one sends no filterChanged.
    const QString value = IsNoFilter(expression) ? QString() : expression;
    if (value == FilterExpression)
        return;
    FilterExpression = value;
    emit filterChanged();
}

bool CurrentProject::Open(const QString &path)
{
    // An exception thrown by Close leaves Open at this point, before anything of the new project
    // is touched.
    Close();
    // A new project that a stopped program was moving into this folder is settled first: its
    // files, or the old project's, are back in place before anything is read.
    if (!path.isEmpty())
        RecoverProjectStaging(QFileInfo(path).absolutePath());
    const QString shown = QDir::toNativeSeparators(path);
    try {
        openSteps(path);
    } catch (const ProjectCancelled &) {
        return false;
    } catch (...) {
        // failOpen never returns, so projectOpened is sent only after a successful open.
        failOpen(shown);
    }
    emit projectOpened();
    return true;
}

void CurrentProject::failOpen(const QString &shown)
{
    // Called inside a catch block: leaves no half-open project and tells why.
    abandon();
    try {
        // Rethrows the exception being handled. Only AppError and std::exception become
        // ProjectError; any other exception leaves failOpen unchanged after abandon has run.
        throw;
    } catch (const AppError &e) {
        throw ProjectError(tr("The project %1 could not be opened.\n%2").arg(shown, e.message()));
    } catch (const std::exception &e) {
        throw ProjectError(
            tr("The project %1 could not be opened.\n%2").arg(shown, QString::fromLocal8Bit(e.what())));
    }
}

void CurrentProject::openSteps(QString path)
{
    ProjectView &v = view();
    const QFileInfo given(path);
    if (!given.isFile())
        throw ProjectError(tr("The file %1 does not exist.").arg(QDir::toNativeSeparators(path)));
    path = given.absoluteFilePath();

    // Set before the settings file is looked up, because ProjectSettingsFile() derives its name
    // from ProjectFileName.
    ProjectFileName = ProjectDataFile(path);
    // The case-list index is always built anew.
    const QString index = CompanionFile(path, QStringLiteral("idx"));
    if (QFileInfo::exists(index) && !QFile::remove(index))
        throw ProjectError(tr("The index file %1 cannot be removed.").arg(QDir::toNativeSeparators(index)));

    // The current coder: log-on when the project asks for it, else the default coder. A
    // project whose log-on setting cannot be read does not open.
    m_logonRequired = IsLogonRequired(ProjectSettingsFile());
    if (m_logonRequired) {
        QString name;
        QString rights;
        if (!v.LogOn(name, rights)) {
            // On a cancelled log-on the project name is cleared and the view is reset before
            // ProjectCancelled is thrown, so no half-open project remains.
            ProjectFileName.clear();
            IndexRebuildNeeded = true;
            RunQuietly([&v] { v.ResetView(); });
            throw ProjectCancelled();
        }
        CoderName = name;
        UserRights = rights;
    } else {
        SelectDefaultCoder();
    }
    v.AddToRecentFiles(path);
    v.SetLogoffVisible(m_logonRequired);
    // Applied after both branches, so the rights from the log-on window and those of the default
    // coder are padded alike.
    UserRights = PadRights(UserRights);
    emit rightsChanged();

    CreateLPJIfNotExists(path);
    IndexRebuildNeeded = true;

    // The open-time options come from the file opened (a ".ppj" holds its own).
    const IniFile ini(path);
    v.PrepareEditor();
    // Computed again because CreateLPJIfNotExists may have replaced path with the settings file.
    ProjectFileName = ProjectDataFile(path);
    v.SetActivePanel(1);
    v.ProcessEvents();

    DbfTable &table = DM.Table1;
    table.disableControls();
    // This flag lets abandon re-enable the controls if a later step throws while they are still
    // disabled.
    m_controlsDisabled = true;
    table.close();
    table.setFiltered(false);
    table.setFilter(QString());
    FilterReloadPending = true;
    // The stored filter is only held in FilterExpression here; the table itself is opened
    // unfiltered.
    FilterExpression = ReadStoredFilter(ini);
    table.setFileName(ProjectFileName);

    v.ResetView();

    m_options = ReadProjectOptions(ini);
    v.ApplyPaneSizes(m_options.casePanel, m_options.variablePanel);
    DescriptionTemplate = m_options.description;
    GroupVariables = m_options.group;
    CaseListAsTree = m_options.caseTree;
    LastHue = m_options.lastHue;

    table.open();
    RemoveLeftoverProjectFiles(ProjectFileName);

    LoadStructure();
    LoadValueLabels();
    table.enableControls();
    m_controlsDisabled = false;

    // A stored filter that does not fit this table (a variable since deleted, a damaged
    // expression, one that fails on a record such as a division by zero) is dropped with a
    // message that names it: the project opens unfiltered.
    if (!FilterExpression.isEmpty()) {
        QString why;
        try {
            // Compiling, checking that the result is logical and evaluating the expression on
            // every record from 1 to recordCount brings out errors that appear only at run time.
            // The results themselves are discarded.
            const XbaseExpr expr = table.compile(FilterExpression);
            if (expr.resultKind() != XValue::Logical) {
                why = projectText(QT_TRANSLATE_NOOP("corvanel::CurrentProject", "it is not a condition"));
            } else {
                const int records = table.recordCount();
                for (int r = 1; r <= records; ++r)
                    table.evaluateOn(r, expr);
            }
        } catch (const AppError &e) {
            why = e.message();
        } catch (const std::exception &e) {
            why = QString::fromLocal8Bit(e.what());
        }
        if (!why.isEmpty()) {
            ShowErrorBox(
                projectText(QT_TRANSLATE_NOOP("corvanel::CurrentProject",
                                              "The saved filter \"%1\" was dropped (%2); the project "
                                              "opens without a filter."))
                    .arg(CutForMessage(FilterExpression), CutForMessage(why)));
            FilterExpression.clear();
        }
    }

    v.ReadCaseDescriptor();
    v.LoadRecordList(0);
    v.ReadRecord(true);
    v.FillDocumentList(QString());
    // A stored record number of 0 means that none was stored, and the list stays on its first
    // case.
    if (m_options.lastRecord > 0)
        v.MoveToRecord(m_options.lastRecord);
    v.LoadCode(ProjectFileName, false);
    v.RefreshMarks(true);
    v.ShowProjectCaption(path);
    v.RelayoutPanes();
    v.SetActivePanel(1);

    // The description is shown only when "Show description" is exactly "1" and "File desc" is not
    // empty.
    if (ini.readString(Options, QStringLiteral("Show description"), QString()) == QLatin1String("1")) {
        const QString description = ini.readString(Options, QStringLiteral("File desc"), QString());
        if (!description.isEmpty())
            Prompts::instance().messageBox(DecodeLineBreaks(description));
    }
}

void CurrentProject::abandon()
{
    DbfTable &table = DM.Table1;
    // Each cleanup step is its own RunQuietly call, so that one failing step does not keep the
    // later ones from running.
    RunQuietly([&table] {
        if (table.state() == DbfTable::State::Edit || table.state() == DbfTable::State::Insert)
            table.cancel();
    });
    RunQuietly([&table] { table.closeIndexes(); });
    RunQuietly([&table] { table.close(); });
    RunQuietly([&table] {
        table.setFiltered(false);
        table.setFilter(QString());
    });
    if (m_controlsDisabled) {
        table.enableControls();
        m_controlsDisabled = false;
    }
    ClearVarList();
    ProjectFileName.clear();
    FilterExpression.clear();
    IndexRebuildNeeded = true;
    ProjectView &v = view();
    RunQuietly([&v] { v.UnbindEditor(); });
    RunQuietly([&v] { v.ShowProjectCaption(QString()); });
    RunQuietly([&v] { v.ResetView(); });
    RunQuietly([&v] { v.ClearEditor(); });
    RunQuietly([this] { emit projectClosed(); });
}

void CurrentProject::Close()
{
    ProjectView &v = view();
    if (ProjectFileName.isEmpty()) {
        v.ClearEditor();
        return;
    }
    std::exception_ptr failure;
    // Runs each step, keeps only the first exception and carries on, so that the project is fully
    // closed before that failure is rethrown at the end.
    const auto step = [&failure](const std::function<void()> &body) {
        try {
            body();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };

    // Sent first, so that the windows write their keys into options() before those options are
    // saved below.
    step([this] { emit projectClosing(); });
    DbfTable &table = DM.Table1;
    // Read before the table closes; a table that is not open stores 0, which means no record.
    const int lastRecord = table.isOpen() ? table.recNo() : 0;
    step([&table] { table.closeIndexes(); });
    ClearVarList();
    step([&table] { table.close(); });
    if (table.isOpen()) { // a pending edit that could not be posted is given up
        RunQuietly([&table] { table.cancel(); });
        RunQuietly([&table] { table.close(); });
    }
    step([&table] { table.setFilter(QString()); });
    step([&v] { v.UnbindEditor(); });

    // The view writes the current pane percentages straight into m_options.
    step([&v, this] { v.PaneSizes(m_options.casePanel, m_options.variablePanel); });
    m_options.description = DescriptionTemplate;
    m_options.group = GroupVariables;
    m_options.caseTree = CaseListAsTree;
    m_options.lastRecord = lastRecord;
    m_options.lastHue = LastHue;
    // Taken before ProjectFileName is cleared, because the settings file name derives from it.
    const QString lpj = ProjectSettingsFile();
    step([&lpj, this] {
        IniFile ini(lpj);
        QString why;
        if (!WriteProjectOptions(ini, m_options, GetFileVersionText(), &why)) {
            QString shown =
                tr("The project settings file %1 cannot be written.").arg(QDir::toNativeSeparators(lpj));
            if (!why.isEmpty())
                shown += QLatin1Char('\n') + why;
            throw ProjectError(shown);
        }
    });

    ProjectFileName.clear();
    FilterExpression.clear();
    IndexRebuildNeeded = true;
    step([this] { emit projectClosed(); });
    step([&v] { v.ShowProjectCaption(QString()); });
    v.ClearEditor();
    if (failure)
        std::rethrow_exception(failure);
}

void CurrentProject::Reopen()
{
    // With no project open there is nothing to reopen.
    if (ProjectFileName.isEmpty())
        return;
    ProjectView &v = view();
    const QString shown = QDir::toNativeSeparators(ProjectFileName);
    try {
        DbfTable &table = DM.Table1;
        table.closeIndexes();
        table.close();
        table.setFileName(ProjectFileName);
        table.open();
        LoadStructure();
        LoadValueLabels();
        v.ReadCaseDescriptor();
        IndexRebuildNeeded = true;
        v.LoadRecordList(0);
        v.ReadRecord(true);
        v.FillDocumentList(QString());
    } catch (...) {
        // If reopening fails, the project is closed through abandon and a ProjectError names the
        // project file.
        failOpen(shown);
    }
    // Sent only after a successful reopen, since failOpen never returns.
    emit variablesChanged();
}

} // namespace corvanel
