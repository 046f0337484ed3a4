// The tax reports' sums against the same sums in SQLite with covering
// indexes, over the year of taxreports_bench (1,000 people, 52 weekly checks,
// five pay lines each). The records are copied into an SQLite database next
// to the data files; each report's sums are taken both ways (best of 5
// runs), compared figure by figure (MISMATCH and exit 1 when they differ),
// and printed with the ratio of the times.
//
//   build/reports_sqlite_bench [people]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "data/range_cursor.h"
#include "fixtures/weekly_year.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "platform/text.h"
#include "reports/mthlyrpt.h"
#include "reports/paysums.h"
#include "reports/tax_fixture.h"
#include "reports/taxsums.h"
#include "tax_year.h"

using namespace pay;

namespace {

// --- The database --------------------------------------------------------
//
// Codes are upper case without trailing blanks, dates yyyymmdd numbers,
// money integer cents, pay-line names upper case without trailing blanks.

constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE card (cd TEXT PRIMARY KEY, kind TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE chk (dt INTEGER NOT NULL, cd TEXT NOT NULL, gross INTEGER NOT NULL,
                  totadd INTEGER NOT NULL, totded INTEGER NOT NULL, net INTEGER NOT NULL,
                  fica_ex INTEGER NOT NULL, medi_ex INTEGER NOT NULL,
                  suta_ex INTEGER NOT NULL, futa_ex INTEGER NOT NULL);
CREATE TABLE line (dt INTEGER NOT NULL, cd TEXT NOT NULL, kind TEXT NOT NULL,
                   name TEXT NOT NULL, amount INTEGER NOT NULL);
)sql";

// Built after the rows are in. Each covers the columns of its queries, so no
// query reads the tables themselves.
constexpr const char* kIndexes = R"sql(
-- checks by date: the quarter and year sums
CREATE INDEX chk_dt ON chk (dt, cd, gross, fica_ex, medi_ex, suta_ex, futa_ex, totadd, totded, net);
-- checks by code: the W-2s, 1099s and the salary summary
CREATE INDEX chk_cd ON chk (cd, dt, gross, fica_ex, medi_ex, totadd, totded, net);
-- tax lines of one name by date: the 941's federal tax
CREATE INDEX line_name ON line (kind, name, dt, cd, amount);
-- lines by date: the tax liability, and the yearly sums per code
CREATE INDEX line_dt ON line (kind, dt, name, cd, amount);
-- lines by code: the W-2s, 1099s and the salary summary
CREATE INDEX line_cd ON line (kind, cd, dt, name, amount);
ANALYZE;
)sql";

// ?1, ?2: first and last date (yyyymmdd); ?3 the first month of the quarter.
// One row per month: month, gross, federal tax, social security exempt,
// Medicare exempt, the quarter's employees.
constexpr const char* kQuery941 = R"sql(
WITH m(m) AS (VALUES (?3), (?3 + 1), (?3 + 2)),
g AS (SELECT c.dt / 100 % 100 AS m, sum(c.gross) AS gross, sum(c.fica_ex) AS fe, sum(c.medi_ex) AS me
      FROM chk c JOIN card k ON k.cd = c.cd
      WHERE k.kind = 'E' AND c.dt BETWEEN ?1 AND ?2 GROUP BY 1),
f AS (SELECT l.dt / 100 % 100 AS m, sum(l.amount) AS fed
      FROM line l JOIN card k ON k.cd = l.cd
      WHERE l.kind = 'T' AND l.name = 'FED' AND k.kind = 'E' AND l.dt BETWEEN ?1 AND ?2 GROUP BY 1)
SELECT m.m, coalesce(g.gross, 0), coalesce(f.fed, 0), coalesce(g.fe, 0), coalesce(g.me, 0),
       (SELECT count(DISTINCT c.cd) FROM chk c JOIN card k ON k.cd = c.cd
        WHERE k.kind = 'E' AND c.dt BETWEEN ?1 AND ?2)
FROM m LEFT JOIN g ON g.m = m.m LEFT JOIN f ON f.m = m.m ORDER BY m.m
)sql";

// Per code not of a contractor's card (a missing card counts): code, gross.
constexpr const char* kQueryWrs2 = R"sql(
SELECT c.cd, sum(c.gross) FROM chk c LEFT JOIN card k ON k.cd = c.cd
WHERE c.dt BETWEEN ?1 AND ?2 AND coalesce(k.kind, '') <> 'C'
GROUP BY c.cd HAVING sum(c.gross) <> 0 ORDER BY c.cd
)sql";

