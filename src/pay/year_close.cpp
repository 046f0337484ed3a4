#include "pay/year_close.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "data/claims.h"
#include "data/crc32c.h"
#include "data/dates.h"
#include "data/payroll_names.h"
#include "data/range_cursor.h"
#include "data/stations.h"
#include "pay/card_records.h"
#include "pay/w4.h"
#include "platform/dirs.h"
#include "session/audit.h"

namespace pay {

namespace {

// The first line of a marker of this program.
constexpr const char* kMarkTitle = "PAYROLL NEW YEAR";

Env* env_of(Session& s) { return s.env; }

std::string path_in(Session& s, const std::string& name) { return s.dir + "/" + name; }

// Size and checksum of a whole file, read the way the copy reads it.
IoStatus file_sum(const std::string& path, uint64_t* size, uint32_t* crc) {
  ReadOnlyFile in;
  IoStatus st = in.open(path);
  std::string buf(1 << 20, '\0');
  *size = 0;
  *crc = 0;
  while (st.ok()) {
    size_t got = 0;
    st = in.read(*size, buf.data(), buf.size(), &got);
    if (!st.ok() || got == 0) break;
    *crc = crc32c(buf.data(), got, *crc);
    *size += got;
  }
  return st;
}

IoStatus copy_file(Env* env, const std::string& from, const std::string& to, bool sync) {
  ReadOnlyFile in;
  IoStatus st = in.open(from);
  if (!st.ok()) return st;
  std::unique_ptr<EnvFile> out;
  st = env->open_or_create(to, &out);
  if (st.ok()) st = out->truncate(0);
  std::string buf(1 << 20, '\0');
  for (uint64_t off = 0; st.ok();) {
    size_t got = 0;
    st = in.read(off, buf.data(), buf.size(), &got);
    if (!st.ok() || got == 0) break;
    st = out->write(off, buf.data(), got);
    off += got;
  }
  if (st.ok() && sync) st = out->sync();
  out.reset();
  if (st.ok()) st = copy_access(from, to);
  // The copy read back: what the closed year keeps is what the year held.
  uint64_t from_size = 0, to_size = 0;
  uint32_t from_crc = 0, to_crc = 0;
  if (st.ok()) st = file_sum(from, &from_size, &from_crc);
  if (st.ok()) st = file_sum(to, &to_size, &to_crc);
  if (st.ok() && (from_size != to_size || from_crc != to_crc))
    st = IoStatus{EIO, "the copy of " + from + " differs from it"};
  return st;
}

// Whether writes are made durable (tests of killed processes turn it off).
bool durable(Session& s) { return s.PRM.options().sync; }

// Opens a file as start-up does: created when missing, keys rebuilt when
// they must be.
void open_for_year(DataFile& f) {
  f.open();
  if (f.error() == kFileNotFound) {
    f.create();
    if (f.error() == 0) f.open();
  }
  if (f.error() == kRebuildKeys) {
    f.close();
    f.build();
    f.close();
    if (f.error() == 0) f.open();
  }
}

// The file's error, its name without the extension in front ("MSTEMP: ...").
Status failed(const DataFile& f) {
  const std::string& n = f.def().file_name;
  return Status::Error(f.error(), n.substr(0, n.find('.')) + ": " + f.error_text());
}

// The record numbers of every employee card, in key order; an error when a
// card cannot be read, never a short list.
Status card_numbers(Session& s, std::vector<int32_t>* cards) {
  cards->clear();
  s.MST.clear();
  auto c = file_cursor(s.MST, s.MST.KEY);
  while (c.next()) cards->push_back(s.MST.pointer());
  if (!c.status().ok()) return failed(s.MST);
  return Status();
}

}  // namespace

Status closed_year_folder(Session& s, std::string* folder) {
  std::map<int, int64_t> checks;  // full year -> checks paid in it
  s.TRN.scan([&](int32_t, const uint8_t* rec) {
    TrnRec r;
    std::memcpy(&r, rec, sizeof r);
    if (auto d = parse_date(r.DT.view())) ++checks[std::get<0>(*d)];
  });
  if (s.TRN.error()) return Status::Error(s.TRN.error(), s.TRN.error_text());
  int year = 0;
  int64_t most = 0;
  for (auto [y, n] : checks)
    if (n >= most) {
      most = n;
      year = y;
    }
  if (year == 0) {
    auto d = parse_date(s.MEM.DT.view());
    if (!d) d = parse_date(today(s.now()));
    year = d ? std::get<0>(*d) : 0;
  }
  const std::string base = "YEAR-" + std::to_string(year);
  std::string name = base;
  for (int n = 2; dir_exists(path_in(s, name)) || env_of(s)->exists(path_in(s, name)); ++n)
    name = base + "-" + std::to_string(n);
  *folder = name;
  return Status();
}

Status cards_readable(Session& s) {
  std::vector<int32_t> cards;
  return card_numbers(s, &cards);
}

IoStatus copy_year(Session& s) {
  Env* env = env_of(s);
  const std::string staging = path_in(s, kNewYearStaging);
  const std::string linked = linked_payroll_file(s.dir);
  if (!linked.empty()) return IoStatus{EINVAL, linked + " is a link, not the file itself"};
  IoStatus st = remove_tree(staging);
  if (st.ok()) st = make_dir(staging);
  if (st.ok()) st = copy_access(s.dir, staging);
  std::vector<DirEntry> files;
  if (st.ok()) st = list_dir(s.dir, &files);
  for (const DirEntry& e : files) {
    if (!st.ok()) break;
    // Only the files as they stand: no folders (the closed years), and not
    // the lock files or the new-year mark.
    if (!e.is_file || e.name == Stations::kFileName || e.name == Claims::kFileName || is_control_name(e.name)) continue;
    st = copy_file(env, path_in(s, e.name), staging + "/" + e.name, durable(s));
  }
  if (st.ok() && durable(s)) st = sync_dir(staging);
  if (st.ok() && durable(s)) st = sync_dir(s.dir);
  if (!st.ok()) remove_tree(staging);
  return st;
}

std::string new_year_mark_text(const std::string& folder, const std::string& station, const std::string& time) {
  const std::string year = folder.substr(std::string_view(kClosedYearPrefix).size(), 4);
  std::string text = std::string(kMarkTitle) + "\nYEAR " + year + "\nFOLDER " + folder + "\nSTATION " + station +
                     "\nTIME " + time + "\n";
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", crc32c(text.data(), text.size()));
  return text + "CHECK " + sum + "\n";
}

IoStatus mark_new_year(Session& s, const std::string& folder) {
  Env* env = env_of(s);
  const std::string tmp = path_in(s, kNewYearMarkTemp);
  std::unique_ptr<EnvFile> f;
  IoStatus st = env->open_or_create(tmp, &f);
  char host[256] = "";
  if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "?");
  char when[32];
  const std::time_t now = s.now();
  std::tm tm{};
  ::localtime_r(&now, &tm);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  const std::string text = new_year_mark_text(folder, std::string(host) + " pid " + std::to_string(::getpid()), when);
  if (st.ok()) st = f->truncate(0);
  if (st.ok()) st = f->write(0, text.data(), text.size());
  if (st.ok() && durable(s)) st = f->sync();
  f.reset();
  if (st.ok()) st = rename_path(tmp, path_in(s, kNewYearMark));
  if (st.ok() && durable(s)) st = sync_dir(s.dir);
  if (!st.ok()) {
    env->remove(tmp);
    env->remove(path_in(s, kNewYearMark));
  }
  return st;
}

