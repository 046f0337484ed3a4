// The EFW2 file: the field positions and lengths are those of the SSA's
// "Specifications for Filing Forms W-2 Electronically (EFW2)", counted from 1
// as that publication counts them.
#include "reports/efw2.h"

#include <cstdio>
#include <string>
#include <utility>

#include "reports/fixed_record.h"

namespace pay {
namespace {

constexpr int kRecordLength = 512;

using Field = FixedField;

// RA: submitter record.
namespace ra {
constexpr Field kId{.pos = 1, .len = 2};
constexpr Field kEin{.pos = 3, .len = 9};
constexpr Field kUserId{.pos = 12, .len = 8};
constexpr Field kResub{.pos = 29, .len = 1};
constexpr Field kResubWfid{.pos = 30, .len = 6};
constexpr Field kSoftwareCode{.pos = 36, .len = 2};
constexpr Field kCompanyName{.pos = 38, .len = 57};
constexpr Field kCompanyLocation{.pos = 95, .len = 22};
constexpr Field kCompanyDelivery{.pos = 117, .len = 22};
constexpr Field kCompanyCity{.pos = 139, .len = 22};
constexpr Field kCompanyState{.pos = 161, .len = 2};
constexpr Field kCompanyZip{.pos = 163, .len = 5};
constexpr Field kCompanyZip4{.pos = 168, .len = 4};
constexpr Field kSubmitterName{.pos = 217, .len = 57};
constexpr Field kSubmitterLocation{.pos = 274, .len = 22};
constexpr Field kSubmitterDelivery{.pos = 296, .len = 22};
constexpr Field kSubmitterCity{.pos = 318, .len = 22};
constexpr Field kSubmitterState{.pos = 340, .len = 2};
constexpr Field kSubmitterZip{.pos = 342, .len = 5};
constexpr Field kSubmitterZip4{.pos = 347, .len = 4};
constexpr Field kContactName{.pos = 396, .len = 27};
constexpr Field kContactPhone{.pos = 423, .len = 15};
constexpr Field kContactPhoneExt{.pos = 438, .len = 5};
constexpr Field kContactEmail{.pos = 446, .len = 40};
constexpr Field kPreparerCode{.pos = 500, .len = 1};
}  // namespace ra

// RE: employer record.
namespace re {
constexpr Field kId{.pos = 1, .len = 2};
constexpr Field kTaxYear{.pos = 3, .len = 4};
constexpr Field kEin{.pos = 8, .len = 9};
constexpr Field kTerminating{.pos = 26, .len = 1};
constexpr Field kName{.pos = 40, .len = 57};
constexpr Field kLocation{.pos = 97, .len = 22};
constexpr Field kDelivery{.pos = 119, .len = 22};
constexpr Field kCity{.pos = 141, .len = 22};
constexpr Field kState{.pos = 163, .len = 2};
constexpr Field kZip{.pos = 165, .len = 5};
constexpr Field kZip4{.pos = 170, .len = 4};
constexpr Field kKindOfEmployer{.pos = 174, .len = 1};
constexpr Field kEmploymentCode{.pos = 219, .len = 1};
constexpr Field kThirdPartySickPay{.pos = 221, .len = 1};
}  // namespace re

// RW: employee wage record. The amounts this program does not keep (tips,
// deferrals, benefits) are written as zeros, as the publication asks of an
// amount that does not apply.
namespace rw {
constexpr Field kId{.pos = 1, .len = 2};
constexpr Field kSsn{.pos = 3, .len = 9};
constexpr Field kFirst{.pos = 12, .len = 15};
constexpr Field kMiddle{.pos = 27, .len = 15};
constexpr Field kLast{.pos = 42, .len = 20};
constexpr Field kSuffix{.pos = 62, .len = 4};
constexpr Field kLocation{.pos = 66, .len = 22};
constexpr Field kDelivery{.pos = 88, .len = 22};
constexpr Field kCity{.pos = 110, .len = 22};
constexpr Field kState{.pos = 132, .len = 2};
constexpr Field kZip{.pos = 134, .len = 5};
constexpr Field kZip4{.pos = 139, .len = 4};
constexpr Field kWages{.pos = 188, .len = 11};
constexpr Field kFed{.pos = 199, .len = 11};
constexpr Field kSoSecWages{.pos = 210, .len = 11};
constexpr Field kSoSecTax{.pos = 221, .len = 11};
constexpr Field kMediWages{.pos = 232, .len = 11};
constexpr Field kMediTax{.pos = 243, .len = 11};
constexpr Field kSoSecTips{.pos = 254, .len = 11};
constexpr Field kDependentCare{.pos = 276, .len = 11};
constexpr Field k401k{.pos = 287, .len = 11};
constexpr Field k403b{.pos = 298, .len = 11};
constexpr Field k408k6{.pos = 309, .len = 11};
constexpr Field k457b{.pos = 320, .len = 11};
constexpr Field k501c18d{.pos = 331, .len = 11};
constexpr Field kNonqual457{.pos = 353, .len = 11};
constexpr Field kHsa{.pos = 364, .len = 11};
constexpr Field kNonqualNot457{.pos = 375, .len = 11};
constexpr Field kCombatPay{.pos = 386, .len = 11};
constexpr Field kGroupTermLife{.pos = 408, .len = 11};
constexpr Field kStockOptions{.pos = 419, .len = 11};
constexpr Field k409a{.pos = 430, .len = 11};
constexpr Field kRoth401k{.pos = 441, .len = 11};
constexpr Field kRoth403b{.pos = 452, .len = 11};
constexpr Field kHealthCoverage{.pos = 463, .len = 11};
constexpr Field kQsehra{.pos = 474, .len = 11};
constexpr Field kStatutoryEmployee{.pos = 486, .len = 1};
constexpr Field kRetirementPlan{.pos = 488, .len = 1};
constexpr Field kThirdPartySickPay{.pos = 489, .len = 1};
// The amounts written as zeros, in the order of the record.
constexpr Field kZeroAmounts[] = {kSoSecTips, kDependentCare,  k401k,         k403b, k408k6,
                                  k457b,      k501c18d,        kNonqual457,   kHsa,  kNonqualNot457,
                                  kCombatPay, kGroupTermLife,  kStockOptions, k409a, kRoth401k,
                                  kRoth403b,  kHealthCoverage, kQsehra};
}  // namespace rw

// RS: state record (its state fields are the states' own; these are the
// ones of the publication's state wage and tax block).
namespace rs {
constexpr Field kId{.pos = 1, .len = 2};
constexpr Field kStateCode{.pos = 3, .len = 2};
constexpr Field kSsn{.pos = 10, .len = 9};
constexpr Field kFirst{.pos = 19, .len = 15};
constexpr Field kMiddle{.pos = 34, .len = 15};
constexpr Field kLast{.pos = 49, .len = 20};
constexpr Field kSuffix{.pos = 69, .len = 4};
constexpr Field kLocation{.pos = 73, .len = 22};
constexpr Field kDelivery{.pos = 95, .len = 22};
constexpr Field kCity{.pos = 117, .len = 22};
constexpr Field kState{.pos = 139, .len = 2};
constexpr Field kZip{.pos = 141, .len = 5};
constexpr Field kZip4{.pos = 146, .len = 4};
constexpr Field kStateAccount{.pos = 248, .len = 20};
constexpr Field kStateCode2{.pos = 274, .len = 2};
constexpr Field kStateWages{.pos = 276, .len = 11};
constexpr Field kStateTax{.pos = 287, .len = 11};
}  // namespace rs

// RT: total record, the sums of the RW records since the RE. Its totals
// do not follow the order of the RW amounts everywhere.
namespace rt {
constexpr Field kId{.pos = 1, .len = 2};
constexpr Field kCount{.pos = 3, .len = 7};
constexpr Field kWages{.pos = 10, .len = 15};
constexpr Field kFed{.pos = 25, .len = 15};
constexpr Field kSoSecWages{.pos = 40, .len = 15};
constexpr Field kSoSecTax{.pos = 55, .len = 15};
constexpr Field kMediWages{.pos = 70, .len = 15};
constexpr Field kMediTax{.pos = 85, .len = 15};
constexpr Field kSoSecTips{.pos = 100, .len = 15};
constexpr Field kDependentCare{.pos = 130, .len = 15};
constexpr Field k401k{.pos = 145, .len = 15};
constexpr Field k403b{.pos = 160, .len = 15};
constexpr Field k408k6{.pos = 175, .len = 15};
constexpr Field k457b{.pos = 190, .len = 15};
constexpr Field k501c18d{.pos = 205, .len = 15};
constexpr Field kNonqual457{.pos = 235, .len = 15};
constexpr Field kHsa{.pos = 250, .len = 15};
constexpr Field kNonqualNot457{.pos = 265, .len = 15};
constexpr Field kCombatPay{.pos = 280, .len = 15};
constexpr Field kHealthCoverage{.pos = 295, .len = 15};
constexpr Field kGroupTermLife{.pos = 310, .len = 15};
// The tax a third party withheld from sick pay: a total of its own, with no
// RW field behind it.
constexpr Field kSickPayTax{.pos = 325, .len = 15};
constexpr Field kStockOptions{.pos = 340, .len = 15};
constexpr Field k409a{.pos = 355, .len = 15};
constexpr Field kRoth401k{.pos = 370, .len = 15};
constexpr Field kRoth403b{.pos = 385, .len = 15};
constexpr Field kQsehra{.pos = 400, .len = 15};
constexpr Field kZeroAmounts[] = {kSoSecTips, kDependentCare,  k401k,          k403b,       k408k6,
                                  k457b,      k501c18d,        kNonqual457,    kHsa,        kNonqualNot457,
                                  kCombatPay, kHealthCoverage, kGroupTermLife, kSickPayTax, kStockOptions,
                                  k409a,      kRoth401k,       kRoth403b,      kQsehra};
}  // namespace rt

// RV: state total record. The publication fixes only its identifier and
// leaves the rest of the record to the states.
namespace rv {
constexpr Field kId{.pos = 1, .len = 2};
}  // namespace rv

// RF: final record.
namespace rf {
constexpr Field kId{.pos = 1, .len = 2};
constexpr Field kCount{.pos = 8, .len = 9};
}  // namespace rf

Status refused(std::string text) { return Status::Error(kEfw2Refused, std::move(text)); }

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// What a text field may hold besides upper-case letters and spaces.
enum class TextKind {
  kPersonName,  // hyphen, apostrophe; periods and commas are dropped
  kGeneral,     // digits and & , - . / # '
};

// The plain letter of the Latin-1 letters (U+00C0 to U+00FF) as UTF-8
// writes them after 0xC3 (0x80 to 0xBF, the code point less 0xC0 plus 0x80),
// upper case; 0 where there is none (the multiplication and division signs).
constexpr char kLatin1Letters[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTY";

std::string describe(unsigned char c) {
  char buf[16];
  if (c >= 0x21 && c < 0x7F)
    std::snprintf(buf, sizeof buf, "\"%c\"", c);
  else
    std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// `in` in the characters the file allows, upper case, without leading and
// trailing blanks: lower case raised, accented letters made plain, a tab
// made a blank; anything else refused with the character named.
Status clean_text(std::string_view in, TextKind kind, std::string* out) {
  std::string s;
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 'a' && c <= 'z') {
      s += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '\'') {
      s += static_cast<char>(c);
    } else if (c == '\t') {
      s += ' ';
    } else if (kind == TextKind::kPersonName && (c == '.' || c == ',')) {
      continue;
    } else if (kind == TextKind::kGeneral &&
               ((c >= '0' && c <= '9') || c == '&' || c == ',' || c == '.' || c == '/' || c == '#')) {
      s += static_cast<char>(c);
    } else if (c == 0xC3 && i + 1 < in.size()) {
      unsigned char d = static_cast<unsigned char>(in[i + 1]);
      char plain = d >= 0x80 && d <= 0xBF ? kLatin1Letters[d - 0x80] : 0;
      if (plain == 0) return refused("the character " + describe(c) + " " + describe(d) + " is not allowed");
      if (plain == 'S' && d == 0x9F)
        s += "SS";  // sharp s
      else
        s += plain;
      ++i;
    } else {
      return refused("the character " + describe(c) + " is not allowed");
    }
  }
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) {
    out->clear();
    return Status();
  }
  size_t e = s.find_last_not_of(' ');
  *out = s.substr(b, e - b + 1);
  return Status();
}

// One record being filled: blanks until a field is written.
class Record : public FixedRecord {
 public:
  Record(Field type_field, std::string_view type) : FixedRecord(kRecordLength, type_field, type) {}
};

// Writes the cleaned text of `in` into `f`, or says which field refused it.
class Writer {
 public:
  explicit Writer(std::string who) : who_(std::move(who)) {}
  void text(Record& r, Field f, std::string_view in, TextKind kind, const char* field) {
    if (!st_.ok()) return;
    std::string s;
    Status c = clean_text(in, kind, &s);
    if (!c.ok()) {
      st_ = c.with_context(who_ + ", " + field);
      return;
    }
    r.put(f, s);
  }
  void digits(Record& r, Field f, std::string_view in, const char* field) {
    if (!st_.ok()) return;
    if (!all_digits(in) || static_cast<int>(in.size()) > f.len) {
      st_ = refused(who_ + ", " + field + ": \"" + std::string(in) + "\" is not " + std::to_string(f.len) +
                    " digits or fewer");
      return;
    }
    r.put(f, in);
  }
  // Digits filling the field, or nothing (a field left blank).
  void whole(Record& r, Field f, std::string_view in, const char* field) {
    if (!st_.ok()) return;
    if (!in.empty() && (!all_digits(in) || static_cast<int>(in.size()) != f.len)) {
      st_ = refused(who_ + ", " + field + ": \"" + std::string(in) + "\" is not " + std::to_string(f.len) + " digits");
      return;
    }
    r.put(f, in);
  }
  void amount(Record& r, Field f, Cents c, const char* field) {
    if (!st_.ok()) return;
    if (!r.put_number(f, c))
      st_ = refused(who_ + ", " + field + ": " + std::to_string(c) + " cents is negative or too large for the file");
  }
  void check(const Status& s) {
    if (st_.ok() && !s.ok()) st_ = s.with_context(who_);
  }
  void address(Record& r, Field loc, Field del, Field city, Field state, Field zip, Field zip4, const Efw2Address& a) {
    text(r, loc, a.location, TextKind::kGeneral, "location address");
    text(r, del, a.delivery, TextKind::kGeneral, "delivery address");
    text(r, city, a.city, TextKind::kGeneral, "city");
    text(r, state, a.state, TextKind::kGeneral, "state");
    whole(r, zip, a.zip, "ZIP code");
    whole(r, zip4, a.zip4, "ZIP code extension");
  }
  const Status& status() const { return st_; }

