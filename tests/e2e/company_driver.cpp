// Writes the report tests' fixture company into a data directory, so an
// end-to-end test starts the program on a company with stored checks:
//   company_driver DIR
#include <cstdio>
#include <exception>

#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "reports/company.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: company_driver DIR\n");
    return 2;
  }
  pay::MemoryConsole con;
  pay::Session s(con, argv[1]);
  try {
    pay::open_data_files(s);
    pay::test::fixture_company(s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "company_driver: %s\n", e.what());
    return 1;
  }
  for (pay::DataFile* f : s.all()) f->close();
  return 0;
}
