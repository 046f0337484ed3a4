// The audit journal: every change to pay, who made it and when, appended to
// one text file of the data directory that is never rewritten in place.
//
// AUDIT.JNL, one entry a line, twelve fields separated by '|':
//   seq|time|station|state|kind|op|file|key|recno|ref|changes|sum
//   seq      1, 2, 3 ... in the order the entries were appended
//   time     UTC, ISO 8601: 2026-12-26T09:03:47Z
//   station  the user and the machine that wrote it: "ann@office2"
//   state    unconfirmed  a change about to be made (written, and made
//                         durable, before the change is made);
//            confirmed    the change of entry `ref` was made;
//            cancelled    the change of entry `ref` was not made;
//            chain        the first entry of a new year's journal: `key`
//                         names the closed year's folder and its one change,
//                         PREVIOUS, the last checksum of that year's journal.
//   kind     what was done: "CHECK STORED", "CARD CHANGED" ...
//   op       A a record added, C changed, D deleted, E an event of a whole
//            file or none (a table imported, a new year)
//   file     the record file's prefix ("TRN"), blank for none
//   key      the record as a person names it: "JD 12/22/26"
//   recno    the record's number in the file; 0 for a record being added
//   ref      confirmed and cancelled: the seq of the entry they settle; 0 otherwise
//   changes  the fields the change touches, by the catalog's names:
//            NAME=before>after, separated by ';' (only the fields whose values
//            differ; an added record has blank befores, a deleted one blank
//            afters)
//   sum      SHA-256, in hex, of the previous entry's sum (none for the first
//            line) followed by this line up to and without "|sum"
// Every byte outside printable ASCII and each of \ | ; = > in a value is
// written as \xHH, so a line holds no line break and splits without doubt.
// The chained sums make an entry edited, removed or moved show at that place.
//
// Appending: under an exclusive lock of byte kLockByte (beyond any data, for
// file servers with mandatory locks), the end of the file is read afresh for
// the last seq and sum, the entry is written with one write and synced. A
// tail without its line break is a write a stop cut off: it is no entry (the
// change it announced was not begun) and the next append writes over it.
// A station whose change is in flight (announced, not yet settled) holds
// byte kLockByte + seq of its announcing entry exclusively until it has
// settled it: start-up settles only the entries of stations that stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/files.h"
#include "platform/env.h"
#include "platform/status.h"

namespace pay {

struct JournalChange {
  std::string field;  // "GROSS" (the catalog's name without its file prefix)
  std::string before;
  std::string after;
  bool operator==(const JournalChange&) const = default;
};

struct JournalEntry {
  int64_t seq = 0;
  std::string time;
  std::string station;
  std::string state;
  std::string kind;
  char op = 'E';
  std::string file;
  std::string key;
  int32_t recno = 0;
  int64_t ref = 0;
  std::vector<JournalChange> changes;
  std::string sum;
};

inline constexpr const char* kUnconfirmed = "unconfirmed";
inline constexpr const char* kConfirmed = "confirmed";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kChainStart = "chain";

// The fields whose values differ between two images of a record of `file`,
// in the catalog's order; a null image is a record that is not there (its
// fields blank: only the other side's non-blank, non-zero fields are listed).
// Text values lose their trailing blanks.
std::vector<JournalChange> record_changes(const FileDesc& file, const uint8_t* before, const uint8_t* after);

// The line of an entry without its sum and line break, and the sum of an
// entry whose line is `text` after the entry whose sum is `previous`.
std::string journal_text(const JournalEntry& e);
std::string journal_sum(const std::string& previous, const std::string& text);
// One line (without its line break) back into an entry; false when it is not
// one.
bool parse_journal_line(const std::string& line, JournalEntry* e);

// The sum (SHA-256, hex) that stands for a whole text in an entry: the tax
// tables as exported, before and after an import.
std::string tax_tables_sum(const std::string& text);

// "ann@office2": the user and the machine of this process.
std::string journal_station();
// UTC, ISO 8601: "2026-12-26T09:03:47Z".
std::string journal_time(int64_t unix_seconds);

// Where the chain of a journal breaks.
struct JournalBreak {
  int64_t line = 0;  // 1 for the first line
  std::string why;
};

class Journal {
 public:
  static constexpr uint64_t kLockByte = uint64_t(1) << 40;

  // The journal `name` of the directory `dir`.
  Journal(Env* env, std::string dir, std::string name);

  // Appends `e`, filling in its seq and sum; with `sync`, durable when this
  // returns. The file is created (read and write for owner and group) when
  // missing. With `in_flight`, the entry's byte is locked before the append
  // lock is let go, and stays locked while *in_flight is open.
  Status append(JournalEntry* e, bool sync, std::unique_ptr<EnvFile>* in_flight = nullptr);
  // Under the append lock: every entry, and which announcing entries belong
  // to a station whose change is still in flight (their seqs, in *live).
  Status read_with_live(std::vector<JournalEntry>* out, std::vector<int64_t>* live);
  // Every entry, in file order; a line that is not an entry is an error
  // naming its line. A missing file is an empty journal.
  Status read_all(std::vector<JournalEntry>* out);
  // Checks the chain: every line an entry, seqs 1, 2, 3 ..., every sum the
  // one its line and the previous sum give. Breaks go to *breaks (all of
  // them, in order); the status is an error only when the file cannot be read.
  Status verify(std::vector<JournalBreak>* breaks, int64_t* entries = nullptr);
  // Replaces the journal with one holding `first` alone (a new chain), through
  // a temporary file renamed over it.
  Status start_chain(JournalEntry* first, bool sync);

  const std::string& path() const { return path_; }

 private:
  Status open(std::unique_ptr<EnvFile>* f, bool create);
  Env* env_;
  std::string dir_;
  std::string path_;
};

}  // namespace pay
