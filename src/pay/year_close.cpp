#include "pay/year_close.h"

#include <cerrno>
#include <cstring>
#include <map>

#include "data/dates.h"
#include "data/claims.h"
#include "data/stations.h"
#include "platform/dirs.h"

namespace pay {

namespace {

Env* env_of(Session& s) { return s.env ? s.env : posix_env(); }

std::string path_in(Session& s, const std::string& name) { return s.dir + "/" + name; }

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

int failed(DataFile& f, std::string* why) {
  const std::string& n = f.def().file_name;
  *why = n.substr(0, n.find('.')) + ": " + f.error_text();
  return f.error();
}

}  // namespace

std::string closed_year_folder(Session& s) {
  std::map<int, int64_t> checks;  // full year -> checks paid in it
  s.TRN.scan([&](int32_t, const uint8_t* rec) {
    TrnRec r;
    std::memcpy(&r, rec, sizeof r);
    if (auto d = parse_date(r.DT.view())) ++checks[std::get<0>(*d)];
  });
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
  return name;
}

IoStatus copy_year(Session& s, const std::string& folder) {
  Env* env = env_of(s);
  const std::string staging = path_in(s, kNewYearStaging);
  IoStatus st = remove_tree(staging);
  if (st.ok()) st = make_dir(staging);
  std::vector<DirEntry> files;
  if (st.ok()) st = list_dir(s.dir, &files);
  for (const DirEntry& e : files) {
    if (!st.ok()) break;
    // Only the files as they stand: no folders (the closed years), and not
    // the lock files or the new-year mark.
    if (!e.is_file || e.name == Stations::kFileName || e.name == Claims::kFileName || e.name == kNewYearMark)
      continue;
    st = copy_file(env, path_in(s, e.name), staging + "/" + e.name, durable(s));
  }
  if (st.ok() && durable(s)) st = sync_dir(staging);
  if (st.ok()) st = rename_path(staging, path_in(s, folder));
  if (st.ok() && durable(s)) st = sync_dir(s.dir);
  if (!st.ok()) remove_tree(staging);
  return st;
}

IoStatus mark_new_year(Session& s, const std::string& folder) {
  Env* env = env_of(s);
  const std::string tmp = path_in(s, std::string(kNewYearMarkTemp));
  std::unique_ptr<EnvFile> f;
  IoStatus st = env->open_or_create(tmp, &f);
  const std::string text = folder + "\n";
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

int start_new_year(Session& s, std::string* why) {
  for (DataFile* f : {static_cast<DataFile*>(&s.TRN), static_cast<DataFile*>(&s.TAD)}) {
    f->close();
    f->create();
    if (f->error()) return failed(*f, why);
  }
  open_for_year(s.MST);
  if (s.MST.error()) {
    int rc = failed(s.MST, why);
    s.MST.close();
    return rc;
  }
  s.MST.set_start(s.MST.KEY);
  for (s.MST.next(); s.MST.error() == 0; s.MST.next()) {
    if (s.MST.RESIGNED == "N") {
      s.MST.del();
    } else if (s.MST.GROSS_TODT.scaled() != 0) {
      s.MST.GROSS_TODT = 0.0;
      s.MST.put();
    }
    if (s.MST.error()) break;
  }
  int rc = 0;
  if (s.MST.error() != kEndOfFile) rc = failed(s.MST, why);
  s.MST.close();
  if (rc == 0 && s.MST.error()) rc = failed(s.MST, why);
  return rc;
}

IoStatus unmark_new_year(Session& s) {
  IoStatus st = env_of(s)->remove(path_in(s, kNewYearMark));
  if (st.ok() && durable(s)) st = sync_dir(s.dir);
  return st;
}

bool new_year_pending(Session& s) { return env_of(s)->exists(path_in(s, kNewYearMark)); }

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
      // copy cut off before it was complete is removed.
      if (new_year_pending(s)) {
        s.con.put(25, 1, centred("COMPLETING THE NEW YEAR", kScreenCols), kReverse);
        s.con.refresh();
        std::string why;
        while (start_new_year(s, &why)) program_stop(s, why);
        for (IoStatus u = unmark_new_year(s); !u.ok(); u = unmark_new_year(s)) program_stop(s, u.msg);
        s.con.fill(25, 1, 1, kScreenCols, ' ', kNormal);
      }
      remove_tree(path_in(s, kNewYearStaging));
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
      waiting->put_centred(2, "Wait... Another Station Is", colours::kWindow);
      waiting->put_centred(3, "Starting A New Year (Esc = Quit)", colours::kWindow);
      s.con.hide_cursor();
      s.con.refresh();
    }
    while (s.con.key_waiting())
      if (s.con.get_key() == kEsc) throw ProgramEnd{};
    env_of(s)->sleep_ms(200);
  }
}

}  // namespace pay