// Employees of each month (every kind), then the sums of employees' checks.
constexpr const char* kQuerySutaMonths = R"sql(
WITH m(m) AS (VALUES (?3), (?3 + 1), (?3 + 2))
SELECT m.m, (SELECT count(DISTINCT c.cd) FROM chk c
             WHERE c.dt BETWEEN ?1 / 10000 * 10000 + m.m * 100 + 1 AND ?1 / 10000 * 10000 + m.m * 100 + 31)
FROM m ORDER BY m.m
)sql";
constexpr const char* kQuerySutaSums = R"sql(
SELECT coalesce(sum(c.gross), 0), coalesce(sum(c.suta_ex), 0), coalesce(sum(c.futa_ex), 0)
FROM chk c JOIN card k ON k.cd = c.cd WHERE k.kind = 'E' AND c.dt BETWEEN ?1 AND ?2
)sql";

// Per quarter of the year, checks not of a contractor's card: quarter,
// gross, FUTA exempt, SUTA exempt.
constexpr const char* kQuery940 = R"sql(
WITH q(q) AS (VALUES (1), (2), (3), (4)),
s AS (SELECT (c.dt / 100 % 100 + 2) / 3 AS q, sum(c.gross) AS g, sum(c.futa_ex) AS f, sum(c.suta_ex) AS u
      FROM chk c LEFT JOIN card k ON k.cd = c.cd
      WHERE c.dt BETWEEN ?1 AND ?2 AND coalesce(k.kind, '') <> 'C' GROUP BY 1)
SELECT q.q, coalesce(s.g, 0), coalesce(s.f, 0), coalesce(s.u, 0) FROM q LEFT JOIN s ON s.q = q.q ORDER BY q.q
)sql";

// ?3 the kind of card ('E' W-2s, 'C' 1099s), ?4 the state tax's name. Per
// card in code order: code, wages, federal, social security (a contractor's
// typed "FICA" lines too), Medicare (none on a 1099), state, social security
// wages, Medicare wages.
constexpr const char* kQueryPeople = R"sql(
SELECT k.cd, coalesce(c.g, 0), coalesce(t.fed, 0),
       coalesce(t.ss, 0) + CASE WHEN ?3 = 'C' THEN coalesce(t.fica, 0) ELSE 0 END,
       CASE WHEN ?3 = 'C' THEN 0 ELSE coalesce(t.medi, 0) END, coalesce(t.st, 0),
       coalesce(c.g - c.fe, 0), coalesce(c.g - c.me, 0)
FROM card k
LEFT JOIN (SELECT cd, sum(gross) AS g, sum(fica_ex) AS fe, sum(medi_ex) AS me
           FROM chk WHERE dt BETWEEN ?1 AND ?2 GROUP BY cd) c ON c.cd = k.cd
LEFT JOIN (SELECT cd, sum(CASE name WHEN 'FED' THEN amount ELSE 0 END) AS fed,
                  sum(CASE name WHEN 'SO SEC' THEN amount ELSE 0 END) AS ss,
                  sum(CASE name WHEN 'MEDI' THEN amount ELSE 0 END) AS medi,
                  sum(CASE name WHEN 'FICA' THEN amount ELSE 0 END) AS fica,
                  sum(CASE WHEN name = ?4 THEN amount ELSE 0 END) AS st
           FROM line WHERE kind = 'T' AND dt BETWEEN ?1 AND ?2 GROUP BY cd) t ON t.cd = k.cd
WHERE k.kind = ?3 ORDER BY k.cd
)sql";

// ?3 the state tax's name: federal (with the employer's social security and
// Medicare), state, local (every other tax line but "DIS").
constexpr const char* kQueryLiability = R"sql(
SELECT coalesce(sum(CASE WHEN name = 'FED' THEN amount WHEN name IN ('SO SEC', 'MEDI') THEN 2 * amount
                         ELSE 0 END), 0),
       coalesce(sum(CASE WHEN name = ?3 THEN amount ELSE 0 END), 0),
       coalesce(sum(CASE WHEN name IN ('SO SEC', 'MEDI', 'FED', 'DIS', ?3) THEN 0 ELSE amount END), 0)
FROM line WHERE kind = 'T' AND dt BETWEEN ?1 AND ?2
)sql";

