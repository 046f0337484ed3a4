// RPTRECON: the reconciliation report. The quarter (or 0 for the whole year)
// is asked in the quarterly reports' window; the figures are tied first
// (reports/reconcile.h), then printed, each beside the figure it must equal
// and their difference, a section at a time: the forms' figures all, the
// checks' and the cards' only where they do not agree, then how many checks
// and cards were tied, and the verdict. One report, no page breaks.
#include <algorithm>

#include "frame/procedures.h"
#include "output/report_steps.h"
#include "reports/reconcile.h"
#include "reports/tax_common.h"

namespace pay {

namespace {

using namespace writer;

const LineDef HEAD{.rows = 5,
                   .items = {
                       {.row = 1, .col = 33, .text = "(Reconciliation)"},
                       {.row = 3, .col = 3, .text = "Checks, Returns And Statements For The Period"},
                       {.row = 3, .col = 50, .name = "STDT", .width = 8, .fmt = kDate},
                       {.row = 3, .col = 59, .text = "To"},
                       {.row = 3, .col = 62, .name = "ENDDT", .width = 8, .fmt = kDate},
                       {.row = 5, .col = 40, .text = "Figure"},
                       {.row = 5, .col = 50, .text = "Must equal"},
                       {.row = 5, .col = 62, .text = "Difference"},
                   }};

const LineDef SECTION{.rows = 2, .items = {{.row = 2, .col = 1, .name = "SECTION", .width = 40}}};

// The label (an employee code and a date before it, for a check's or a
// card's tie), the two figures and the difference, and what the difference
// is when there is one ("rounding", "MISMATCH").
const std::vector<Item> kTieItems = {
    {.row = 1, .col = 3, .name = "WHAT", .width = 30},
    {.row = 1, .col = 33, .name = "FIGURE", .width = 13, .fmt = kMoney},
    {.row = 1, .col = 47, .name = "EQUAL", .width = 13, .fmt = kMoney},
    {.row = 1, .col = 61, .name = "DIFF", .width = 11, .fmt = kMoney, .reach = 2},
};
const LineDef TIE{.rows = 1, .items = kTieItems};
LineDef with_note() {
  LineDef l{.rows = 1, .items = kTieItems};
  l.items.push_back({.row = 1, .col = 73, .name = "NOTE", .width = 8});
  return l;
}
const LineDef TIE_NOTED = with_note();

const LineDef COUNTS{.rows = 3,
                     .items = {
                         {.row = 2, .col = 3, .text = "Pay checks tied to their pay lines"},
                         {.row = 2, .col = 50, .name = "CHECKS", .width = 10, .fmt = kCount},
                         {.row = 3, .col = 3, .text = "Employee cards tied to their checks"},
                         {.row = 3, .col = 50, .name = "CARDS", .width = 10, .fmt = kCount},
                     }};

const LineDef AGREE{.rows = 2, .items = {{.row = 2, .col = 1, .text = "All figures agree"}}};
const LineDef DISAGREE{.rows = 2,
                       .items = {{.row = 2, .col = 1, .text = "Figures that do not agree:"},
                                 {.row = 2, .col = 28, .name = "WRONG", .width = 6, .fmt = kCount}}};

std::string label(const Tie& t) {
  if (t.employee.empty() && t.date.empty()) return t.what;
  std::string who = t.employee;
  who.resize(std::max<size_t>(who.size(), 3), ' ');
  std::string dt = t.date;
  dt.resize(8, ' ');
  return who + " " + dt + " " + t.what;
}

std::string_view note(Agreement a) { return a == Agreement::Rounding ? "rounding" : "MISMATCH"; }

}  // namespace

const ReportDef REPORT_RECON{.page_length = 0, .header = &HEAD};

Status print_recon(Session& s, writer::Report& rpt, int quarter) {
  const Reconciliation r = reconcile(s, quarter);
  if (!r.status.ok()) return r.status;
  if (quarter == 0) {
    rpt.header().set("STDT", " 1/01/" + r.year).set("ENDDT", "12/31/" + r.year);
  } else {
    const Quarter q = quarter_of(quarter, r.year);
    rpt.header().set("STDT", q.start).set("ENDDT", q.end);
  }
  rpt.open();
  Line section(SECTION), agreed(TIE), noted(TIE_NOTED);
  std::string current;
  bool first = true;
  for (const Tie& t : r.ties) {
    if (first || t.section != current) {
      section.set("SECTION", t.section);
      rpt.print(section);
      current = t.section;
      first = false;
    }
    Line& tie = t.agreement == Agreement::Ok ? agreed : noted;
    tie.set("WHAT", label(t)).set("FIGURE", dollars(t.figure)).set("EQUAL", dollars(t.must_equal));
    tie.set("DIFF", dollars(t.difference()));
    if (t.agreement != Agreement::Ok) tie.set("NOTE", note(t.agreement));
    rpt.print(tie);
  }
  Line counts(COUNTS);
  counts.set("CHECKS", r.checks).set("CARDS", r.cards);
  rpt.print(counts);
  const int wrong = r.mismatches();
  Line verdict(wrong == 0 ? AGREE : DISAGREE);
  if (wrong != 0) verdict.set("WRONG", wrong);
  rpt.print(verdict);
  return {};
}

void RPTRECON(Session& s) {
  const std::optional<int> q = ask_quarter(s, 6, 21, true);
  if (!q) return;
  ReportSteps run(s, REPORT_RECON);
  run.finish(print_recon(s, run.report(), *q));
}

}  // namespace pay
