// The audit trail of a session: what the procedures call where they change
// pay, so that the journal of the data directory (data/journal.h) says who
// stored, changed or deleted which record, and when.
//
// A change is announced before it is made and settled after:
//   AuditTicket t;
//   if (Status st = audit_begin(s, "CARD CHANGED", s.MST, recno, key, before, after, &t); !st.ok())
//     return st;                      // no entry: the change is not made
//   ... the change ...
//   audit_end(s, t, done ? AuditOutcome::kDone : AuditOutcome::kNotDone);
// The first entry is durable before the change begins; the settling entry
// is durable with the next entry any station writes. A stop in between
// leaves the first entry unconfirmed, and start-up settles it against the
// files (settle_journal).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/journal.h"
#include "frame/shapes/form.h"
#include "platform/status.h"
#include "session/session.h"

namespace pay {

struct AuditTicket {
  int64_t seq = 0;  // the announcing entry; 0: nothing to settle
  std::string kind, file, key;
  char op = 'E';
  int32_t recno = 0;
  // Holds the entry's in-flight lock (data/journal.h) until it is settled.
  std::shared_ptr<EnvFile> in_flight;
};

enum class AuditOutcome {
  kDone,     // the change was made
  kNotDone,  // the change was not made
  kUnknown,  // cannot be told now: start-up settles it against the files
};

// The session's journal.
Journal audit_journal(Session& s);

// "ann@office2": the user and the machine of this station.
std::string audit_station();

// Announces the change of a record of `file` (number `recno`, 0 for a record
// being added) from `before` to `after` (either null: a record added or
// deleted), under `kind` and `key`. A change that touches no field writes
// nothing (the ticket settles nothing). An error means no entry: the change
// must not be made.
Status audit_begin(Session& s, std::string_view kind, const DataFile& file, int32_t recno, std::string_view key,
                   const uint8_t* before, const uint8_t* after, AuditTicket* t);
// Announces a change that is not one record's (a table imported, a new
// year): `changes` say what it does; `file` may be blank.
Status audit_begin_event(Session& s, std::string_view kind, std::string_view file, std::string_view key,
                         std::vector<JournalChange> changes, AuditTicket* t);
// Settles the ticket. An entry that cannot be written leaves the change
// unconfirmed, for start-up to settle against the files: the change is made
// or not whatever the journal says.
// The ticket is spent (its in-flight lock let go).
void audit_end(Session& s, AuditTicket& t, AuditOutcome outcome);

// Audits every write of the form: "<noun> ADDED", "<noun> CHANGED",
// "<noun> DELETED". With `fields` (names without the file prefix), only
// those fields are written in the entries, and a change that touches none
// of them writes none. A write the journal cannot announce is refused.
void audit_form(Session& s, Form& f, std::string noun, std::vector<std::string> fields = {});

// The company record's fields that pay is computed from.
inline const std::vector<std::string> kCompanyRateFields = {
    "FUTARATE", "FUTALIMIT", "SUTARATE", "SUTALIMIT", "FICARATE", "FICALIMIT", "MEDICRATE", "MEDILIMIT", "SALPERIOD"};

// The record's key as a person names it: the values of the file's first key
// ("JD 12/22/26"), or "#recno" for a file without keys.
std::string audit_key(const FileDesc& file, const uint8_t* rec, int32_t recno);

// The new year, once its closed year's copy `folder` (a folder of the data
// directory) holds the year's journal whole: the journal starts a new chain
// whose first entry names the folder and the last checksum of the copy's
// journal. Done once: a journal that starts so already is left as it is.
Status audit_new_year(Session& s, const std::string& folder);

// Start-up: every unconfirmed entry without a settling one is compared with
// the files (is its after-state there?) and gets a confirming or cancelling
// entry. An entry whose record cannot be read now stays unconfirmed. The
// number settled goes to *settled; returns the first error.
Status settle_journal(Session& s, int* settled = nullptr);

}  // namespace pay