 private:
  std::string who_;
  Status st_;
};

std::string person_name(const Efw2Employee& p) {
  std::string n = p.first;
  if (!p.middle.empty()) n += " " + p.middle;
  n += " " + p.last;
  if (!p.suffix.empty()) n += " " + p.suffix;
  return n;
}

// The phone number's digits; blanks, hyphens, periods and parentheses are
// dropped, anything else refused.
Status phone_digits(std::string_view in, std::string* out) {
  std::string d;
  for (char c : in) {
    if (c >= '0' && c <= '9')
      d += c;
    else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')')
      return refused("contact phone: the character " + describe(static_cast<unsigned char>(c)) + " is not allowed");
  }
  *out = d;
  return Status();
}

Status write_ra(const Efw2Submitter& sub, std::string* file) {
  Writer w("submitter " + sub.name);
  w.check(check_ein(sub.ein));
  w.check(check_user_id(sub.user_id));
  w.check(check_email(sub.email));
  Record r(ra::kId, "RA");
  w.digits(r, ra::kEin, sub.ein, "EIN");
  w.text(r, ra::kUserId, sub.user_id, TextKind::kGeneral, "user ID");
  r.put(ra::kResub, sub.resubmission ? "1" : "0");
  if (sub.resubmission) {
    if (sub.resub_wfid.empty()) w.check(refused("a resubmission needs the WFID of the file it replaces"));
    w.text(r, ra::kResubWfid, sub.resub_wfid, TextKind::kGeneral, "resubmission WFID");
  }
  r.put(ra::kSoftwareCode, "98");  // the employer's own program
  w.text(r, ra::kCompanyName, sub.name, TextKind::kGeneral, "name");
  w.address(r, ra::kCompanyLocation, ra::kCompanyDelivery, ra::kCompanyCity, ra::kCompanyState, ra::kCompanyZip,
            ra::kCompanyZip4, sub.address);
  w.text(r, ra::kSubmitterName, sub.name, TextKind::kGeneral, "name");
  w.address(r, ra::kSubmitterLocation, ra::kSubmitterDelivery, ra::kSubmitterCity, ra::kSubmitterState,
            ra::kSubmitterZip, ra::kSubmitterZip4, sub.address);
  w.text(r, ra::kContactName, sub.contact_name, TextKind::kGeneral, "contact name");
  std::string phone;
  w.check(phone_digits(sub.phone, &phone));
  w.digits(r, ra::kContactPhone, phone, "contact phone");
  w.digits(r, ra::kContactPhoneExt, sub.phone_ext, "contact phone extension");
  if (w.status().ok()) {
    bool ascii = sub.email.size() <= static_cast<size_t>(ra::kContactEmail.len);
    for (char c : sub.email) ascii = ascii && c > ' ' && c < 0x7F;
    if (!ascii) w.check(refused("e-mail \"" + sub.email + "\" has a character not allowed or is too long"));
    r.put(ra::kContactEmail, sub.email);
  }
  r.put(ra::kPreparerCode, "L");  // prepared by the employer itself
  if (!w.status().ok()) return w.status();
  r.append_to(file);
  return Status();
}

