// Writes the report tests' fixture company into a data directory, so an
// end-to-end test starts the program on a company with stored checks:
//   company_driver DIR [deposit]
// "deposit" adds the bank setup and the employees' accounts.
#include <cstdio>
#include <exception>
#include <string>

#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "reports/ach_company.h"
#include "reports/company.h"

int main(int argc, char** argv) {
  const bool deposit = argc == 3 && std::string(argv[2]) == "deposit";
  if (argc != 2 && !deposit) {
    std::fprintf(stderr, "usage: company_driver DIR [deposit]\n");
    return 2;
  }
  pay::MemoryConsole con;
  pay::Session s(con, argv[1]);
  try {
    pay::open_data_files(s);
    pay::test::fixture_company(s);
    if (deposit) pay::test::deposit_company(s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "company_driver: %s\n", e.what());
    return 1;
  }
  for (pay::DataFile* f : s.all()) f->close();
  return 0;
}