NewYearMark read_new_year_mark(Session& s) {
  NewYearMark m;
  const std::string path = path_in(s, kNewYearMark);
  FileInfo st;
  if (!s.env->lstat(path, &st).ok()) return m;  // no marker
  m.state = NewYearMark::State::kForeign;
  m.why = std::string(kNewYearMark) + " is not this program's: nothing done";
  if (!st.is_file || st.size > 4096) return m;
  ReadOnlyFile in;
  std::string text(size_t(st.size), '\0');
  size_t got = 0;
  if (IoStatus io = in.open(path); !io.ok() || !(io = in.read(0, text.data(), text.size(), &got)).ok()) {
    m.why = std::string(kNewYearMark) + ": " + (io.err ? std::strerror(io.err) : io.msg);
    return m;
  }
  text.resize(got);
  // YEAR, FOLDER, STATION, TIME, then the checksum of everything before it.
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) return m;
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  if (lines.size() != 6 || lines[0] != kMarkTitle || !lines[2].starts_with("FOLDER ") ||
      !lines[3].starts_with("STATION ") || !lines[4].starts_with("TIME "))
    return m;
  const std::string folder = lines[2].substr(7);
  if (!is_closed_year_name(folder) || text != new_year_mark_text(folder, lines[3].substr(8), lines[4].substr(5)))
    return m;
  m.state = NewYearMark::State::kOurs;
  m.folder = folder;
  m.why.clear();
  return m;
}

IoStatus place_closed_year(Session& s, const std::string& folder) {
  const std::string staging = path_in(s, kNewYearStaging);
  const std::string closed = path_in(s, folder);
  if (!dir_exists(staging)) {
    if (holds_payroll(closed)) return {};
    return IoStatus{ENOENT, "the closed year's copy " + folder + " is missing"};
  }
  IoStatus st = rename_path(staging, closed);
  if (st.ok() && durable(s)) st = sync_dir(s.dir);
  return st;
}

