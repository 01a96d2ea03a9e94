#pragma once
// What a killed run of the program leaves outside the projects it had open, and its removal at the
// next start: the run's private temporary folder ("corvanel-XXXXXX" in the system's temporary
// folder, which holds copies of case tables as text), and the files of an export it was writing
// beside the export's target. Only names our own writers make are removed, and nothing a running
// program still holds (FolderInUse, or a lock on the file while it is written or open).

#include <QString>

namespace corvanel
{

// True for the name of a run's private temporary folder: "corvanel-" and six letters or digits.
bool IsPrivateTempFolderName(const QString &name);

// Notes in the private temporary folder (TempFolder) that an export to target is under way, until
// destroyed: a run killed meanwhile tells the next start where to clear what the export left.
class ExportUnderWay
{
  public:
    explicit ExportUnderWay(const QString &target);
    ~ExportUnderWay();
    ExportUnderWay(const ExportUnderWay &) = delete;
    ExportUnderWay &operator=(const ExportUnderWay &) = delete;

  private:
    QString m_marker;
};

// Clears what an export to target that was stopped left beside it: the temporary file of a text or
// workbook export ("out.csv.XXXXXX"); for an xBase table, the swap that was under way is finished
// (the old export or the new one then stands whole) and the hidden staging and swap files of the
// new table (".<name>~ex.DBF" and the files made with it) go.
void RemoveExportLeftovers(const QString &target);

// Removes the private temporary folders that killed runs left in tempFolder (those of this user
// that no running program holds), after clearing the export each was writing. Returns how many
// went.
int RemoveLeftoversOfKilledRuns(const QString &tempFolder);

} // namespace corvanel
