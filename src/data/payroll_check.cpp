#include "data/payroll_check.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>

#include "data/claims.h"
#include "data/files.h"

namespace pay {

namespace {

std::string money(int64_t cents) {
  char buf[32];
  const int64_t a = cents < 0 ? -cents : cents;
  std::snprintf(buf, sizeof buf, "%s%" PRId64 ".%02" PRId64, cents < 0 ? "-" : "", a / 100, a % 100);
  return buf;
}

std::string shown(std::string_view text) { return std::string(rtrim(text)); }

template <typename R>
bool read_all(RecordFile<R>& f, const std::string& dir, Env* env, std::vector<std::pair<int32_t, R>>* out,
              std::string* error, int* code) {
  FileOptions o;
  o.dir = dir;
  o.env = env;
  o.hold_wait = 0;
  f.set_options(o);
  f.open();
  if (f.error() == 0)
    f.scan([&](int32_t rn, const uint8_t* rec) {
      R r;
      std::memcpy(&r, rec, sizeof r);
      out->push_back({rn, r});
    });
  if (f.error()) {
    *error = f.def().file_name + ": " + f.error_text();
    *code = f.error();
    f.close();
    return false;
  }
  f.close();
  return true;
}

struct Pair {
  std::string cd, dt;  // as stored, for the report
  int32_t check = 0;   // record number of the stored check
  TrnRec trn{};
  std::vector<int32_t> lines;
  int64_t earned = 0, deducted = 0;
};

}  // namespace

PayrollFindings check_payroll(const std::string& dir, Env* env) {
  PayrollFindings out;
  TrnFile trn_file;
  TadFile tad_file;
  MstFile mst_file;
  std::vector<std::pair<int32_t, TrnRec>> checks;
  std::vector<std::pair<int32_t, TadRec>> lines;
  std::vector<std::pair<int32_t, MstRec>> cards;
  if (!read_all(trn_file, dir, env, &checks, &out.error, &out.error_code) ||
      !read_all(tad_file, dir, env, &lines, &out.error, &out.error_code) ||
      !read_all(mst_file, dir, env, &cards, &out.error, &out.error_code))
    return out;
  out.checks = int(checks.size());
  out.lines = int(lines.size());
  out.cards = int(cards.size());

  std::map<std::string, Pair> pairs;  // by upper(code + date)
  for (auto& [rn, t] : checks) {
    Pair& p = pairs[upper(t.CD.str() + t.DT.str())];
    p.cd = t.CD.str();
    p.dt = t.DT.str();
    p.check = rn;
    p.trn = t;
  }
  for (auto& [rn, l] : lines) {
    Pair& p = pairs[upper(l.CD.str() + l.DT.str())];
    if (p.cd.empty()) {
      p.cd = l.CD.str();
      p.dt = l.DT.str();
    }
    p.lines.push_back(rn);
    (l.DEDUCTADD == "E" ? p.earned : p.deducted) += l.ADJAMT.scaled();
  }

  Claims claims(env, dir);
  for (auto& [key, p] : pairs) {
    const std::string who = shown(p.cd) + " " + p.dt;
    if (claims.held_elsewhere(p.cd, p.dt)) continue;  // being worked on right now
    if (!p.check) {
      std::string recs;
      for (int32_t rn : p.lines) recs += (recs.empty() ? "" : ", ") + std::to_string(rn);
      out.problems.push_back("TRNADJ.DAT: " + std::to_string(p.lines.size()) + " pay line(s) of " + who +
                             " belong to no stored check (records " + recs + ")");
      out.loose.push_back({p.cd, p.dt, p.lines, p.earned, p.deducted});
      continue;
    }
    if (p.earned != p.trn.TOTADD.scaled())
      out.problems.push_back("EMPTRN.DAT: check of " + who + " (record " + std::to_string(p.check) +
                             "): other earnings " + money(p.trn.TOTADD.scaled()) + ", its earning lines add up to " +
                             money(p.earned));
    if (p.deducted != p.trn.TOTDED.scaled())
      out.problems.push_back("EMPTRN.DAT: check of " + who + " (record " + std::to_string(p.check) +
                             "): total deductions " + money(p.trn.TOTDED.scaled()) +
                             ", its deduction and tax lines add up to " + money(p.deducted));
  }

  struct Employee {
    std::string cd;
    int64_t year = 0, checks = 0;
    int n_cards = 0;
  };
  std::map<std::string, Employee> employees;  // by upper(code)
  for (auto& [rn, t] : checks) {
    Employee& e = employees[upper(t.CD.str())];
    e.cd = t.CD.str();
    e.checks += t.GROSS.scaled();
  }
  for (auto& [rn, m] : cards) {
    Employee& e = employees[upper(m.CD.str())];
    e.cd = m.CD.str();
    e.year += m.GROSS_TODT.scaled();
    e.n_cards++;
  }
  for (auto& [key, e] : employees) {
    if (e.year == e.checks || claims.employee_held_elsewhere(e.cd)) continue;
    if (e.n_cards == 0) {
      out.problems.push_back("EMPTRN.DAT: checks of " + shown(e.cd) + " (gross " + money(e.checks) +
                             ") have no employee card");
      continue;
    }
    out.problems.push_back("MSTEMP.DAT: " + shown(e.cd) + " year-to-date gross " + money(e.year) +
                           (e.n_cards > 1 ? " (on " + std::to_string(e.n_cards) + " cards)" : std::string()) +
                           ", stored checks add up to " + money(e.checks));
  }
  return out;
}

std::vector<std::string> damaged_files(const std::vector<DataFile*>& files) {
  std::vector<std::string> out;
  for (DataFile* f : files) {
    if (!f->is_open()) continue;
    const std::string name = f->def().file_name;
    const std::vector<int32_t> damaged = f->find_damaged();
    if (f->error()) {
      out.push_back((name + ": " + f->error_text()).substr(0, 66));
      continue;
    }
    if (damaged.empty()) continue;
    const std::string n = std::to_string(damaged.size());
    const std::string salvage = "paydata salvage " + name.substr(0, name.find('.'));
    std::string line =
        name + ": " + n + " damaged record" + (damaged.size() == 1 ? "" : "s") + "; quit and run " + salvage;
    if (line.size() > 66) line = name + ": " + n + " damaged; quit, run " + salvage;
    out.push_back(line);
  }
  return out;
}

}  // namespace pay