Status start_new_year(Session& s, const std::string& folder) {
  // Never empty what the closed year does not hold.
  for (DataFile* f : {static_cast<DataFile*>(&s.TRN), static_cast<DataFile*>(&s.TAD)}) {
    FileInfo st;
    const std::string copy = path_in(s, folder) + "/" + f->def().file_name;
    if (!s.env->lstat(copy, &st).ok() || !st.is_file)
      return Status::Error(kSystemError, folder + " lacks " + f->def().file_name + ": nothing emptied");
  }
  // The cards, and the records that go with a card deleted.
  const std::vector<DataFile*> card_files = {&s.MST, &s.MW4, &s.LGN, &s.DDA};
  auto close_cards = [&card_files] {
    for (DataFile* f : card_files) f->close();
  };
  for (DataFile* f : card_files) {
    open_for_year(*f);
    if (f->error()) {
      Status st = failed(*f);
      close_cards();
      return st;
    }
  }
  // Every card is read before anything is emptied: a card that cannot be
  // read (held at another station, damaged) leaves the year as it is.
  std::vector<int32_t> cards;
  if (Status st = card_numbers(s, &cards); !st.ok()) {
    close_cards();
    return st;
  }
  for (DataFile* f : {static_cast<DataFile*>(&s.TRN), static_cast<DataFile*>(&s.TAD)}) {
    f->close();
    f->create();
    if (f->error()) {
      close_cards();
      return failed(*f);
    }
  }
  Status st;
  for (int32_t recno : cards) {
    s.MST.get(recno);
    if (s.MST.error()) {
      st = failed(s.MST);
      break;
    }
    if (s.MST.RESIGNED == "N") {
      // The card's Forms W-4, legal name and accounts go first: after a
      // stop in between the card is still there, and the new year's
      // completion deletes them all.
      st = delete_card_records(s, s.MST.CD.str());
      if (!st.ok()) break;
      s.MST.del();
    } else if (s.MST.GROSS_TODT.scaled() != 0) {
      s.MST.GROSS_TODT = 0.0;
      s.MST.put();
    }
    if (s.MST.error()) {
      st = failed(s.MST);
      break;
    }
  }
  close_cards();
  if (st.ok() && s.MST.error()) st = failed(s.MST);
  if (st.ok()) st = audit_new_year(s, folder);
  return st;
}

IoStatus unmark_new_year(Session& s) {
  IoStatus st = env_of(s)->remove(path_in(s, kNewYearMark));
  if (st.ok() && durable(s)) st = sync_dir(s.dir);
  return st;
}

bool new_year_pending(Session& s) { return read_new_year_mark(s).state == NewYearMark::State::kOurs; }

void sign_on_station(Session& s) {
  if (!s.stations) s.stations = std::make_unique<Stations>(s.env, s.dir);
  IoStatus st = s.stations->open();
  if (!st.ok()) {
    program_stop(s, std::string(Stations::kFileName) + ": " + st.msg);
    return;
  }
  std::unique_ptr<Window> waiting;
  for (int round = 0;; ++round) {
    if (s.stations->try_exclusive()) {
      // Alone: a new year decided and not completed is completed now, and a
      // copy cut off before the year was decided is removed. A marker that
      // is not this program's is reported and left alone.
      const NewYearMark mark = read_new_year_mark(s);
      if (mark.state == NewYearMark::State::kOurs) {
        s.con.put(25, 1, centred("COMPLETING THE NEW YEAR", kScreenCols), kReverse);
        s.con.refresh();
        for (IoStatus p = place_closed_year(s, mark.folder); !p.ok(); p = place_closed_year(s, mark.folder))
          program_stop(s, p.msg);
        for (Status y = start_new_year(s, mark.folder); !y.ok(); y = start_new_year(s, mark.folder))
          program_stop(s, y.text());
        for (IoStatus u = unmark_new_year(s); !u.ok(); u = unmark_new_year(s)) program_stop(s, u.msg);
        s.con.fill(25, 1, 1, kScreenCols, ' ', kNormal);
      } else {
        if (mark.state == NewYearMark::State::kForeign) program_stop(s, mark.why);
        if (dir_exists(path_in(s, kNewYearStaging))) remove_tree(path_in(s, kNewYearStaging));
      }
      s.stations->to_shared();
      return;
    }
    if (s.stations->try_shared()) {
      if (!new_year_pending(s)) return;
      s.stations->release();  // the station that completes it needs it alone
      st = s.stations->open();
      if (!st.ok()) {
        program_stop(s, std::string(Stations::kFileName) + ": " + st.msg);
        return;
      }
    }
    if (!waiting && round > 0) {  // not for a station that is only signing on
      waiting = std::make_unique<Window>(s.con, 11, 20, 4, 41, Frame::Single, colours::kWindow, true);
      waiting->put_centred(2, "Wait... Another Station Works Alone", colours::kWindow);
      waiting->put_centred(3, "(A New Year, A Restore) Esc = Quit", colours::kWindow);
      s.con.hide_cursor();
      s.con.refresh();
    }
    while (s.con.key_waiting())
      if (s.con.get_key() == kEsc) throw ProgramEnd{};
    env_of(s)->sleep_ms(200);
  }
}

}  // namespace pay
