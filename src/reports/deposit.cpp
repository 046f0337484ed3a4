#include "reports/deposit.h"

#include <algorithm>

#include "platform/text.h"

namespace pay {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

Status refused(std::string text) { return Status::Error(kBankNumberRefused, std::move(text)); }

}  // namespace

Status check_routing(std::string_view routing) {
  routing = trim_blanks(routing);
  if (routing.size() != 9 || !std::all_of(routing.begin(), routing.end(), is_digit))
    return refused("A routing number has 9 digits");
  static constexpr int kWeights[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
  int sum = 0;
  for (size_t i = 0; i < 9; ++i) sum += kWeights[i] * (routing[i] - '0');
  if (sum % 10 != 0) return refused("Routing check digit is wrong");
  return Status();
}

Status check_account(std::string_view account) {
  account = trim_blanks(account);
  if (account.empty()) return refused("The account number is blank");
  if (account.size() > 17) return refused("Account number over 17 characters");
  for (char c : account)
    if (!is_digit(c) && !is_letter(c) && c != ' ' && c != '-') return refused("Digits, letters, blanks, - only");
  return Status();
}

std::string masked_account(std::string_view account) {
  account = trim_blanks(account);
  if (account.empty()) return {};
  const size_t keep = std::min<size_t>(4, account.size());
  return "****" + std::string(account.substr(account.size() - keep));
}

std::vector<DepositLeg> deposit_legs(const DdaRec& a, Cents net) {
  std::vector<DepositLeg> legs;
  if (a.ACCT1.blank() || net <= 0) return legs;
  auto type_of = [](const Text<1>& t) { return t == "S" ? 'S' : 'C'; };
  Cents second = 0;
  if (!a.ACCT2.blank()) second = std::clamp<Cents>(cents_of(a.AMT2), 0, net);
  if (net - second > 0)
    legs.push_back({.account = 1,
                    .routing = std::string(trim_blanks(a.RTN1.view())),
                    .number = std::string(trim_blanks(a.ACCT1.view())),
                    .type = type_of(a.TYPE1),
                    .amount = net - second});
  if (second > 0)
    legs.push_back({.account = 2,
                    .routing = std::string(trim_blanks(a.RTN2.view())),
                    .number = std::string(trim_blanks(a.ACCT2.view())),
                    .type = type_of(a.TYPE2),
                    .amount = second});
  return legs;
}

bool paid_by_deposit(const DdaRec& a, std::string_view pay_date) {
  if (a.ACCT1.blank()) return false;
  if (a.PRENOTE1 == "Y" || (!a.ACCT2.blank() && a.PRENOTE2 == "Y")) return false;
  if (!a.PNDT.blank() && trim_blanks(a.PNDT.view()) == trim_blanks(pay_date)) return false;
  return true;
}

}  // namespace pay
