// The NACHA file: the field positions and lengths are those of the NACHA
// Operating Rules, Appendix Three "ACH Record Format Specifications" (the
// file header, company/batch header, PPD entry detail, company/batch control
// and file control records), counted from 1 as the Rules count them.
//
// Line ends: the Rules fix the 94-character record and the blocking of ten
// records, not what separates the records. The upload services of the banks
// ask for each record on a line of its own and take CR LF (and most take a
// bare LF too); CR LF is what every one of them takes, so every record here
// ends with CR LF, the nines included.
#include "reports/nacha.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"
#include "reports/deposit.h"
#include "reports/fixed_record.h"

namespace pay {
namespace {

constexpr int kRecordLength = 94;
constexpr int kBlockingFactor = 10;

using Field = FixedField;

// 1: file header record.
namespace fh {
constexpr Field kType{.pos = 1, .len = 1};
constexpr Field kPriority{.pos = 2, .len = 2};
constexpr Field kDestination{.pos = 4, .len = 10};
constexpr Field kOrigin{.pos = 14, .len = 10};
constexpr Field kCreationDate{.pos = 24, .len = 6};
constexpr Field kCreationTime{.pos = 30, .len = 4};
constexpr Field kFileIdModifier{.pos = 34, .len = 1};
constexpr Field kRecordSize{.pos = 35, .len = 3};
constexpr Field kBlockingFactor{.pos = 38, .len = 2};
constexpr Field kFormatCode{.pos = 40, .len = 1};
constexpr Field kDestinationName{.pos = 41, .len = 23};
constexpr Field kOriginName{.pos = 64, .len = 23};
constexpr Field kReferenceCode{.pos = 87, .len = 8};
}  // namespace fh

// 5: company/batch header record.
namespace bh {
constexpr Field kType{.pos = 1, .len = 1};
constexpr Field kServiceClass{.pos = 2, .len = 3};
constexpr Field kCompanyName{.pos = 5, .len = 16};
constexpr Field kDiscretionary{.pos = 21, .len = 20};
constexpr Field kCompanyId{.pos = 41, .len = 10};
constexpr Field kEntryClass{.pos = 51, .len = 3};
constexpr Field kEntryDescription{.pos = 54, .len = 10};
constexpr Field kDescriptiveDate{.pos = 64, .len = 6};
constexpr Field kEffectiveDate{.pos = 70, .len = 6};
constexpr Field kSettlementDate{.pos = 76, .len = 3};  // the ACH operator fills it
constexpr Field kOriginatorStatus{.pos = 79, .len = 1};
constexpr Field kOdfi{.pos = 80, .len = 8};
constexpr Field kBatchNumber{.pos = 88, .len = 7};
}  // namespace bh

// 6: entry detail record, PPD.
namespace ed {
constexpr Field kType{.pos = 1, .len = 1};
constexpr Field kTransactionCode{.pos = 2, .len = 2};
constexpr Field kReceivingDfi{.pos = 4, .len = 8};
constexpr Field kCheckDigit{.pos = 12, .len = 1};
constexpr Field kAccount{.pos = 13, .len = 17};
constexpr Field kAmount{.pos = 30, .len = 10};
constexpr Field kIdNumber{.pos = 40, .len = 15};
constexpr Field kName{.pos = 55, .len = 22};
constexpr Field kDiscretionary{.pos = 77, .len = 2};
constexpr Field kAddendaIndicator{.pos = 79, .len = 1};
constexpr Field kTraceNumber{.pos = 80, .len = 15};
}  // namespace ed

// 8: company/batch control record.
namespace bc {
constexpr Field kType{.pos = 1, .len = 1};
constexpr Field kServiceClass{.pos = 2, .len = 3};
constexpr Field kEntryCount{.pos = 5, .len = 6};
constexpr Field kEntryHash{.pos = 11, .len = 10};
constexpr Field kDebitTotal{.pos = 21, .len = 12};
constexpr Field kCreditTotal{.pos = 33, .len = 12};
constexpr Field kCompanyId{.pos = 45, .len = 10};
constexpr Field kAuthentication{.pos = 55, .len = 19};  // blank
constexpr Field kReserved{.pos = 74, .len = 6};         // blank
constexpr Field kOdfi{.pos = 80, .len = 8};
constexpr Field kBatchNumber{.pos = 88, .len = 7};
}  // namespace bc

// 9: file control record.
namespace fc {
constexpr Field kType{.pos = 1, .len = 1};
constexpr Field kBatchCount{.pos = 2, .len = 6};
constexpr Field kBlockCount{.pos = 8, .len = 6};
constexpr Field kEntryCount{.pos = 14, .len = 8};
constexpr Field kEntryHash{.pos = 22, .len = 10};
constexpr Field kDebitTotal{.pos = 32, .len = 12};
constexpr Field kCreditTotal{.pos = 44, .len = 12};
constexpr Field kReserved{.pos = 56, .len = 39};  // blank
}  // namespace fc

// Transaction codes: checking 2x, savings 3x.
constexpr int kCredit = 2;   // a live credit
constexpr int kPrenote = 3;  // a credit prenote, amount zero
constexpr int kDebit = 7;    // a live debit

// Service class codes of the batch.
constexpr const char* kCreditsOnly = "220";
constexpr const char* kMixed = "200";

Status refused(std::string text) { return Status::Error(kAchRefused, std::move(text)); }

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The plain letter of the Latin-1 letters U+00C0 to U+00FF, upper case; 0
// where there is none (the multiplication and division signs).
constexpr char kLatin1Letters[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTY";

std::string describe(unsigned char c) {
  char buf[16];
  if (c >= 0x21 && c < 0x7F)
    std::snprintf(buf, sizeof buf, "\"%c\"", c);
  else
    std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// `in` (code page 437) in the characters the file's text fields take, upper
// case, without leading and trailing blanks: lower case raised, accented
// letters made plain, a tab made a blank. Letters, digits, blanks and
// & ' , - . / # are kept (what every bank takes in a name); anything else is
// refused with the character named.
Status clean_text(std::string_view in, std::string* out) {
  std::string s;
  for (unsigned char c : in) {
    if (c >= 'a' && c <= 'z') {
      s += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '&' || c == '\'' || c == ',' ||
               c == '-' || c == '.' || c == '/' || c == '#') {
      s += static_cast<char>(c);
    } else if (c == '\t') {
      s += ' ';
    } else if (c >= 0x80) {
      const char32_t u = to_unicode(c);
      const char plain = u >= 0xC0 && u <= 0xFF ? kLatin1Letters[u - 0xC0] : 0;
      if (plain == 0) return refused("the character " + describe(c) + " is not allowed");
      s += u == 0xDF ? std::string("SS") : std::string(1, plain);  // sharp s
    } else {
      return refused("the character " + describe(c) + " is not allowed");
    }
  }
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) {
    out->clear();
    return Status();
  }
  *out = s.substr(b, s.find_last_not_of(' ') - b + 1);
  return Status();
}

// One record being filled: blanks until a field is written.
class Record : public FixedRecord {
 public:
  Record(Field type_field, std::string_view type) : FixedRecord(kRecordLength, type_field, type) {}
};

// Fills fields of records, keeping the first refusal with who and which
// field it concerns.
class Writer {
 public:
  void text(Record& r, Field f, std::string_view in, const std::string& who, const char* field, bool required) {
    if (!st_.ok()) return;
    std::string s;
    Status c = clean_text(in, &s);
    if (c.ok() && required && s.empty()) c = refused("is blank");
    if (!c.ok()) {
      st_ = c.with_context(who + ", " + field);
      return;
    }
    r.put(f, s);
  }
  void number(Record& r, Field f, int64_t n, const std::string& who, const char* field) {
    if (!st_.ok()) return;
    if (!r.put_number(f, n))
      st_ = refused(who + ", " + field + ": " + std::to_string(n) + " is negative or too large for the file");
  }
  // A nine-digit routing number whose check digit is right.
  void routing(std::string_view rtn, const std::string& who, const char* field) {
    if (!st_.ok()) return;
    const Status c = check_routing(rtn);
    if (!c.ok()) st_ = refused(who + ", " + field + ": " + c.text());
  }
  // Any refusal (of the bank number checks too) as the file's own.
  void check(const Status& s, const std::string& who) {
    if (st_.ok() && !s.ok()) st_ = refused(who + ": " + s.text());
  }
  const Status& status() const { return st_; }

 private:
  Status st_;
};

// The first eight digits of a checked routing number, as a number.
int64_t dfi_of(std::string_view routing) { return std::stoll(std::string(routing.substr(0, 8))); }

int transaction_code(char type, int kind) { return (type == 'S' ? 30 : 20) + kind; }

}  // namespace

Status write_nacha(const AchCompany& co, const std::vector<AchEntry>& entries, std::string* file, AchTotals* totals) {
  Writer w;
  const std::string bank = "bank setup";
  w.routing(co.destination, bank, "immediate destination");
  w.routing(co.odfi, bank, "originating bank");
  if (co.balance) w.routing(co.balance_routing, bank, "company account's routing number");
  if (co.balance) w.check(check_account(co.balance_account), bank + ", company account");
  if (!w.status().ok()) return w.status();
  const std::string odfi8 = co.odfi.substr(0, 8);

  // Immediate origin: ten characters as the bank assigns them; nine digits
  // (a routing number or an EIN) get the leading blank of a routing number.
  std::string origin = co.origin;
  if (all_digits(origin) && origin.size() == 9) origin = " " + origin;
  if (origin.size() != 10 || origin.find_first_not_of(' ') == std::string::npos)
    w.check(refused("immediate origin: \"" + co.origin + "\" is not ten characters or nine digits"), bank);
  for (char c : origin)
    if (!(c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
      w.check(refused("immediate origin: the character " + describe(static_cast<unsigned char>(c)) + " is not allowed"),
              bank);
  auto six_digits = [&](const std::string& v, const char* field) {
    if (v.size() != 6 || !all_digits(v)) w.check(refused(std::string(field) + ": \"" + v + "\" is not YYMMDD"), bank);
  };
  six_digits(co.created, "creation date");
  six_digits(co.effective, "effective entry date");
  if (!co.descriptive_date.empty()) six_digits(co.descriptive_date, "descriptive date");
  if (co.created_time.size() != 4 || !all_digits(co.created_time))
    w.check(refused("creation time: \"" + co.created_time + "\" is not HHMM"), bank);
  if (!((co.file_id >= 'A' && co.file_id <= 'Z') || (co.file_id >= '0' && co.file_id <= '9')))
    w.check(refused("file ID modifier: not a capital letter or a digit"), bank);

  std::string out;
  AchTotals t;

  Record h(fh::kType, "1");
  h.put(fh::kPriority, "01");
  h.put(fh::kDestination, " " + co.destination);
  h.put(fh::kOrigin, origin);
  h.put(fh::kCreationDate, co.created);
  h.put(fh::kCreationTime, co.created_time);
  h.put(fh::kFileIdModifier, std::string(1, co.file_id));
  h.put(fh::kRecordSize, "094");
  h.put(fh::kBlockingFactor, "10");
  h.put(fh::kFormatCode, "1");
  w.text(h, fh::kDestinationName, co.destination_name, bank, "bank's name", false);
  w.text(h, fh::kOriginName, co.company_name, bank, "company name", true);
  h.put(fh::kReferenceCode, "");

  // The entries first: the batch header's service class depends on whether
  // a debit follows them.
  std::vector<Record> details;
  auto detail = [&](const AchEntry& e, int kind, const std::string& who) {
    Record d(ed::kType, "6");
    w.routing(e.routing, who, "routing number");
    w.check(check_account(e.account), who);
    if (!w.status().ok()) return;
    d.put(ed::kTransactionCode, std::to_string(transaction_code(e.type, kind)));
    d.put(ed::kReceivingDfi, e.routing.substr(0, 8));
    d.put(ed::kCheckDigit, e.routing.substr(8, 1));
    w.text(d, ed::kAccount, e.account, who, "account number", true);
    w.number(d, ed::kAmount, kind == kPrenote ? 0 : e.amount, who, "amount");
    w.text(d, ed::kIdNumber, e.id, who, "identification number", false);
    w.text(d, ed::kName, e.name, who, "name", true);
    d.put(ed::kDiscretionary, "");
    d.put(ed::kAddendaIndicator, "0");
    w.number(d, ed::kTraceNumber, std::stoll(odfi8) * 10000000 + (t.entries + 1), who, "trace number");
    if (!w.status().ok()) return;
    t.hash += dfi_of(e.routing);
    ++t.entries;
    details.push_back(d);
  };
  for (const AchEntry& e : entries) {
    std::string name;
    const std::string who = clean_text(e.name, &name).ok() && !name.empty() ? name : "employee " + e.id;
    if (!e.prenote && e.amount <= 0) {
      w.check(refused("a deposit of nothing or less (" + std::to_string(e.amount) + " cents)"), who);
      break;
    }
    detail(e, e.prenote ? kPrenote : kCredit, who);
    if (!w.status().ok()) break;
    if (e.prenote) {
      ++t.prenotes;
    } else {
      ++t.credits;
      t.credit_total += e.amount;
    }
  }
  const bool debit = co.balance && t.credit_total > 0;
  if (debit && w.status().ok()) {
    detail({.routing = co.balance_routing,
            .account = co.balance_account,
            .type = co.balance_type,
            .amount = t.credit_total,
            .id = co.company_id,
            .name = co.company_name},
           kDebit, bank + ", balancing debit");
    t.debit_total = t.credit_total;
  }
  if (w.status().ok() && t.entries == 0) w.check(refused("no entry to write"), "the file");
  if (!w.status().ok()) return w.status();
  t.hash %= 10000000000LL;

  const char* service = debit ? kMixed : kCreditsOnly;
  Record b(bh::kType, "5");
  b.put(bh::kServiceClass, service);
  w.text(b, bh::kCompanyName, co.company_name, bank, "company name", true);
  b.put(bh::kDiscretionary, "");
  w.text(b, bh::kCompanyId, co.company_id, bank, "company identification", true);
  b.put(bh::kEntryClass, "PPD");
  b.put(bh::kEntryDescription, "PAYROLL");
  b.put(bh::kDescriptiveDate, co.descriptive_date);
  b.put(bh::kEffectiveDate, co.effective);
  b.put(bh::kSettlementDate, "");
  b.put(bh::kOriginatorStatus, "1");
  b.put(bh::kOdfi, odfi8);
  b.put_number(bh::kBatchNumber, 1);

  Record c(bc::kType, "8");
  c.put(bc::kServiceClass, service);
  w.number(c, bc::kEntryCount, t.entries, "the batch", "entry count");
  c.put_number(bc::kEntryHash, t.hash);
  w.number(c, bc::kDebitTotal, t.debit_total, "the batch", "debit total");
  w.number(c, bc::kCreditTotal, t.credit_total, "the batch", "credit total");
  w.text(c, bc::kCompanyId, co.company_id, bank, "company identification", true);
  c.put(bc::kAuthentication, "");
  c.put(bc::kReserved, "");
  c.put(bc::kOdfi, odfi8);
  c.put_number(bc::kBatchNumber, 1);

  // Header, batch header, entries, batch control, file control; then nines.
  const int records = 4 + t.entries;
  t.records = (records + kBlockingFactor - 1) / kBlockingFactor * kBlockingFactor;
  t.blocks = t.records / kBlockingFactor;
  Record f(fc::kType, "9");
  f.put_number(fc::kBatchCount, 1);
  w.number(f, fc::kBlockCount, t.blocks, "the file", "block count");
  w.number(f, fc::kEntryCount, t.entries, "the file", "entry count");
  f.put_number(fc::kEntryHash, t.hash);
  w.number(f, fc::kDebitTotal, t.debit_total, "the file", "debit total");
  w.number(f, fc::kCreditTotal, t.credit_total, "the file", "credit total");
  f.put(fc::kReserved, "");
  if (!w.status().ok()) return w.status();

  h.append_to(&out);
  b.append_to(&out);
  for (const Record& d : details) d.append_to(&out);
  c.append_to(&out);
  f.append_to(&out);
  for (int i = records; i < t.records; ++i) out += std::string(kRecordLength, '9') + "\r\n";
  *file = std::move(out);
  *totals = t;
  return Status();
}

}  // namespace pay
