#include "reports/efw2_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "data/dates.h"
#include "data/range_cursor.h"
#include "output/output.h"
#include "output/report_file.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "reports/legal_name.h"
#include "reports/tax_common.h"
#include "reports/taxsums.h"

namespace pay {

namespace {

Status refused(std::string text) { return Status::Error(kEfw2Refused, std::move(text)); }

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A record's text as the file builder takes it: UTF-8, no blanks around it.
std::string utf8(std::string_view cp437) { return cp437_to_utf8(trim_blanks(cp437)); }

// The digits of an SSN or EIN as typed ("123-45-6789", "12-3456789"):
// hyphens and blanks dropped, anything else kept for the check to refuse.
std::string number_of(std::string_view typed) {
  std::string d;
  for (char c : typed)
    if (c != '-' && c != ' ') d += c;
  return d;
}

// A ZIP code as the records keep it, "12345" or "12345-6789".
void split_zip(std::string_view zip, Efw2Address* a) {
  const std::string z(trim_blanks(zip));
  const size_t dash = z.find('-');
  a->zip = trim_blanks(z.substr(0, dash));
  a->zip4 = dash == std::string::npos ? std::string() : std::string(trim_blanks(z.substr(dash + 1)));
}

Efw2Address company_address(const PrmRec& prm) {
  Efw2Address a;
  a.delivery = utf8(prm.ADD1.view());
  a.city = utf8(prm.CITY.view());
  a.state = utf8(prm.STATE.view());
  split_zip(prm.ZIP.view(), &a);
  return a;
}

Efw2Employee employee_of(const PersonSums& p, const LgnRec& n) {
  Efw2Employee e;
  e.ssn = number_of(trim_blanks(p.card.SSNO.view()));
  e.first = utf8(n.FIRST.view());
  e.middle = utf8(n.MIDDLE.view());
  e.last = utf8(n.LAST.view());
  e.suffix = utf8(n.SUFFIX.view());
  e.address.location = utf8(n.LOCATION.view());
  e.address.delivery = utf8(n.DELIVERY.view());
  e.address.city = utf8(n.CITY.view());
  e.address.state = utf8(n.STATE.view());
  e.address.zip = utf8(n.ZIP.view());
  e.address.zip4 = utf8(n.ZIP4.view());
  e.wages = p.wages;
  e.fed = p.fed;
  e.so_sec_wages = p.so_sec_wages;
  e.so_sec_tax = p.so_sec;
  e.medi_wages = p.medi_wages;
  e.medi_tax = p.medi;
  // The program keeps no part of the wages exempt from the state's tax.
  e.state_wages = p.wages;
  e.state_tax = p.state;
  return e;
}

// A card with nothing for the year has no W-2 to file.
bool paid_in_year(const PersonSums& p) {
  return p.wages != 0 || p.fed != 0 || p.so_sec != 0 || p.medi != 0 || p.state != 0;
}

// "employee AH (ALICE HOURLY)": how a refusal names the card it is about.
std::string who(const MstRec& card) { return "employee " + utf8(card.CD.view()) + " (" + utf8(card.NM.view()) + ")"; }

Status io_error(const IoStatus& io) {
  return Status::Error(kSystemError, io.err == ENOSPC ? "The disk is full" : std::strerror(io.err));
}

}  // namespace

Status read_submitter(Session& s, SubRec* out) {
  s.SUB.get(1);
  if (s.SUB.error() == kRecordNotFound) {
    s.SUB.clear();
    s.SUB.KINDEMP = "N";
    *out = s.SUB.rec();
    return Status();
  }
  if (s.SUB.error()) return status_of(s.SUB);
  *out = s.SUB.rec();
  return Status();
}

Status check_user_id_entry(std::string_view user_id) {
  if (check_user_id(trim_blanks(user_id)).ok()) return Status();
  return refused("User ID: 8 Letters Or Digits");
}

Status check_email_entry(std::string_view email) {
  if (check_email(trim_blanks(email)).ok()) return Status();
  return refused("E-mail Address Needs An @");
}

Status check_resubmission_entry(std::string_view resub, std::string_view wfid) {
  const std::string_view r = trim_blanks(resub);
  if (r != "Y" && r != "N") return refused("Enter Y or N");
  if (r == "Y" && trim_blanks(wfid).empty()) return refused("A Resubmission Needs Its WFID");
  return Status();
}

Status check_kind_of_employer_entry(std::string_view kind) {
  const std::string_view k = trim_blanks(kind);
  if (k.size() != 1 || std::string_view("FSTYN").find(k[0]) == std::string_view::npos)
    return refused("Enter F, S, T, Y or N");
  return Status();
}

Status check_state_code_entry(std::string_view code) {
  const std::string_view c = trim_blanks(code);
  if (c.empty() || (c.size() == 2 && all_digits(c))) return Status();
  return refused("State Code: Blank Or 2 Digits");
}

Status check_submitter(const SubRec& sub) {
  for (const Status& st :
       {check_user_id_entry(sub.USERID.view()), check_email_entry(sub.EMAIL.view()),
        check_resubmission_entry(sub.RESUB.view(), sub.WFID.view()), check_kind_of_employer_entry(sub.KINDEMP.view()),
        check_state_code_entry(sub.STATECODE.view())})
    if (!st.ok()) return st.with_context("submitter");
  return Status();
}

Status efw2_file(Session& s, std::string_view year, std::string* file, Efw2Totals* totals) {
  if (year.size() != 2 || !all_digits(year)) return refused("no pay check of a year to report");
  if (Status st = read_company(s); !st.ok()) return st;
  const PrmRec prm = s.PRM.rec();
  SubRec sub;
  if (Status st = read_submitter(s, &sub); !st.ok()) return st;
  if (Status st = check_submitter(sub); !st.ok()) return st;

  Efw2Submitter submitter;
  submitter.ein = number_of(trim_blanks(prm.EMPIDNO.view()));
  submitter.user_id = utf8(sub.USERID.view());
  submitter.name = utf8(prm.CONM.view());
  submitter.address = company_address(prm);
  submitter.contact_name = utf8(sub.CONTACT.view());
  submitter.phone = utf8(sub.PHONE.view());
  submitter.phone_ext = utf8(sub.PHONEEXT.view());
  submitter.email = utf8(sub.EMAIL.view());
  submitter.resubmission = sub.RESUB == "Y";
  if (submitter.resubmission) submitter.resub_wfid = utf8(sub.WFID.view());

  Efw2Employer employer;
  employer.ein = submitter.ein;
  employer.name = submitter.name;
  employer.address = submitter.address;
  employer.tax_year = std::to_string(full_year((year[0] - '0') * 10 + (year[1] - '0')));
  employer.kind_of_employer = sub.KINDEMP.view()[0];
  employer.employment_code = 'R';
  // State records only for a company with a state tax (its state set up).
  if (!prm.STATE.blank() && !sub.STATECODE.blank()) {
    employer.state_code = utf8(sub.STATECODE.view());
    employer.state_account = utf8(sub.STATEID.view());
  }

  const SumsPeople sums = sums_people(s, "E", year);
  if (!sums.status.ok()) return sums.status;
  std::vector<Efw2Employee> people;
  Efw2Totals t;
  for (const PersonSums& p : sums.people) {
    if (!paid_in_year(p)) continue;
    LgnRec name;
    if (Status st = read_legal_name(s, p.card, &name); !st.ok()) return st.with_context(who(p.card));
    if (name.FIRST.blank() || name.LAST.blank())
      return refused(who(p.card) + ": the legal name needs a first and a last name");
    if (Status st = check_ssn(number_of(trim_blanks(p.card.SSNO.view()))); !st.ok())
      return st.with_context(who(p.card));
    people.push_back(employee_of(p, name));
    ++t.employees;
    t.wages += p.wages;
    t.fed += p.fed;
    t.so_sec_wages += p.so_sec_wages;
    t.so_sec_tax += p.so_sec;
    t.medi_wages += p.medi_wages;
    t.medi_tax += p.medi;
  }
  std::string out;
  if (Status st = write_efw2(submitter, employer, people, &out); !st.ok()) return st;
  *file = std::move(out);
  *totals = t;
  return Status();
}

Status save_efw2_file(Session& s, std::string* name, std::string_view contents) {
  if (Status st = FILEVALID(s, name); !st.ok()) return st;
  // A new file may be read by the payroll's group, not by others: it holds
  // social security numbers. A file replaced keeps its mode.
  if (IoStatus io = replace_whole_file(*s.env, report_path(s, *name), contents, 0640, false); !io.ok())
    return io_error(io);
  return Status();
}

}  // namespace pay