Status write_re(const Efw2Employer& er, std::string* file) {
  Writer w("employer " + er.name);
  w.check(check_ein(er.ein));
  if (er.tax_year.size() != 4 || !all_digits(er.tax_year))
    w.check(refused("tax year \"" + er.tax_year + "\" is not four digits"));
  if (std::string_view("FSTYN").find(er.kind_of_employer) == std::string_view::npos)
    w.check(refused(std::string("kind of employer \"") + er.kind_of_employer + "\" is not F, S, T, Y or N"));
  if (std::string_view("AHMQRX").find(er.employment_code) == std::string_view::npos)
    w.check(refused(std::string("employment code \"") + er.employment_code + "\" is not A, H, M, Q, R or X"));
  if (!er.state_code.empty() && (er.state_code.size() != 2 || !all_digits(er.state_code)))
    w.check(refused("state code \"" + er.state_code + "\" is not two digits"));
  Record r(re::kId, "RE");
  w.digits(r, re::kTaxYear, er.tax_year, "tax year");
  w.digits(r, re::kEin, er.ein, "EIN");
  r.put(re::kTerminating, "0");
  w.text(r, re::kName, er.name, TextKind::kGeneral, "name");
  w.address(r, re::kLocation, re::kDelivery, re::kCity, re::kState, re::kZip, re::kZip4, er.address);
  r.put(re::kKindOfEmployer, std::string(1, er.kind_of_employer));
  r.put(re::kEmploymentCode, std::string(1, er.employment_code));
  r.put(re::kThirdPartySickPay, "0");
  if (!w.status().ok()) return w.status();
  r.append_to(file);
  return Status();
}

