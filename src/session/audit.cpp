#include "session/audit.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>

#include "data/payroll_names.h"
#include "data/tax_tables_text.h"

namespace pay {

namespace {

// The journal's entries reach the disk as the record files' writes do: at
// once where the files sync each write, with them where they do not.
bool durable(Session& s) { return s.PRM.options().sync; }

JournalEntry entry_of(Session& s, std::string_view kind, char op, std::string_view file, std::string_view key,
                      int32_t recno) {
  JournalEntry e;
  e.time = journal_time(int64_t(s.now()));
  e.station = audit_station();
  e.state = kUnconfirmed;
  e.kind = kind;
  e.op = op;
  e.file = file;
  e.key = key;
  e.recno = recno;
  return e;
}

Status announce(Session& s, JournalEntry e, AuditTicket* t) {
  *t = AuditTicket{};
  std::unique_ptr<EnvFile> in_flight;
  if (Status st = audit_journal(s).append(&e, durable(s), &in_flight); !st.ok())
    return Status::Error(st.code(), "Audit journal: " + st.text());
  t->seq = e.seq;
  t->kind = e.kind;
  t->op = e.op;
  t->file = e.file;
  t->key = e.key;
  t->recno = e.recno;
  t->in_flight = std::shared_ptr<EnvFile>(std::move(in_flight));
  return Status();
}

DataFile* file_of(Session& s, const std::string& prefix) {
  for (DataFile* f : s.all())
    if (f->def().prefix == prefix) return f;
  return nullptr;
}

const FieldDesc* field_of(const FileDesc& d, const std::string& name) {
  const std::string full = d.def.prefix + ":" + name;
  for (const FieldDesc& f : d.fields)
    if (full == f.name) return &f;
  return nullptr;
}

std::string value_of(const FieldDesc& f, const uint8_t* rec) {
  std::string v = field_value(f, rec);
  if (f.type == FieldDesc::Text) v = std::string(rtrim(v));
  return v;
}

// Whether the record image holds every after value of the entry.
bool holds_after(const FileDesc& d, const JournalEntry& e, const uint8_t* rec) {
  for (const JournalChange& c : e.changes) {
    const FieldDesc* f = field_of(d, c.field);
    if (!f) return false;
    if (value_of(*f, rec) != c.after) return false;
  }
  return true;
}

// Whether the files hold the after-state of an announced change: 1 yes,
// 0 no, -1 cannot be told now (*why says why).
int after_state_there(Session& s, const JournalEntry& e, std::string* why) {
  const FileDesc* d = find_file(e.file);
  DataFile* f = d ? file_of(s, d->def.prefix) : nullptr;
  if (!d || !f) {
    *why = "entry " + std::to_string(e.seq) + " names no file of the payroll";
    return 0;
  }
  switch (e.op) {
    case 'E': {
      // The tax tables imported: they are no longer what they were.
      for (const JournalChange& c : e.changes)
        if (c.field == "TABLES") {
          std::string now;
          if (Status st = export_tax_tables({s.TXP, s.TAX, s.TXM, s.TPC}, &now); !st.ok()) {
            *why = st.text();
            return -1;
          }
          return tax_tables_sum(now) != c.before ? 1 : 0;
        }
      // A whole file replaced: its count of records says whether it was.
      for (const JournalChange& c : e.changes)
        if (c.field == "RECORDS") {
          const int64_t n = f->records();
          if (f->error()) {
            *why = d->def.prefix + ": " + f->error_text();
            return -1;
          }
          return std::to_string(n) == c.after ? 1 : 0;
        }
      return 0;
    }
    case 'A': {
      bool found = false;
      f->scan([&](int32_t, const uint8_t* rec) { found = found || holds_after(*d, e, rec); });
      if (f->error()) {
        *why = d->def.prefix + ": " + f->error_text();
        return -1;
      }
      return found ? 1 : 0;
    }
    default: {
      f->get(e.recno);
      if (f->error() == kRecordNotFound) return e.op == 'D' ? 1 : 0;
      if (f->error()) {
        *why = d->def.prefix + ": " + f->error_text();
        return -1;
      }
      return e.op == 'D' ? 0 : holds_after(*d, e, f->buffer()) ? 1 : 0;
    }
  }
}

// `sync` false: durable with the next entry any station syncs (a stop before
// that leaves the announcement unconfirmed, which start-up settles).
Status settle(Session& s, const JournalEntry& announced, bool done, bool sync) {
  JournalEntry e = entry_of(s, announced.kind, announced.op, announced.file, announced.key, announced.recno);
  e.state = done ? kConfirmed : kCancelled;
  e.ref = announced.seq;
  return audit_journal(s).append(&e, sync && durable(s));
}

}  // namespace

Journal audit_journal(Session& s) { return Journal(s.env, s.dir, kAuditJournal); }

std::string audit_station() { return journal_station(); }

Status audit_begin(Session& s, std::string_view kind, const DataFile& file, int32_t recno, std::string_view key,
                   const uint8_t* before, const uint8_t* after, AuditTicket* t) {
  *t = AuditTicket{};
  const FileDesc* d = find_file(file.def().prefix);
  if (!d) return Status::Error(kSystemError, "Audit journal: no such file " + file.def().prefix);
  JournalEntry e = entry_of(s, kind, !before ? 'A' : !after ? 'D' : 'C', d->def.prefix, key, recno);
  e.changes = record_changes(*d, before, after);
  if (e.changes.empty()) return Status();  // nothing changes
  return announce(s, std::move(e), t);
}

Status audit_begin_event(Session& s, std::string_view kind, std::string_view file, std::string_view key,
                         std::vector<JournalChange> changes, AuditTicket* t) {
  JournalEntry e = entry_of(s, kind, 'E', file, key, 0);
  e.changes = std::move(changes);
  return announce(s, std::move(e), t);
}

void audit_end(Session& s, AuditTicket& t, AuditOutcome outcome) {
  if (t.seq == 0 || outcome == AuditOutcome::kUnknown) {
    t = AuditTicket{};
    return;
  }
  JournalEntry announced;
  announced.seq = t.seq;
  announced.kind = t.kind;
  announced.op = t.op;
  announced.file = t.file;
  announced.key = t.key;
  announced.recno = t.recno;
  // Not written (a full disk): the entry stays unconfirmed, and start-up
  // settles it against the files, which hold the truth of it.
  (void)settle(s, announced, outcome == AuditOutcome::kDone, false);
  t = AuditTicket{};
}

std::string audit_key(const FileDesc& file, const uint8_t* rec, int32_t recno) {
  if (file.def.keys.empty() || !rec) return "#" + std::to_string(recno);
  std::string key;
  for (const KeyPart& part : file.def.keys[0].parts)
    for (const FieldDesc& f : file.fields)
      if (f.type != FieldDesc::Group && f.offset == part.offset && f.width == part.width) {
        if (!key.empty()) key += ' ';
        key += value_of(f, rec);
        break;
      }
  return key;
}

void audit_form(Session& s, Form& f, std::string noun, std::vector<std::string> fields) {
  struct Watch {
    AuditTicket ticket;
  };
  auto w = std::make_shared<Watch>();
  const FileDesc* desc = find_file(f.file().def().prefix);
  f.watch_writes({.announce = [&s, w, desc, noun, fields](int16_t req, int32_t recno, const uint8_t* before,
                                                          const uint8_t* after) -> std::string {
                    w->ticket = AuditTicket{};
                    if (!desc) return std::string();
                    JournalEntry e = entry_of(s,
                                              noun + (req == kAdd      ? " ADDED"
                                                      : req == kDelete ? " DELETED"
                                                                       : " CHANGED"),
                                              !before  ? 'A'
                                              : !after ? 'D'
                                                       : 'C',
                                              desc->def.prefix, audit_key(*desc, after ? after : before, recno), recno);
                    e.changes = record_changes(*desc, before, after);
                    if (!fields.empty())
                      std::erase_if(e.changes, [&](const JournalChange& c) {
                        return std::find(fields.begin(), fields.end(), c.field) == fields.end();
                      });
                    if (e.changes.empty()) return std::string();
                    const Status st = announce(s, std::move(e), &w->ticket);
                    return st.ok() ? std::string() : st.text();
                  },
                  .settled =
                      [&s, w](int error) {
                        audit_end(s, w->ticket,
                                  error == 0             ? AuditOutcome::kDone
                                  : error == kKeysBehind ? AuditOutcome::kUnknown
                                                         : AuditOutcome::kNotDone);
                      }});
}

Status audit_new_year(Session& s, const std::string& folder) {
  Journal live = audit_journal(s);
  std::vector<JournalEntry> now;
  if (Status st = live.read_all(&now); !st.ok()) return st;
  if (!now.empty() && now[0].state == kChainStart && now[0].key == folder) return Status();
  std::vector<JournalEntry> closed;
  if (Status st = Journal(s.env, s.dir + "/" + folder, kAuditJournal).read_all(&closed); !st.ok()) return st;
  JournalEntry first = entry_of(s, "NEW YEAR", 'E', "", folder, 0);
  first.state = kChainStart;
  first.changes = {{"PREVIOUS", "", closed.empty() ? std::string("none") : closed.back().sum}};
  return live.start_chain(&first, durable(s));
}

Status settle_journal(Session& s, int* settled) {
  if (settled) *settled = 0;
  std::vector<JournalEntry> all;
  std::vector<int64_t> live;
  if (Status st = audit_journal(s).read_with_live(&all, &live); !st.ok()) return st;
  std::set<int64_t> done(live.begin(), live.end());
  for (const JournalEntry& e : all)
    if (e.state == kConfirmed || e.state == kCancelled) done.insert(e.ref);
  Status first;
  for (const JournalEntry& e : all) {
    if (e.state != kUnconfirmed || done.count(e.seq)) continue;
    std::string why;
    const int there = after_state_there(s, e, &why);
    if (there < 0) {
      if (first.ok()) first = Status::Error(kSystemError, "Audit journal: entry " + std::to_string(e.seq) + ": " + why);
      continue;
    }
    if (Status st = settle(s, e, there == 1, true); !st.ok())
      return Status::Error(st.code(), "Audit journal: " + st.text());
    if (settled) ++*settled;
  }
  return first;
}

}  // namespace pay
