// The names of everything a payroll keeps in its data directory, in one place,
// so that the checks of names typed by the operator (a report saved to disk),
// the new year, the backup and the data tool all know the same list.
//
// A directory holds a payroll when it has the company file (PRMPAY.DAT).
// Names are compared upper-cased: the program writes its names in capitals,
// and a name that differs only in case is refused as well.
#pragma once

#include <string>
#include <string_view>

namespace pay {

inline constexpr const char* kCompanyFileName = "PRMPAY.DAT";
inline constexpr const char* kHelpFileName = "PAY.HLP";
inline constexpr const char* kPortMapFile = "PORTMAP.TXT";
// The new year's marker (written while a new year is decided and not yet
// completed), the file it is written through, and the folder the closed year
// is copied into before it is renamed YEAR-yyyy.
inline constexpr const char* kNewYearMark = "NEWYEAR.RUN";
inline constexpr const char* kNewYearMarkTemp = "NEWYEAR.RUN.TMP";
inline constexpr const char* kNewYearStaging = "NEWYEAR.TMP";
inline constexpr const char* kClosedYearPrefix = "YEAR-";
// The backup command's mark of a restore under way (and the file it is
// written through): while it is there the files are a mix of two times.
inline constexpr const char* kRestoreMark = "RESTORE.RUN";
inline constexpr const char* kRestoreMarkTemp = "RESTORE.RUN.TMP";
// The backup archives (PAY-*.tar.gz) of the backup command.
inline constexpr const char* kBackupFolder = "BACKUP";
// The audit journal of every change to pay (data/journal.h), and the file a
// new year's journal is written through.
inline constexpr const char* kAuditJournal = "AUDIT.JNL";
inline constexpr const char* kAuditJournalTemp = "AUDIT.JNL.TMP";

// A control name of the program: the new year's marker, its temporary file
// and the staging folder, the restore's mark and its temporary file. Refused as a name for anything else, in any
// folder.
bool is_control_name(std::string_view name);

// "YEAR-2026", "YEAR-2026-2": the name of a closed year's folder.
bool is_closed_year_name(std::string_view name);

// A name the program gives to a file of a payroll's directory: the twelve
// data files and their key files, the help file, the lock files, the port
// map, the audit journal and its temporary file, the salvage copies
// ("MSTEMP.DAT.OLD", "MSTEMP.DAT.OLD2", "MSTEMP.DAT.NEW"), and any *.DAT,
// *.IDX, *.LCK or *.JNL file.
bool is_payroll_file_name(std::string_view name);

// Whether `dir` holds a payroll (its company file is there).
bool holds_payroll(const std::string& dir);

// The year of a closed year's folder: `dir` is named YEAR-yyyy (or
// YEAR-yyyy-n) and the directory above it holds a payroll. 0 otherwise.
int closed_year_of(const std::string& dir);

// The first of the twelve data files and their key files in `dir` that is
// there but not a plain file of its own (a symbolic link, a folder, a device),
// as "MSTEMP.DAT"; "" when there is none. The program works only on its own
// files: a new year empties them, and a link would carry that elsewhere.
std::string linked_payroll_file(const std::string& dir);

}  // namespace pay