struct Names {
  std::string first, middle, last, suffix;
};

Status write_rw(const Efw2Employee& p, const Names& n, std::string* file) {
  Writer w("employee " + person_name(p));
  Record r(rw::kId, "RW");
  w.digits(r, rw::kSsn, p.ssn, "SSN");
  r.put(rw::kFirst, n.first);
  r.put(rw::kMiddle, n.middle);
  r.put(rw::kLast, n.last);
  r.put(rw::kSuffix, n.suffix);
  w.address(r, rw::kLocation, rw::kDelivery, rw::kCity, rw::kState, rw::kZip, rw::kZip4, p.address);
  w.amount(r, rw::kWages, p.wages, "wages");
  w.amount(r, rw::kFed, p.fed, "federal income tax");
  w.amount(r, rw::kSoSecWages, p.so_sec_wages, "social security wages");
  w.amount(r, rw::kSoSecTax, p.so_sec_tax, "social security tax");
  w.amount(r, rw::kMediWages, p.medi_wages, "Medicare wages");
  w.amount(r, rw::kMediTax, p.medi_tax, "Medicare tax");
  for (Field f : rw::kZeroAmounts) r.put_number(f, 0);
  r.put(rw::kStatutoryEmployee, "0");
  r.put(rw::kRetirementPlan, "0");
  r.put(rw::kThirdPartySickPay, "0");
  if (!w.status().ok()) return w.status();
  r.append_to(file);
  return Status();
}

