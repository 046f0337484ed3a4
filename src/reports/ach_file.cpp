#include "reports/ach_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "data/dates.h"
#include "data/range_cursor.h"
#include "platform/text.h"
#include "reports/deposit.h"
#include "reports/stubs.h"

namespace pay {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::weekday;
using std::chrono::year_month_day;

std::optional<sys_days> day_of(std::string_view date) {
  const auto d = parse_date(date);
  if (!d) return std::nullopt;
  const auto [y, m, dd] = *d;
  return sys_days(
      year_month_day{std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(dd))});
}

std::string mm_dd_yy(sys_days d) {
  const year_month_day ymd(d);
  return format_date(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
}

bool weekend(sys_days d) {
  const weekday w(d);
  return w == std::chrono::Saturday || w == std::chrono::Sunday;
}

// YYMMDD, as the file writes dates.
std::string yymmdd(std::string_view date) {
  const auto d = parse_date(date);
  if (!d) return {};
  const auto [y, m, dd] = *d;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", y % 100, m, dd);
  return buf;
}

Status bank_refused(std::string why) { return Status::Error(kBankSetupMissing, "Bank setup: " + std::move(why)); }

std::string field(const auto& text) { return std::string(trim_blanks(text.view())); }

// The stored form of a date, or nothing for a text that is no date.
std::optional<std::string> stored_date(std::string_view date) {
  if (!valid_date(date)) return std::nullopt;
  return normalize_date(date);
}

}  // namespace

std::string next_business_day(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  sys_days d =
      sys_days(year_month_day{std::chrono::year(tm.tm_year + 1900), std::chrono::month(unsigned(tm.tm_mon + 1)),
                              std::chrono::day(unsigned(tm.tm_mday))}) +
      days(1);
  while (weekend(d)) d += days(1);
  return mm_dd_yy(d);
}

Status check_effective_date(std::string_view date) {
  const auto d = day_of(date);
  if (!d) return Status::Error(kAchRefused, "Not A Valid Date");
  const weekday w(*d);
  if (w == std::chrono::Saturday) return Status::Error(kAchRefused, "A Saturday: banks settle on business days only");
  if (w == std::chrono::Sunday) return Status::Error(kAchRefused, "A Sunday: banks settle on business days only");
  return Status();
}

Status read_bank_setup(Session& s, BnkRec* out) {
  s.BNK.get(1);
  if (s.BNK.error() == kRecordNotFound || s.BNK.error() == kEndOfFile)
    return bank_refused("not set up yet (Bank SetUp on the main menu)");
  if (s.BNK.error() != kOk) return status_of(s.BNK);
  const BnkRec& b = s.BNK.rec();
  if (Status st = check_routing(b.DESTRTN.view()); !st.ok())
    return bank_refused("the bank's routing number: " + st.text());
  if (Status st = check_routing(b.ODFI.view()); !st.ok())
    return bank_refused("the originating bank's routing number: " + st.text());
  if (b.ORIGIN.blank()) return bank_refused("the immediate origin is blank");
  if (b.COMPID.blank()) return bank_refused("the company identification is blank");
  if (b.COMPNAME.blank()) return bank_refused("the company name is blank");
  if (b.BALANCE == "Y") {
    if (Status st = check_routing(b.BALRTN.view()); !st.ok())
      return bank_refused("the company account's routing number: " + st.text());
    if (Status st = check_account(b.BALACCT.view()); !st.ok()) return bank_refused("the company account: " + st.text());
  }
  *out = b;
  return Status();
}

Status next_file_id(Session& s, std::string_view day, char* out) {
  // A-Z, then 0-9: the bank tells two files of one day by it.
  static constexpr std::string_view kIds = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  size_t next = 0;
  s.ACH.clear();
  auto files = file_cursor(s.ACH, s.ACH.KEY);
  while (files.next()) {
    if (s.ACH.WRITTEN != day || s.ACH.FILEID.blank()) continue;
    const size_t at = kIds.find(s.ACH.FILEID.view()[0]);
    if (at != std::string_view::npos) next = std::max(next, at + 1);
  }
  if (!files.status().ok()) return files.status();
  if (next >= kIds.size())
    return Status::Error(kAchRefused, "36 direct deposit files were written today: the bank takes no more");
  *out = kIds[next];
  return Status();
}

