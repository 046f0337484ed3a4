// TAXCALC: the taxes of one pay check. SUTA and FUTA only set the part of the
// check above their wage bases; social security and Medicare are withheld up
// to theirs; every tax assigned to the employee is computed from its standard
// deduction, exemptions and the brackets of the employee's filing status,
// converted to the pay period; under a tax name of the annual percentage
// method, an employee tax with a W-4 of 2020 or later is computed by
// Worksheet 1A instead (pay/w4.h). Each withholding becomes a tax line.
#include "pay/paycheck.h"
#include "pay/w4.h"

namespace pay {

namespace {

double cents(double v) { return round_to(v, 2); }

// Reads of a held tax name before its tax is given up (each waits the hold
// time of the files, 0.6 s in the program).
constexpr int kHeldTaxNameTries = 20;

// Part of the check above a wage base. GROSS + YTD equal to the limit is
// still within it.
double above_base(double gross, double ytd, double limit) {
  if (ytd < limit) return gross + ytd <= limit ? 0 : gross - (limit - ytd);
  return gross;
}

void withhold(Session& s, std::string_view name, double tax) {
  add_check_line(s, "T", name, tax);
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

// The tax of one tax name (its record in the TXP buffer) for the check;
// false when no line is written.
bool tax_of(Session& s, const std::string& name, const std::string& employee_cd, double gross,
            const std::string& period, double* out) {
  // A W-4 of 2020 or later under the annual percentage method. A table
  // that cannot be read withholds nothing and says why on the form.
  std::string method, why;
  double joint = 0, other = 0;
  W4 w4;
  int rc = tax_method(s, name, &method, &joint, &other, &why);
  if (rc == 0 && method == kMethodPercentage) rc = employee_w4(s, employee_cd, name, &w4, &why);
  if (rc == 0 && method == kMethodPercentage && w4.new_form) {
    Worksheet1A k;
    rc = worksheet_for(s, name, w4, gross, period, &k, &why);
    if (rc == 0) {
      *out = k.l4b;
      return true;
    }
  }
  if (rc) {
    s.MESSAGE = why.substr(0, 30);
    return false;
  }
  double wage = gross;
  double std_ded = s.MST.FILESTAT == "S" ? s.TXP.STDDEDS.value() : s.MST.FILESTAT == "M" ? s.TXP.STDDEDM.value() : 0;
  std_ded = cents(per_period(std_ded, period));
  if (!(wage > std_ded)) return false;
  wage = cents(wage - std_ded);
  double exempt = cents(per_period(s.TXP.AMTEXEMP, period));
  exempt = cents(exempt * s.MST.TAXEXEMPTS.value());
  if (!(wage > exempt)) return false;
  wage = cents(wage - exempt);

  double tax = 0;
  const std::string status = upper(s.MST.FILESTAT.view());
  s.TAX.clear();
  s.TAX.TAXTYPE = name;
  s.TAX.FSTATUS = s.MST.FILESTAT;
  s.TAX.LOWLIMIT = 0;
  s.TAX.set(s.TAX.KEY);
  for (s.TAX.next(); s.TAX.error() == 0; s.TAX.next()) {
    if (upper(s.TAX.TAXTYPE.view()) != upper(name) || upper(s.TAX.FSTATUS.view()) != status) break;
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
  *out = tax;
  return true;
}

}  // namespace

void TAXCALC(Session& s) {
  const double gross = s.TRN.GROSS;
  const double ytd = s.MST.GROSS_TODT;
  const std::string period = s.MST.SALPERIOD.str();

  s.TRN.SUTAEXEMPT = above_base(gross, ytd, s.PRM.SUTALIMIT.value());
  s.TRN.FUTAEXEMPT = above_base(gross, ytd, s.PRM.FUTALIMIT.value());

  double fica = wage_base_tax(gross, ytd, s.PRM.FICALIMIT.value(), s.PRM.FICARATE, s.TRN.FICAEXEMPT);
  if (fica != 0) add_check_line(s, "T", "SO SEC", fica);
  s.TRN.TOTDED += fica;
  s.TRN.NETAMT -= fica;
  double medi = wage_base_tax(gross, ytd, s.PRM.MEDILIMIT.value(), s.PRM.MEDICRATE, s.TRN.MEDIEXEMPT);
  if (medi != 0) add_check_line(s, "T", "MEDI", medi);
  s.TRN.TOTDED += medi;
  s.TRN.NETAMT -= medi;

  // The taxes assigned to the employee, by tax name.
  const std::string employee = upper(s.TRN.CD.view());
  const std::string employee_cd = s.TRN.CD.str();
  s.MTX.clear();
  s.MTX.CD = s.TRN.CD;
  s.MTX.set(s.MTX.MTXKEY);
  for (s.MTX.next(); s.MTX.error() == 0 && upper(s.MTX.CD.view()) == employee; s.MTX.next()) {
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
      s.MESSAGE = ("TXP: " + s.TXP.error_text()).substr(0, 30);
      continue;
    }
    double tax = 0;
    const bool line = tax_of(s, name, employee_cd, gross, period, &tax);
    s.TXP.release();
    if (line) withhold(s, name, tax);
  }
}

}  // namespace pay
