// The fixture company (company.h) paid by direct deposit: its bank setup and
// the employees' accounts, for the ACH file tests, the end-to-end test and
// the benchmark. On 12/18/26: AH is paid into one checking account, BS into
// a savings account with 100.00 going to a second (checking) account, CC
// owes the prenote of his new account, and DN (added here) has a check with
// no net pay.
#pragma once

#include "company.h"
#include "fixtures/records.h"

namespace pay::test {

struct Bank {
  const char* destination = "021000021";
  const char* destination_name = "FIRST TEST BANK";
  const char* origin = "1123456789";
  const char* company_id = "1123456789";
  const char* company_name = "MOM AND POP SHOP";
  const char* odfi = "011000015";
  const char* balance = "Y";
  const char* balance_routing = "021000021";
  const char* balance_account = "99887766";
  const char* balance_type = "C";
  const char* prenotes = "Y";
};

// Record 1 of BANKSET.DAT (over the one there, if any).
inline void bank_setup(Session& s, const Bank& b = {}) {
  s.BNK.clear();
  s.BNK.DESTRTN = b.destination;
  s.BNK.DESTNAME = b.destination_name;
  s.BNK.ORIGIN = b.origin;
  s.BNK.COMPID = b.company_id;
  s.BNK.COMPNAME = b.company_name;
  s.BNK.ODFI = b.odfi;
  s.BNK.BALANCE = b.balance;
  s.BNK.BALRTN = b.balance_routing;
  s.BNK.BALACCT = b.balance_account;
  s.BNK.BALTYPE = b.balance_type;
  s.BNK.PRENOTES = b.prenotes;
  if (s.BNK.records() > 0) {
    const BnkRec r = s.BNK.rec();
    s.BNK.get(1);
    s.BNK.rec() = r;
    s.BNK.put();
  } else {
    s.BNK.add();
  }
  need(s.BNK, "BNK");
}

struct Accounts {
  const char* rtn1 = "";
  const char* acct1 = "";
  const char* type1 = "C";
  const char* prenote1 = "N";
  const char* rtn2 = "";
  const char* acct2 = "";
  const char* type2 = "C";
  const char* prenote2 = "N";
  double amt2 = 0;
  const char* pndt = "";
};

inline void accounts(Session& s, const char* cd, const Accounts& a) {
  s.DDA.clear();
  s.DDA.CD = cd;
  s.DDA.RTN1 = a.rtn1;
  s.DDA.ACCT1 = a.acct1;
  s.DDA.TYPE1 = a.type1;
  s.DDA.PRENOTE1 = a.prenote1;
  s.DDA.RTN2 = a.rtn2;
  s.DDA.ACCT2 = a.acct2;
  s.DDA.TYPE2 = a.type2;
  s.DDA.PRENOTE2 = a.prenote2;
  s.DDA.AMT2 = a.amt2;
  s.DDA.PNDT = a.pndt;
  s.DDA.add();
  need(s.DDA, "DDA");
}

// The bank setup and the accounts of AH, BS, CC and DN (with DN's card and
// check).
inline void deposit_company(Session& s) {
  bank_setup(s);
  accounts(s, "AH", {.rtn1 = "021000021", .acct1 = "123456789"});
  accounts(s, "BS",
           {.rtn1 = "011000015",
            .acct1 = "5550001",
            .type1 = "S",
            .rtn2 = "021000021",
            .acct2 = "77-1234",
            .type2 = "C",
            .amt2 = 100.00});
  accounts(s, "CC", {.rtn1 = "091000019", .acct1 = "CC-0001", .prenote1 = "Y"});
  employee(s, "DN",
           "Dora Nu\xA4"
           "ez",
           "456-78-9012", "H", 10.00, "W");
  check(s, "DN", "12/18/26", 10, 100.00, {{"D", "LOAN", 100.00}});
  accounts(s, "DN", {.rtn1 = "021000021", .acct1 = "444"});
}

}  // namespace pay::test