// The salary summary's company figures over codes with a card: entries
// (codes with regular pay), regular, other, deducted, net, social security,
// Medicare, federal, state, local, disability, contractors' wages.
constexpr const char* kQuerySummary = R"sql(
WITH c AS (SELECT cd, sum(gross - totadd) AS reg, sum(totadd) AS oth, sum(totded) AS ded, sum(net) AS net
           FROM chk WHERE dt BETWEEN ?1 AND ?2 GROUP BY cd),
t AS (SELECT cd, sum(CASE name WHEN 'SO SEC' THEN amount ELSE 0 END) AS ss,
             sum(CASE name WHEN 'MEDI' THEN amount ELSE 0 END) AS medi,
             sum(CASE name WHEN 'FED' THEN amount ELSE 0 END) AS fed,
             sum(CASE WHEN name = ?3 THEN amount ELSE 0 END) AS st,
             sum(CASE name WHEN 'DIS' THEN amount ELSE 0 END) AS dis,
             sum(CASE WHEN name IN ('SO SEC', 'MEDI', 'FED', 'DIS', ?3) THEN 0 ELSE amount END) AS loc
      FROM line WHERE kind = 'T' AND dt BETWEEN ?1 AND ?2 GROUP BY cd)
SELECT coalesce(sum(c.reg <> 0), 0), coalesce(sum(c.reg), 0), coalesce(sum(c.oth), 0),
       coalesce(sum(c.ded), 0), coalesce(sum(c.net), 0), coalesce(sum(t.ss), 0), coalesce(sum(t.medi), 0),
       coalesce(sum(t.fed), 0), coalesce(sum(t.st), 0), coalesce(sum(t.loc), 0), coalesce(sum(t.dis), 0),
       coalesce(sum(CASE WHEN k.kind = 'C' THEN c.reg + c.oth ELSE 0 END), 0)
FROM c JOIN card k ON k.cd = c.cd LEFT JOIN t ON t.cd = c.cd
)sql";

using test::TaxFixture;

void build(Session& s, int people) { bench::tax_year(s, people); }

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string e = err ? err : "?";
    sqlite3_free(err);
    fail("sqlite: " + e);
  }
}

using Param = std::variant<int64_t, std::string>;
using Rows = std::vector<std::vector<std::string>>;