Status ach_file(Session& s, std::string_view pay_date, std::string_view effective, std::string* file, DepositRun* run) {
  const std::optional<std::string> date = stored_date(pay_date);
  if (!date) return Status::Error(kAchRefused, "The pay date is not a date");
  if (Status st = check_effective_date(effective); !st.ok()) return st;
  BnkRec bank;
  if (Status st = read_bank_setup(s, &bank); !st.ok()) return st;
  const bool prenotes = bank.PRENOTES == "Y";

  DepositRun r;
  std::vector<AchEntry> entries;
  s.TRN.clear();
  s.TRN.DT = *date;
  RangeCursor checks(s.TRN, s.TRN.KEY, [&] { return s.TRN.DT == *date; });
  while (checks.next()) {
    const std::string code = field(s.TRN.CD);
    const Cents net = cents_of(s.TRN.NETAMT);
    s.DDA.clear();
    s.DDA.CD = code;
    s.DDA.get(s.DDA.KEY);
    if (s.DDA.error() == kRecordNotFound) continue;  // paid by paper
    if (s.DDA.error() != kOk) return status_of(s.DDA);
    DdaRec acct = s.DDA.rec();
    std::optional<MstRec> card;
    if (Status st = read_card(s, code, &card); !st.ok()) return st;
    const std::string name = card && !card->NM.blank() ? card->NM.trimmed() : code;
    auto entry = [&](int n, bool prenote, Cents amount) {
      const bool second = n == 2;
      const auto& rtn = second ? acct.RTN2 : acct.RTN1;
      const auto& num = second ? acct.ACCT2 : acct.ACCT1;
      const auto& type = second ? acct.TYPE2 : acct.TYPE1;
      entries.push_back({.routing = field(rtn),
                         .account = field(num),
                         .type = type == "S" ? 'S' : 'C',
                         .amount = amount,
                         .prenote = prenote,
                         .id = code,
                         .name = name});
    };
    if (!prenotes) {
      // Without prenotes an account is paid from its first file on.
      acct.PRENOTE1 = "N";
      acct.PRENOTE2 = "N";
      acct.PNDT = "";
    }
    const bool has_second = !acct.ACCT2.blank();
    const bool owed1 = acct.PRENOTE1 == "Y" && !acct.ACCT1.blank();
    const bool owed2 = acct.PRENOTE2 == "Y" && has_second;
    // A file written again for the date of the prenotes carries them again.
    const bool again = !acct.PNDT.blank() && acct.PNDT == *date && !owed1 && !owed2;
    if (owed1 || owed2 || again) {
      if (owed1 || (again && !acct.ACCT1.blank())) entry(1, true, 0);
      if (owed2 || (again && has_second)) entry(2, true, 0);
      r.prenoted.push_back(code);
      continue;
    }
    if (!paid_by_deposit(acct, *date, prenotes)) continue;
    if (net <= 0) {
      r.not_positive.push_back(name);
      continue;
    }
    for (const DepositLeg& leg : deposit_legs(acct, net)) entry(leg.account, false, leg.amount);
  }
  if (!checks.status().ok()) return checks.status();
  if (entries.empty())
    return Status::Error(kAchRefused, "No check of " + *date + " is paid by direct deposit: no file written");

  const std::time_t now = s.now();
  char file_id = 'A';
  if (Status st = next_file_id(s, today(now), &file_id); !st.ok()) return st;
  std::tm tm{};
  localtime_r(&now, &tm);
  char created[40], created_time[40];
  std::snprintf(created, sizeof created, "%02d%02d%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(created_time, sizeof created_time, "%02d%02d", tm.tm_hour, tm.tm_min);
  // As the bank assigns it: ten characters, or nine digits the file puts a
  // blank before.
  const std::string origin = bank.ORIGIN.trimmed();
  const AchCompany co{.destination = field(bank.DESTRTN),
                      .destination_name = field(bank.DESTNAME),
                      .origin = origin,
                      .company_name = field(bank.COMPNAME),
                      .company_id = std::string(bank.COMPID.trimmed()),
                      .odfi = field(bank.ODFI),
                      .created = created,
                      .created_time = created_time,
                      .file_id = file_id,
                      .effective = yymmdd(effective),
                      .descriptive_date = yymmdd(*date),
                      .balance = bank.BALANCE == "Y",
                      .balance_routing = field(bank.BALRTN),
                      .balance_account = field(bank.BALACCT),
                      .balance_type = bank.BALTYPE == "S" ? 'S' : 'C'};
  std::string text;
  AchTotals totals;
  if (Status st = write_nacha(co, entries, &text, &totals); !st.ok()) return st;
  static_cast<AchTotals&>(r) = totals;
  r.file_id = file_id;
  *file = std::move(text);
  *run = std::move(r);
  return Status();
}

Status find_ach_log(Session& s, std::string_view pay_date, AchRec* out, bool* found) {
  *found = false;
  const std::optional<std::string> date = stored_date(pay_date);
  if (!date) return Status::Error(kAchRefused, "The pay date is not a date");
  s.ACH.clear();
  s.ACH.DT = *date;
  s.ACH.get(s.ACH.KEY);
  if (s.ACH.error() == kRecordNotFound) return Status();
  if (s.ACH.error() != kOk) return status_of(s.ACH);
  *out = s.ACH.rec();
  *found = true;
  return Status();
}

Status save_ach_file(Env& env, const std::string& path, const std::string& text) {
  // Account numbers: for the owner only, a file replaced too.
  return Status::FromIo(replace_whole_file(env, path, text, 0600, true));
}

Status record_ach_file(Session& s, std::string_view pay_date, std::string_view effective, const DepositRun& run) {
  const std::optional<std::string> date = stored_date(pay_date);
  if (!date) return Status::Error(kAchRefused, "The pay date is not a date");
  for (const std::string& code : run.prenoted) {
    s.DDA.clear();
    s.DDA.CD = code;
    s.DDA.hold();
    s.DDA.get(s.DDA.KEY);
    if (s.DDA.error() != kOk) return status_of(s.DDA);
    s.DDA.PRENOTE1 = "N";
    s.DDA.PRENOTE2 = "N";
    s.DDA.PNDT = *date;
    s.DDA.put();
    if (s.DDA.error() != kOk) return status_of(s.DDA);
  }
  s.ACH.clear();
  s.ACH.DT = *date;
  s.ACH.hold();
  s.ACH.get(s.ACH.KEY);
  const bool found = s.ACH.error() == kOk;
  if (!found && s.ACH.error() != kRecordNotFound) return status_of(s.ACH);
  if (!found) {
    s.ACH.clear();
    s.ACH.DT = *date;
  }
  s.ACH.EFFDT = normalize_date(effective).value_or(std::string(effective));
  s.ACH.WRITTEN = today(s.now());
  s.ACH.FILEID = std::string(1, run.file_id);
  s.ACH.ENTRIES = run.entries;
  s.ACH.TOTAL = dollars(run.credit_total);
  if (found)
    s.ACH.put();
  else
    s.ACH.add();
  return status_of(s.ACH);
}

}  // namespace pay
