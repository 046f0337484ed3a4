// Worksheet 1A of the annual percentage method, and reading what it needs:
// the tax name's method, the employee tax's W-4, the table of a status.
#include <algorithm>
#include <cctype>
#include <limits>

#include "data/range_cursor.h"
#include "pay/w4.h"

namespace pay {

namespace {

double cents(double v) { return round_to(v, 2); }

bool same(std::string_view a, std::string_view b) { return upper(rtrim(a)) == upper(rtrim(b)); }

// A failed read or write of `f`: its error with the file's prefix in front
// ("TPC: ...").
Status failed(const DataFile& f) { return Status::Error(f.error(), f.def().prefix + ": " + f.error_text()); }

}  // namespace

int periods_a_year(std::string_view period) {
  if (period == "W") return 52;
  if (period == "B") return 26;
  if (period == "S") return 24;
  return 12;
}

Worksheet1A worksheet_1a(const W4& w, double wages, std::string_view period, const std::vector<PctRow>& table,
                         double line1g) {
  Worksheet1A k;
  k.l1a = cents(wages);
  k.l1b = periods_a_year(period);
  k.l1c = cents(k.l1a * k.l1b);
  k.l1d = cents(w.other_income);
  k.l1e = cents(k.l1c + k.l1d);
  k.l1f = cents(w.deductions);
  k.l1g = w.step2 ? 0 : cents(line1g);
  k.l1h = cents(k.l1f + k.l1g);
  k.l1i = std::max(0.0, cents(k.l1e - k.l1h));
  k.l2a = k.l1i;
  // The row the wage is at least "over" and less than "not over" of; the
  // amounts meet at each limit, so either side of one gives the same.
  for (const PctRow& r : table) {
    if (k.l2a < r.over || (r.not_over != 0 && k.l2a >= r.not_over)) continue;
    k.row_found = true;
    k.l2b = r.over;
    k.l2c = cents(r.tentative);
    k.l2d = r.percent / 100;
    break;
  }
  if (k.row_found) {
    k.l2e = cents(k.l2a - k.l2b);
    k.l2f = cents(k.l2e * k.l2d);
    k.l2g = cents(k.l2c + k.l2f);
  }
  k.l2h = cents(k.l2g / k.l1b);
  k.l3a = cents(w.step3);
  k.l3b = cents(k.l3a / k.l1b);
  k.l3c = std::max(0.0, cents(k.l2h - k.l3b));
  k.l4a = cents(w.extra);
  k.l4b = cents(k.l3c + k.l4a);
  return k;
}

Status tax_method(Session& s, std::string_view tax, TaxMethod* out) {
  s.TXM.clear();
  s.TXM.TAXTYPE = tax;
  s.TXM.get(s.TXM.KEY);
  *out = TaxMethod{};
  if (s.TXM.error() == kRecordNotFound) return Status();
  if (s.TXM.error()) return failed(s.TXM);
  if (s.TXM.METHOD == kMethodPercentage) out->method = kMethodPercentage;
  out->line1g_joint = s.TXM.LINE1GM;
  out->line1g_other = s.TXM.LINE1GO;
  return Status();
}

Status employee_w4(Session& s, std::string_view employee, std::string_view tax, W4* w) {
  *w = W4{};
  s.MW4.clear();
  s.MW4.CD = employee;
  s.MW4.TAXTYPE = tax;
  s.MW4.get(s.MW4.KEY);
  if (s.MW4.error() == kRecordNotFound) return Status();
  if (s.MW4.error()) return failed(s.MW4);
  w->new_form = s.MW4.NEWFORM == "Y";
  w->status = s.MW4.FSTATUS.blank() ? 'S' : char(std::toupper(static_cast<unsigned char>(s.MW4.FSTATUS[0])));
  w->step2 = s.MW4.STEP2 == "Y";
  w->step3 = s.MW4.STEP3;
  w->other_income = s.MW4.OTHINC;
  w->deductions = s.MW4.DEDUCT;
  w->extra = s.MW4.EXTRA;
  return Status();
}

Status percentage_table(Session& s, std::string_view tax, char status, bool step2, std::vector<PctRow>* rows) {
  rows->clear();
  const std::string st(1, status);
  const char* variant = step2 ? "Y" : "N";
  s.TPC.clear();
  s.TPC.TAXTYPE = tax;
  s.TPC.FSTATUS = st;
  s.TPC.STEP2 = variant;
  s.TPC.OVER = std::numeric_limits<int32_t>::min();
  RangeCursor table(s.TPC, s.TPC.KEY, [&] {
    return same(s.TPC.TAXTYPE.view(), tax) && same(s.TPC.FSTATUS.view(), st) && same(s.TPC.STEP2.view(), variant);
  });
  while (table.next())
    rows->push_back({s.TPC.OVER.value(), s.TPC.NOTOVER.value(), s.TPC.TENTATIVE.value(), s.TPC.PERCENT.value()});
  return table.status().ok() ? Status() : failed(s.TPC);
}

Status worksheet_for(Session& s, std::string_view tax, const W4& w, double wages, std::string_view period,
                     Worksheet1A* out) {
  TaxMethod m;
  if (Status st = tax_method(s, tax, &m); !st.ok()) return st;
  std::vector<PctRow> rows;
  if (Status st = percentage_table(s, tax, w.status, w.step2, &rows); !st.ok()) return st;
  *out = worksheet_1a(w, wages, period, rows, w.status == 'M' ? m.line1g_joint : m.line1g_other);
  return Status();
}

// Each W-4 of the range is read held from the range's start and deleted,
// until none is left.
Status delete_w4(Session& s, std::string_view employee, std::string_view tax) {
  for (;;) {
    s.MW4.clear();
    s.MW4.CD = employee;
    s.MW4.TAXTYPE = tax;
    s.MW4.set(s.MW4.KEY);
    s.MW4.hold();
    s.MW4.next();
    if (s.MW4.error() == kEndOfFile) return Status();
    if (s.MW4.error()) return failed(s.MW4);
    if (!same(s.MW4.CD.view(), employee) || (!tax.empty() && !same(s.MW4.TAXTYPE.view(), tax))) {
      s.MW4.release();
      return Status();
    }
    s.MW4.del();
    if (s.MW4.error()) return failed(s.MW4);
  }
}

}  // namespace pay
