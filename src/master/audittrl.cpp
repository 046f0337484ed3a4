// AUDITTRL: the audit trail viewer. Asks for an employee code and a date
// range (blank: all), then lists the changes of the audit journal newest
// first, each with how it was settled; Enter shows a change's fields before
// and after, F2 routes the list as a report.
#include <algorithm>
#include <map>

#include "data/dates.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "frame/shapes/list_rows.h"
#include "output/report_steps.h"
#include "platform/message_window.h"
#include "session/audit.h"

namespace pay {

namespace {

// A change of the journal as the list shows it.
struct Shown {
  JournalEntry entry;
  std::string state;  // CONFIRMED, CANCELLED, UNCONFIRMED, NEW CHAIN
};

// The files whose keys start with an employee code.
bool of_employee(const JournalEntry& e, const std::string& code) {
  static const char* kByEmployee[] = {"MST", "TRN", "TAD", "MAD", "MTX", "MW4", "LGN", "DDA"};
  if (std::find_if(std::begin(kByEmployee), std::end(kByEmployee), [&](const char* f) { return e.file == f; }) ==
      std::end(kByEmployee))
    return false;
  const std::string first = e.key.substr(0, e.key.find(' '));
  return upper(first) == upper(code);
}

// yyyymmdd of the entry's UTC day.
int32_t day_of(const JournalEntry& e) {
  if (e.time.size() < 10) return 0;
  int32_t n = 0;
  for (char c : e.time.substr(0, 10))
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

Status changes_of(Session& s, const std::string& code, std::optional<int32_t> from, std::optional<int32_t> to,
                  std::vector<Shown>* out) {
  out->clear();
  std::vector<JournalEntry> all;
  if (Status st = audit_journal(s).read_all(&all); !st.ok()) return st;
  std::map<int64_t, std::string> how;
  for (const JournalEntry& e : all)
    if (e.state == kConfirmed || e.state == kCancelled) how[e.ref] = e.state == kConfirmed ? "CONFIRMED" : "CANCELLED";
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const JournalEntry& e = *it;
    if (e.state != kUnconfirmed && e.state != kChainStart) continue;
    if (!code.empty() && !of_employee(e, code)) continue;
    const int32_t day = day_of(e);
    if ((from && day < *from) || (to && day > *to)) continue;
    const auto h = how.find(e.seq);
    out->push_back({e, e.state == kChainStart ? "NEW CHAIN" : h == how.end() ? "UNCONFIRMED" : h->second});
  }
  return Status();
}

// "2026-12-26 09:03" of "2026-12-26T09:03:47Z".
std::string when(const JournalEntry& e) {
  std::string t = e.time.substr(0, 16);
  if (t.size() > 10) t[10] = ' ';
  return t;
}

std::string fit(std::string_view v, size_t n) {
  std::string out(v.substr(0, std::min(v.size(), n)));
  out.resize(n, ' ');
  return out;
}

// The row of a change in the list (76 columns).
std::string row_text(const Shown& c) {
  return fit(when(c.entry), 17) + fit(c.entry.kind, 24) + fit(c.entry.key, 14) + fit(c.state, 12) +
         fit(c.entry.station, 9);
}

void show_details(Session& s, const Shown& c) {
  const int shown = std::min(int(c.entry.changes.size()), 12);
  Window w(s.con, 5, 4, 9 + std::max(shown, 1), 74, Frame::Double, colours::kWindow, true);
  w.set_title(" Change " + std::to_string(c.entry.seq) + " ");
  w.put(2, 3, fit(c.entry.kind + "  " + c.entry.file + " " + c.entry.key, 68));
  w.put(3, 3, fit(when(c.entry) + " UTC  by " + c.entry.station + "  " + c.state, 68));
  w.put(5, 3, "Field        Before                        After");
  for (int i = 0; i < shown; ++i) {
    const JournalChange& ch = c.entry.changes[size_t(i)];
    w.put(6 + i, 3, fit(ch.field, 12) + " " + fit(ch.before, 29) + " " + fit(ch.after, 24));
  }
  if (c.entry.changes.empty()) w.put(6, 3, "No fields");
  w.put(7 + std::max(shown, 1), 3, "Press any key to continue...");
  s.con.hide_cursor();
  s.con.refresh();
  for (;;) {
    const int k = s.get_key();
    if (k == kF1) {
      s.show_help("AUDITDTL");
      continue;
    }
    return;
  }
}

const writer::LineDef kHead{
    .rows = 4,
    .items = {{.row = 1, .col = 1, .name = "CONM", .width = 25},
              {.row = 1, .col = 30, .text = "Audit Trail of Changes to Pay"},
              {.row = 1, .col = 70, .text = "Page"},
              {.row = 1, .col = 75, .width = 3, .fmt = writer::kCount, .shows = writer::Shows::Pages},
              {.row = 3,
               .col = 1,
               .text = "Date/Time (UTC)  Change                  Key           State"
                       "       By"}}};
const writer::LineDef kChange{.rows = 1, .items = {{.col = 1, .name = "ROW", .width = 80}}};
const writer::LineDef kField{.rows = 1, .items = {{.col = 5, .name = "FIELD", .width = 76}}};
const writer::LineDef kSheetEnd{.rows = 0, .end = "\f"};
const writer::ReportDef kAuditReport{.page_length = 58, .header = &kHead};

void report(Session& s, const std::vector<Shown>& list) {
  ReportSteps run(s, kAuditReport);
  run->header().set("CONM", s.PRM.CONM);
  run.open();
  writer::Line change(kChange), field(kField);
  for (const Shown& c : list) {
    run->print(change.set("ROW", row_text(c)));
    for (const JournalChange& ch : c.entry.changes)
      run->print(field.set("FIELD", fit(ch.field, 12) + " " + ch.before + " > " + ch.after));
  }
  writer::Line end(kSheetEnd);
  run->print(end);
  run.finish();
}

// The filter: an employee code and a date range; false when left with Esc.
bool ask_filter(Session& s, std::string* code, std::optional<int32_t>* from, std::optional<int32_t>* to) {
  Text<3> cd;
  Text<8> stdt, enddt;
  Window w(s.con, 8, 20, 8, 42, Frame::Double, colours::kWindow, true);
  w.set_title(" Audit Trail ");
  w.put(2, 4, "Employee Code :");
  w.put(3, 4, "From Date     :");
  w.put(4, 4, "To Date       :");
  w.put(6, 4, "Blank = All Employees, All Dates");
  std::vector<Field> fields(3);
  auto date_check = [](const Text<8>& d) {
    return [&d](EntryLoop&) {
      return blank_date(d.view()) || valid_date(d.view()) ? Verdict::next() : Verdict::refuse("Enter A Date");
    };
  };
  fields[0] = {.row = 2, .col = 20, .pic = Picture::text(3), .help = "AUDITCD", .value = pay::bind(cd)};
  fields[1] = {.row = 3, .col = 20, .pic = Picture::date(), .help = "AUDSTDT", .value = pay::bind(stdt)};
  fields[1].check = date_check(stdt);
  fields[2] = {.row = 4, .col = 20, .pic = Picture::date(), .help = "AUDENDDT", .value = pay::bind(enddt)};
  fields[2].check = date_check(enddt);
  bool done = false;
  EntryLoop loop(s, w, fields, "AUDITCD");
  loop.on_complete([&](EntryLoop&) {
    done = true;
    return Verdict::complete();
  });
  loop.run();
  if (!done) return false;
  *code = cd.trimmed();
  *from = date_number(stdt.view());
  *to = date_number(enddt.view());
  return true;
}

}  // namespace

void AUDITTRL(Session& s) {
  std::string code;
  std::optional<int32_t> from, to;
  if (!ask_filter(s, &code, &from, &to)) return;
  std::vector<Shown> list;
  if (Status st = changes_of(s, code, from, to, &list); !st.ok()) {
    program_stop(s, st.text());
    return;
  }
  // Above the legend of keys at the foot of the screen.
  constexpr int kRows = 13;
  Window w(s.con, 2, 2, 19, 78, Frame::Double, colours::kWindow, true);
  w.set_title(" Audit Trail ");
  w.put(2, 2, "Date/Time (UTC)  Change                  Key           State       By");
  w.put(18, 2, "Enter = Before/After   F2 = Report   F1 = Help   Esc = Exit");
  ListRows rows(4, kRows, 2, 76);
  std::string shown_row;
  rows.column(2, Picture::text(76), pay::bind(shown_row, 76));
  int top = 0, bar = 0;  // indexes into the list
  for (;;) {
    const int n = int(list.size());
    for (int i = 0; i < kRows; ++i) {
      if (top + i < n) {
        shown_row = row_text(list[size_t(top + i)]);
        rows.render(w, i + 1);
      } else {
        rows.blank(w, i + 1);
      }
    }
    if (n == 0) w.put(4, 2, fit("No changes", 76));
    rows.paint_bar(w, bar - top + 1, std::min(kRows, n - top));
    s.con.hide_cursor();
    s.con.refresh();
    const int k = s.get_key();
    if (k == kEsc || k == kCtrlEsc) return;
    if (k == kF1) {
      s.show_help("AUDITLST");
    } else if (k == kF2) {
      report(s, list);
    } else if (n == 0) {
      continue;
    } else if (k == kEnter) {
      show_details(s, list[size_t(bar)]);
    } else if (k == kDown || k == kRight) {
      bar = std::min(bar + 1, n - 1);
    } else if (k == kUp || k == kLeft) {
      bar = std::max(bar - 1, 0);
    } else if (k == kPgDn) {
      bar = std::min(bar + kRows, n - 1);
      top = std::min(top + kRows, std::max(0, n - kRows));
    } else if (k == kPgUp) {
      bar = std::max(bar - kRows, 0);
      top = std::max(top - kRows, 0);
    } else if (k == kHome || k == kCtrlPgUp) {
      bar = top = 0;
    } else if (k == kEnd || k == kCtrlPgDn) {
      bar = n - 1;
      top = std::max(0, n - kRows);
    }
    if (bar < top) top = bar;
    if (bar >= top + kRows) top = bar - kRows + 1;
  }
}

}  // namespace pay
