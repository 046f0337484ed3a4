#include "session/audit.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "data/payroll_names.h"

namespace pay {

namespace {

std::string utc_time(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The journal's entries reach the disk as the record files' writes do: at
// once where the files sync each write, with them where they do not.
bool durable(Session& s) { return s.PRM.options().sync; }

JournalEntry entry_of(Session& s, std::string_view kind, char op, std::string_view file, std::string_view key,
                      int32_t recno) {
  JournalEntry e;
  e.time = utc_time(s.now());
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

// Whether the record image holds every after value of the entry.
bool holds_after(const FileDesc& d, const JournalEntry& e, const uint8_t* rec) {
  for (const JournalChange& c : e.changes) {
    const FieldDesc* f = field_of(d, c.field);
    if (!f) return false;
    std::string v = field_value(*f, rec);
    if (f->type == FieldDesc::Text) v = std::string(rtrim(v));
    if (v != c.after) return false;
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

std::string audit_station() {
  std::string user;
  if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) user = pw->pw_name;
  if (user.empty())
    if (const char* u = std::getenv("USER")) user = u;
  if (user.empty()) user = std::to_string(::geteuid());
  char host[256] = "";
  if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "?");
  return user + "@" + host;
}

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

Status audited(Session& s, std::string_view kind, DataFile& file, int32_t recno, std::string_view key,
               const uint8_t* before, const uint8_t* after, const std::function<void()>& change) {
  AuditTicket t;
  if (Status st = audit_begin(s, kind, file, recno, key, before, after, &t); !st.ok()) return st;
  change();
  const int rc = file.error();
  audit_end(s, t, rc == 0 ? AuditOutcome::kDone : rc == kKeysBehind ? AuditOutcome::kUnknown : AuditOutcome::kNotDone);
  return Status();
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