Status write_rs(const Efw2Employer& er, const Efw2Employee& p, const Names& n, std::string* file) {
  Writer w("employee " + person_name(p));
  Record r(rs::kId, "RS");
  r.put(rs::kStateCode, er.state_code);
  w.digits(r, rs::kSsn, p.ssn, "SSN");
  r.put(rs::kFirst, n.first);
  r.put(rs::kMiddle, n.middle);
  r.put(rs::kLast, n.last);
  r.put(rs::kSuffix, n.suffix);
  w.address(r, rs::kLocation, rs::kDelivery, rs::kCity, rs::kState, rs::kZip, rs::kZip4, p.address);
  w.text(r, rs::kStateAccount, er.state_account, TextKind::kGeneral, "state employer account");
  r.put(rs::kStateCode2, er.state_code);
  w.amount(r, rs::kStateWages, p.state_wages, "state wages");
  w.amount(r, rs::kStateTax, p.state_tax, "state income tax");
  if (!w.status().ok()) return w.status();
  r.append_to(file);
  return Status();
}

struct Totals {
  Cents wages = 0, fed = 0, so_sec_wages = 0, so_sec_tax = 0, medi_wages = 0, medi_tax = 0;
};

Status write_rt(size_t count, const Totals& t, std::string* file) {
  Writer w("totals");
  Record r(rt::kId, "RT");
  w.amount(r, rt::kCount, static_cast<Cents>(count), "number of employees");
  w.amount(r, rt::kWages, t.wages, "wages");
  w.amount(r, rt::kFed, t.fed, "federal income tax");
  w.amount(r, rt::kSoSecWages, t.so_sec_wages, "social security wages");
  w.amount(r, rt::kSoSecTax, t.so_sec_tax, "social security tax");
  w.amount(r, rt::kMediWages, t.medi_wages, "Medicare wages");
  w.amount(r, rt::kMediTax, t.medi_tax, "Medicare tax");
  for (Field f : rt::kZeroAmounts) r.put_number(f, 0);
  if (!w.status().ok()) return w.status();
  r.append_to(file);
  return Status();
}

}  // namespace

