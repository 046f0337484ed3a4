// TAXCALC: the taxes of one pay check. SUTA and FUTA only set the part of the
// check above their wage bases; social security and Medicare are withheld up
// to theirs; every tax assigned to the employee is computed from its standard
// deduction, exemptions and the brackets of the employee's filing status,
// converted to the pay period; under a tax name of the annual percentage
// method, an employee tax with a W-4 of 2020 or later is computed by
// Worksheet 1A instead (pay/w4.h). Each withholding becomes a tax line.
#include "data/range_cursor.h"
#include "pay/paycheck.h"
#include "pay/w4.h"

namespace pay {

namespace {

double cents(double v) { return round_to(v, 2); }

// A read of a tax file that failed, its prefix first ("TAX: ...").
Status failed(const DataFile& f) { return Status::Error(f.error(), f.def().prefix + ": " + f.error_text()); }

// Reads of a held tax name before its tax is given up (each waits the hold
// time of the files, 0.6 s in the program).
constexpr int kHeldTaxNameTries = 20;

// Part of the check above a wage base. GROSS + YTD equal to the limit is
// still within it.
double above_base(double gross, double ytd, double limit) {
  if (ytd < limit) return gross + ytd <= limit ? 0 : gross - (limit - ytd);
  return gross;
}

void withhold(Session& s, std::string_view name, double tax, std::vector<int32_t>* lines) {
  add_check_line(s, "T", name, tax, lines);
  s.TRN.TOTDED += tax;
  s.TRN.NETAMT -= tax;
}

// Social security or Medicare: sets the exempt part, returns the tax.
double wage_base_tax(double gross, double ytd, double limit, double rate, Decimal<9, 2>& exempt) {
  double tax = 0;
  if (ytd < limit) {
    if (gross + ytd <= limit) {
      tax = gross * rate / 100;
      exempt = 0.0;
    } else {
      double part = limit - ytd;
      tax = part * rate / 100;
      exempt = gross - part;
    }
  } else {
    exempt = gross;
  }
  return cents(tax);
}

// The tax of one tax name (its record in the TXP buffer) for the check, in
// *out; *line false when no line is written. A table that cannot be read
// fails the computation, its name first in the text.
Status tax_of(Session& s, const std::string& name, const std::string& employee_cd, double gross,
              const std::string& period, double* out, bool* line) {
  *line = false;
  // A W-4 of 2020 or later under the annual percentage method.
  TaxMethod m;
  W4 w4;
  Status st = tax_method(s, name, &m);
  if (st.ok() && m.method == kMethodPercentage) st = employee_w4(s, employee_cd, name, &w4);
  if (st.ok() && m.method == kMethodPercentage && w4.new_form) {
    Worksheet1A k;
    st = worksheet_for(s, name, w4, gross, period, &k);
    if (st.ok()) {
      *out = k.l4b;
      *line = true;
      return Status();
    }
  }
  if (!st.ok()) return st;
  double wage = gross;
  double std_ded = s.MST.FILESTAT == "S" ? s.TXP.STDDEDS.value() : s.MST.FILESTAT == "M" ? s.TXP.STDDEDM.value() : 0;
  std_ded = cents(per_period(std_ded, period));
  if (!(wage > std_ded)) return Status();
  wage = cents(wage - std_ded);
  double exempt = cents(per_period(s.TXP.AMTEXEMP, period));
  exempt = cents(exempt * s.MST.TAXEXEMPTS.value());
  if (!(wage > exempt)) return Status();
  wage = cents(wage - exempt);

  // The brackets of the filing status, lowest first, up to the one the wage
  // ends in. A bracket that cannot be read fails the tax: never a tax short
  // of its upper brackets.
  double tax = 0;
  const std::string status = upper(s.MST.FILESTAT.view());
  const std::string type = upper(name);
  s.TAX.clear();
  s.TAX.TAXTYPE = name;
  s.TAX.FSTATUS = s.MST.FILESTAT;
  s.TAX.LOWLIMIT = 0;
  RangeCursor brackets(s.TAX, s.TAX.KEY,
                       [&] { return upper(s.TAX.TAXTYPE.view()) == type && upper(s.TAX.FSTATUS.view()) == status; });
  while (brackets.next()) {
    double low = cut(per_period(s.TAX.LOWLIMIT.value(), period));
    double up = cut(per_period(s.TAX.UPRLIMIT.value(), period));
    double rate = s.TAX.TAXRATE;
    if (up != 0 && wage > up) {
      tax = cents(tax + (up - low) * rate / 100);
      continue;
    }
    tax = cents(tax + (wage - low) * rate / 100);
    break;
  }
  if (!brackets.status().ok()) return failed(s.TAX);
  *out = tax;
  *line = true;
  return Status();
}

}  // namespace

Status TAXCALC(Session& s, std::vector<int32_t>* lines) {
  const double gross = s.TRN.GROSS;
  const double ytd = s.MST.GROSS_TODT;
  const std::string period = s.MST.SALPERIOD.str();

  s.TRN.SUTAEXEMPT = above_base(gross, ytd, s.PRM.SUTALIMIT.value());
  s.TRN.FUTAEXEMPT = above_base(gross, ytd, s.PRM.FUTALIMIT.value());

  double fica = wage_base_tax(gross, ytd, s.PRM.FICALIMIT.value(), s.PRM.FICARATE, s.TRN.FICAEXEMPT);
  if (fica != 0) add_check_line(s, "T", "SO SEC", fica, lines);
  s.TRN.TOTDED += fica;
  s.TRN.NETAMT -= fica;
  double medi = wage_base_tax(gross, ytd, s.PRM.MEDILIMIT.value(), s.PRM.MEDICRATE, s.TRN.MEDIEXEMPT);
  if (medi != 0) add_check_line(s, "T", "MEDI", medi, lines);
  s.TRN.TOTDED += medi;
  s.TRN.NETAMT -= medi;

  // The taxes assigned to the employee, by tax name. One that cannot be read
  // fails the computation: a check short of a tax is never made.
  const std::string employee = upper(s.TRN.CD.view());
  const std::string employee_cd = s.TRN.CD.str();
  s.MTX.clear();
  s.MTX.CD = s.TRN.CD;
  RangeCursor taxes(s.MTX, s.MTX.MTXKEY, [&] { return upper(s.MTX.CD.view()) == employee; });
  while (taxes.next()) {
    const std::string name = s.MTX.TAXTYPE.str();
    // The tax name is held while its tables are read: tables replaced
    // meanwhile (paydata tables import, which holds it) are seen whole, old
    // or new. A replacement takes a moment; the hold waits that long.
    for (int tries = 1;; ++tries) {
      s.TXP.clear();
      s.TXP.TAXTYPE = name;
      s.TXP.hold();
      s.TXP.get(s.TXP.TXPKEY);
      const bool held = s.TXP.error() == kNotAvailable || s.TXP.error() == kAlreadyHeld;
      if (!held || tries == kHeldTaxNameTries) break;
    }
    if (s.TXP.error() == kRecordNotFound) continue;  // not in the tax names: no line
    if (s.TXP.error()) {
      const Status st = failed(s.TXP);
      s.TXP.release();
      return st;
    }
    double tax = 0;
    bool line = false;
    const Status st = tax_of(s, name, employee_cd, gross, period, &tax, &line);
    s.TXP.release();
    if (!st.ok()) return st;
    if (line) withhold(s, name, tax, lines);
  }
  if (!taxes.status().ok()) return failed(s.MTX);
  return Status();
}

}  // namespace pay
