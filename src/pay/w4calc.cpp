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

int failed(const DataFile& f, std::string* why) {
  if (why) *why = f.def().prefix + ": " + f.error_text();
  return f.error();
}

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

int tax_method(Session& s, std::string_view tax, std::string* method, double* line1g_joint, double* line1g_other,
               std::string* why) {
  s.TXM.clear();
  s.TXM.TAXTYPE = tax;
  s.TXM.get(s.TXM.KEY);
  *method = kMethodAllowances;
  *line1g_joint = *line1g_other = 0;
  if (s.TXM.error() == kRecordNotFound) return 0;
  if (s.TXM.error()) return failed(s.TXM, why);
  if (s.TXM.METHOD == kMethodPercentage) *method = kMethodPercentage;
  *line1g_joint = s.TXM.LINE1GM;
  *line1g_other = s.TXM.LINE1GO;
  return 0;
}

int employee_w4(Session& s, std::string_view employee, std::string_view tax, W4* w, std::string* why) {
  *w = W4{};
  s.MW4.clear();
  s.MW4.CD = employee;
  s.MW4.TAXTYPE = tax;
  s.MW4.get(s.MW4.KEY);
  if (s.MW4.error() == kRecordNotFound) return 0;
  if (s.MW4.error()) return failed(s.MW4, why);
  w->new_form = s.MW4.NEWFORM == "Y";
  w->status = s.MW4.FSTATUS.blank() ? 'S' : char(std::toupper(static_cast<unsigned char>(s.MW4.FSTATUS[0])));
  w->step2 = s.MW4.STEP2 == "Y";
  w->step3 = s.MW4.STEP3;
  w->other_income = s.MW4.OTHINC;
  w->deductions = s.MW4.DEDUCT;
  w->extra = s.MW4.EXTRA;
  return 0;
}

int percentage_table(Session& s, std::string_view tax, char status, bool step2, std::vector<PctRow>* rows,
                     std::string* why) {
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
  return table.status().ok() ? 0 : failed(s.TPC, why);
}

int worksheet_for(Session& s, std::string_view tax, const W4& w, double wages, std::string_view period,
                  Worksheet1A* out, std::string* why) {
  std::string method;
  double joint = 0, other = 0;
  if (int rc = tax_method(s, tax, &method, &joint, &other, why)) return rc;
  std::vector<PctRow> rows;
  if (int rc = percentage_table(s, tax, w.status, w.step2, &rows, why)) return rc;
  *out = worksheet_1a(w, wages, period, rows, w.status == 'M' ? joint : other);
  return 0;
}

int delete_w4(Session& s, std::string_view employee, std::string_view tax, std::string* why) {
  for (;;) {
    s.MW4.clear();
    s.MW4.CD = employee;
    s.MW4.TAXTYPE = tax;
    s.MW4.set(s.MW4.KEY);
    s.MW4.hold();
    s.MW4.next();
    if (s.MW4.error() == kEndOfFile) return 0;
    if (s.MW4.error()) return failed(s.MW4, why);
    if (!same(s.MW4.CD.view(), employee) || (!tax.empty() && !same(s.MW4.TAXTYPE.view(), tax))) {
      s.MW4.release();
      return 0;
    }
    s.MW4.del();
    if (s.MW4.error()) return failed(s.MW4, why);
  }
}

}  // namespace pay