Status check_ssn(std::string_view ssn) {
  std::string shown = "SSN \"" + std::string(ssn) + "\"";
  if (ssn.size() != 9 || !all_digits(ssn)) return refused(shown + " is not nine digits");
  std::string_view area = ssn.substr(0, 3), group = ssn.substr(3, 2), serial = ssn.substr(5, 4);
  if (area == "000" || area == "666" || area[0] == '9')
    return refused(shown + " is not issued: its first three digits are never " + std::string(area));
  if (group == "00") return refused(shown + " is not issued: its middle two digits are never 00");
  if (serial == "0000") return refused(shown + " is not issued: its last four digits are never 0000");
  return Status();
}

Status check_ein(std::string_view ein) {
  if (ein.size() != 9 || !all_digits(ein)) return refused("EIN \"" + std::string(ein) + "\" is not nine digits");
  return Status();
}

Status check_email(std::string_view email) {
  size_t at = email.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == email.size())
    return refused("e-mail \"" + std::string(email) + "\" is not an address with an @");
  return Status();
}

Status check_user_id(std::string_view user_id) {
  bool ok = user_id.size() == 8;
  for (char c : user_id) ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  if (!ok) return refused("user ID \"" + std::string(user_id) + "\" is not eight letters and digits");
  return Status();
}

Status write_efw2(const Efw2Submitter& sub, const Efw2Employer& er, const std::vector<Efw2Employee>& people,
                  std::string* file) {
  std::string out;
  if (Status s = write_ra(sub, &out); !s.ok()) return s;
  if (Status s = write_re(er, &out); !s.ok()) return s;
  // The SSA takes no employer without employees.
  if (people.empty()) return refused("employer " + er.name + ": no employees to report");
  const bool state = !er.state_code.empty();
  Totals t;
  for (const Efw2Employee& p : people) {
    std::string who = "employee " + person_name(p);
    if (Status s = check_ssn(p.ssn); !s.ok()) return s.with_context(who);
    Names n;
    const std::pair<const std::string*, std::string*> name_fields[] = {
        {&p.first, &n.first}, {&p.middle, &n.middle}, {&p.last, &n.last}, {&p.suffix, &n.suffix}};
    const char* field_names[] = {"first name", "middle name", "last name", "suffix"};
    for (size_t i = 0; i < 4; ++i)
      if (Status s = clean_text(*name_fields[i].first, TextKind::kPersonName, name_fields[i].second); !s.ok())
        return s.with_context(who + ", " + field_names[i]);
    if (n.first.empty() || n.last.empty()) return refused(who + ": the first and last names are needed");
    if (Status s = write_rw(p, n, &out); !s.ok()) return s;
    // Each RS follows its RW.
    if (state)
      if (Status s = write_rs(er, p, n, &out); !s.ok()) return s;
    t.wages += p.wages;
    t.fed += p.fed;
    t.so_sec_wages += p.so_sec_wages;
    t.so_sec_tax += p.so_sec_tax;
    t.medi_wages += p.medi_wages;
    t.medi_tax += p.medi_tax;
  }
  if (Status s = write_rt(people.size(), t, &out); !s.ok()) return s;
  if (state) Record(rv::kId, "RV").append_to(&out);
  Record final_record(rf::kId, "RF");
  if (!final_record.put_number(rf::kCount, static_cast<Cents>(people.size())))
    return refused("too many employees for one file");
  final_record.append_to(&out);
  *file = std::move(out);
  return Status();
}

}  // namespace pay
