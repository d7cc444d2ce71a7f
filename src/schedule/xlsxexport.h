#pragma once

#include "phaseschedule.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace quorva {

// The file name a project's export gets: the name with blanks trimmed, every character a file name
// cannot hold (separators, control characters, Windows' reserved ones) replaced by "_", and a name of
// dots only made harmless, so the file always lands inside the chosen folder.
QString exportBaseName(const QString& projectName);

struct ExportOutcome {
    bool ok = false;
    // The device-unavailable case: the folder cannot be reached.
    bool invalidFolder = false;
    QString path;    // the written workbook
    QString message; // why it failed
};

// Whether the export of `projectName` into `folder` can be written, checked before anything is stored:
// ok, else invalidFolder or the reason (the target exists and is not a regular file). `path` is the target.
ExportOutcome checkExportTarget(const QString& folder, const QString& projectName);

// What the workbook says about the project above its table.
struct WorkbookHeader {
    QString projectName; // also names the file
    QString projectId;
    QDate start;
    double analysts = 0;
    double programmers = 0;
};

// A plain worksheet added after the template's: rows of cells, each a text or a number (a date given
// as a number gets the short-date format when `date` is set).
struct SheetCell {
    QString text;
    std::optional<double> number;
    bool date = false;
};
struct ExtraSheet {
    QString name;
    std::vector<std::vector<SheetCell>> rows;
};

// Copies the template workbook to <folder>/<project>.xlsx, fills the cells the template names
// ProjectName, ProjectId, StartDate, Analysts and Programmers (defined names of the workbook), and
// appends one row per activity after the template's last used row within A1:F2100: activity, duration
// (a number), start and end (date cells shown as "14 Dec 2026"), predecessor, resources. Page setup
// and print titles are the template's. The workbook is built beside the target and renamed over it
// only when complete, so a failure never leaves half a workbook in place of a good one.
// Each extra sheet follows the template's as a worksheet of its own.
ExportOutcome exportDetailedSchedule(const QString& templatePath, const QString& folder,
                                     const WorkbookHeader& header, const std::vector<ActivityRow>& rows,
                                     const std::vector<ExtraSheet>& extraSheets = {});

// The template: Export.xlsx of the program folder, else the installed or shipped one
// (AppContext::resourcePath).
QString exportTemplatePath(const QString& programDir);

// The spreadsheet serial number of a day (days since 30 December 1899).
qint64 spreadsheetSerial(const QDate& day);

} // namespace quorva