// Prepared statement with its parameters; run() gives every row as texts.
class Query {
 public:
  Query(sqlite3* db, const char* sql, std::vector<Param> params) : db_(db), params_(std::move(params)) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail(std::string("sqlite: ") + sqlite3_errmsg(db));
  }
  ~Query() { sqlite3_finalize(st_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void run(Rows* out) {
    sqlite3_reset(st_);
    for (size_t i = 0; i < params_.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      if (const auto* v = std::get_if<int64_t>(&params_[i]))
        sqlite3_bind_int64(st_, n, *v);
      else
        sqlite3_bind_text(st_, n, std::get<std::string>(params_[i]).c_str(), -1, SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st_); ++c) {
        const unsigned char* t = sqlite3_column_text(st_, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out->push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  std::vector<Param> params_;
};

std::string up(std::string_view v) { return upper(rtrim(v)); }

// Copies the cards, the stored checks and their pay lines (only lines of a
// stored check, as the sums take them).
void copy_records(Session& s, sqlite3* db) {
  exec(db, kSchema);
  exec(db, "BEGIN");
  {
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO card VALUES (?1, ?2)", -1, &ins, nullptr);
    s.MST.clear();
    auto cards = file_cursor(s.MST, s.MST.KEY);
    while (cards.next()) {
      const std::string cd = up(s.MST.CD.view());
      const std::string kind = s.MST.EMPCONT.trimmed();
      sqlite3_bind_text(ins, 1, cd.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(ins) != SQLITE_DONE) fail(std::string("sqlite: ") + sqlite3_errmsg(db));
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    if (!cards.status().ok()) fail("cards: " + cards.status().text());
  }
  sqlite3_stmt* chk = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO chk VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1, &chk, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO line VALUES (?1, ?2, ?3, ?4, ?5)", -1, &line, nullptr);
  Status st = for_each_check(s, Period::all(), [&](const CheckSums& c) {
    const TrnRec& t = c.trn;
    sqlite3_bind_int64(chk, 1, c.date);
    sqlite3_bind_text(chk, 2, c.code.c_str(), -1, SQLITE_TRANSIENT);
    const int64_t money[] = {t.GROSS.scaled(),      t.TOTADD.scaled(),     t.TOTDED.scaled(),
                             t.NETAMT.scaled(),     t.FICAEXEMPT.scaled(), t.MEDIEXEMPT.scaled(),
                             t.SUTAEXEMPT.scaled(), t.FUTAEXEMPT.scaled()};
    for (int i = 0; i < 8; ++i) sqlite3_bind_int64(chk, 3 + i, money[i]);
    if (sqlite3_step(chk) != SQLITE_DONE) fail(std::string("sqlite: ") + sqlite3_errmsg(db));
    sqlite3_reset(chk);
    auto lines = [&](const char* kind, const std::vector<PayLine>& ls) {
      for (const PayLine& l : ls) {
        const std::string name = up(l.name);
        sqlite3_bind_int64(line, 1, c.date);
        sqlite3_bind_text(line, 2, c.code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 3, kind, -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(line, 5, l.amount);
        if (sqlite3_step(line) != SQLITE_DONE) fail(std::string("sqlite: ") + sqlite3_errmsg(db));
        sqlite3_reset(line);
      }
    };
    lines("E", c.earnings);
    lines("D", c.deductions);
    lines("T", c.taxes);
  });
  sqlite3_finalize(chk);
  sqlite3_finalize(line);
  if (!st.ok()) fail("checks: " + st.text());
  exec(db, "COMMIT");
  exec(db, kIndexes);
}

std::string n(int64_t v) { return std::to_string(v); }

void check_status(const char* report, const Status& st) {
  if (!st.ok()) fail(std::string(report) + ": " + st.text());
}

struct Case {
  const char* name;
  // Our sums as rows of texts, in the queries' layout.
  std::function<Rows()> ours;
  std::vector<std::pair<const char*, std::vector<Param>>> queries;
};

int64_t date_of(const std::string& text) { return date_number(text).value_or(0); }

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("sqlitebench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  MemoryConsole con;
  Session s(con, dir);
  fixture::no_sync(s);
  open_data_files(s);
  auto t0 = std::chrono::steady_clock::now();
  build(s, people);
  auto t1 = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/reports.sqlite").c_str(), &db) != SQLITE_OK) fail("sqlite: cannot open the database");
  copy_records(s, db);
  auto t2 = std::chrono::steady_clock::now();
  std::printf("%d people, %lld checks, %lld pay lines: built in %.1f s, copied into SQLite in %.1f s\n", people,
              static_cast<long long>(s.TRN.records()), static_cast<long long>(s.TAD.records()),
              std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count());

  std::string year;
  check_status("report year", report_year(s, &year));
  const std::string state = state_tax_name(s);
  const int full = full_year(std::stoi(year));
  const Quarter q1 = quarter_of(1, year), q2 = quarter_of(2, year), q3 = quarter_of(3, year);
  auto from = [&](const Quarter& q) { return int64_t{full} * 10000 + q.m1 * 100 + 1; };
  auto to = [&](const Quarter& q) { return int64_t{full} * 10000 + q.m3 * 100 + 31; };
  const int64_t year_from = int64_t{full} * 10000 + 101, year_to = int64_t{full} * 10000 + 1231;

  auto people_rows = [&](const char* kind) {
    SumsPeople p = sums_people(s, kind, year);
    check_status(kind, p.status);
    Rows r;
    for (const PersonSums& e : p.people)
      r.push_back({up(e.card.CD.view()), n(e.wages), n(e.fed), n(e.so_sec), n(e.medi), n(e.state), n(e.so_sec_wages),
                   n(e.medi_wages)});
    return r;
  };

  const std::vector<Case> cases = {
      {"941_q3",
       [&] {
         Sums941 m = sums_941(s, q3);
         check_status("941", m.status);
         figures_941(m, s.PRM.rec());
         Rows r;
         for (int k = 0; k < 3; ++k)
           r.push_back({n(q3.m1 + k), n(m.month[k].gross), n(m.month[k].fed), n(m.month[k].fica_exempt),
                        n(m.month[k].medi_exempt), n(m.employees)});
         return r;
       },
       {{kQuery941, {from(q3), to(q3), int64_t{q3.m1}}}}},
      {"wrs2_q1",
       [&] {
         SumsWrs2 w = sums_wrs2(s, q1);
         check_status("WRS-2", w.status);
         Rows r;
         for (const Wrs2Line& l : w.lines) r.push_back({up(l.cd), n(l.gross)});
         return r;
       },
       {{kQueryWrs2, {from(q1), to(q1)}}}},
      {"suta_q1",
       [&] {
         SumsSuta u = sums_suta(s, q1);
         check_status("SUTA", u.status);
         figures_suta(u, s.PRM.rec());
         Rows r;
         for (int k = 0; k < 3; ++k) r.push_back({n(q1.m1 + k), n(u.employees[k])});
         r.push_back({n(u.gross), n(u.suta_exempt), n(u.futa_exempt)});
         return r;
       },
       {{kQuerySutaMonths, {from(q1), to(q1), int64_t{q1.m1}}}, {kQuerySutaSums, {from(q1), to(q1)}}}},
      {"940",
       [&] {
         Sums940 f = sums_940(s, year);
         check_status("940", f.status);
         figures_940(f, s.PRM.rec());
         Rows r;
         for (int k = 0; k < 4; ++k)
           r.push_back({n(k + 1), n(f.quarter[k].gross), n(f.quarter[k].futa_exempt), n(f.quarter[k].suta_exempt)});
         return r;
       },
       {{kQuery940, {year_from, year_to}}}},
      {"w2", [&] { return people_rows("E"); }, {{kQueryPeople, {year_from, year_to, std::string("E"), state}}}},
      {"1099", [&] { return people_rows("C"); }, {{kQueryPeople, {year_from, year_to, std::string("C"), state}}}},
      {"liability_q2",
       [&] {
         Liability l = tax_liability(s, q2.start, q2.end);
         check_status("liability", l.status);
         return Rows{{n(l.federal), n(l.state), n(l.city)}};
       },
       {{kQueryLiability, {date_of(q2.start), date_of(q2.end), state}}}},
      {"salary_summary_q2",
       [&] {
         SalarySummary sm;
         check_status("salary summary", build_summary(s, q2.start, q2.end, &sm));
         return Rows{{n(static_cast<int64_t>(sm.entries.size())), n(sm.regular), n(sm.other), n(sm.deducted), n(sm.net),
                      n(sm.so_sec), n(sm.medi), n(sm.fed), n(sm.state_tax), n(sm.local), n(sm.disability),
                      n(sm.wages_1099)}};
       },
       {{kQuerySummary, {date_of(q2.start), date_of(q2.end), state}}}},
  };

  constexpr int kRuns = 5;
  for (const Case& c : cases) {
    double ours_ms = 1e18;
    uint64_t read = 0;
    Rows ours;
    for (int run = 0; run < kRuns; ++run) {
      reset_records_read(s);
      auto a = std::chrono::steady_clock::now();
      Rows r = c.ours();
      auto b = std::chrono::steady_clock::now();
      read = records_read(s);
      ours_ms = std::min(ours_ms, std::chrono::duration<double, std::milli>(b - a).count());
      ours = std::move(r);
    }
    std::vector<std::unique_ptr<Query>> queries;
    for (const auto& [sql, params] : c.queries) queries.push_back(std::make_unique<Query>(db, sql, params));
    double sqlite_ms = 1e18;
    Rows theirs;
    for (int run = 0; run < kRuns; ++run) {
      Rows r;
      auto a = std::chrono::steady_clock::now();
      for (auto& q : queries) q->run(&r);
      auto b = std::chrono::steady_clock::now();
      sqlite_ms = std::min(sqlite_ms, std::chrono::duration<double, std::milli>(b - a).count());
      theirs = std::move(r);
    }
    if (ours != theirs) {
      std::printf("MISMATCH report=%s: %zu rows ours, %zu rows sqlite\n", c.name, ours.size(), theirs.size());
      for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
        auto join = [](const Rows& rs, size_t k) {
          std::string t;
          if (k < rs.size())
            for (const std::string& f : rs[k]) t += f + " ";
          return t;
        };
        if (join(ours, i) != join(theirs, i)) {
          std::printf("  row %zu: ours [%s] sqlite [%s]\n", i, join(ours, i).c_str(), join(theirs, i).c_str());
          break;
        }
      }
      sqlite3_close(db);
      std::filesystem::remove_all(dir);
      return 1;
    }
    std::printf("bench report=%s ours_ms=%.2f sqlite_ms=%.2f ratio=%.2f records_read=%llu\n", c.name, ours_ms,
                sqlite_ms, sqlite_ms > 0 ? ours_ms / sqlite_ms : 0.0, static_cast<unsigned long long>(read));
  }
  sqlite3_close(db);
  std::filesystem::remove_all(dir);
  return 0;
}
