#include "reports/tax_common.h"

#include "output/report_steps.h"
#include "frame/shapes/entry.h"

namespace pay {

std::optional<int> ask_quarter(Session& s, int row, int col) {
  Short quarter;
  quarter = 0;
  Window w(s.con, row, col, 3, 40, Frame::Single, colours::kWindow, true);
  w.put(2, 3, "Enter the quarter for the report");
  std::vector<Field> fields = {
      {.row = 2, .col = 36, .pic = Picture::number("##"), .help = "QUARTER", .value = bind(quarter),
       .check = [&](EntryLoop&) {
         return quarter.value() >= 1 && quarter.value() <= 4 ? Verdict::next() : Verdict::stay();
       }},
  };
  EntryLoop loop(s, w, fields, "QUARTER");
  bool taken = false;
  loop.on_complete([&](EntryLoop&) {
    s.REQUEST = 0;
    taken = true;
    return Verdict::complete();
  });
  loop.run();
  s.con.hide_cursor();
  if (!taken) return std::nullopt;
  return quarter.value();
}

std::vector<writer::Item> employer_block(int first) {
  using namespace writer;
  return {
      {.row = first, .col = 1, .text = "Employer's Name, Address, & ZIP code :"},
      {.row = first + 1, .col = 1, .name = "CONM", .width = 25},
      {.row = first + 2, .col = 1, .name = "ADD1", .width = 30},
      {.row = first + 3, .col = 1, .name = "CITY", .width = 15},
      {.row = first + 3, .col = 17, .name = "STATE", .width = 2},
      {.row = first + 3, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
      {.row = first + 5, .col = 1, .text = "Employer's Identification No :"},
      {.row = first + 6, .col = 1, .name = "EMPIDNO", .width = 10, .fmt = kEin},
  };
}

void set_employer(writer::Line& line, const PrmRec& prm) {
  line.set("CONM", prm.CONM).set("ADD1", prm.ADD1).set("CITY", prm.CITY).set("STATE", prm.STATE);
  line.set("ZIP", prm.ZIP).set("EMPIDNO", prm.EMPIDNO);
}

writer::LineDef statement_head(const StatementTexts& t) {
  using namespace writer;
  LineDef l{.rows = 18, .items = {{.row = 1, .col = 28, .text = t.title}}};
  for (const Item& i : employer_block(3)) l.items.push_back(i);
  l.items.insert(l.items.end(), {
      {.row = 11, .col = 1, .text = t.ssno},
      {.row = 12, .col = 1, .name = "SSNO", .width = 11, .fmt = kSsn},
      {.row = 14, .col = 1, .text = t.name},
      {.row = 15, .col = 1, .name = "NM", .width = 30},
      {.row = 16, .col = 1, .text = t.address},
      {.row = 17, .col = 1, .name = "MADD1", .width = 30},
      {.row = 18, .col = 1, .name = "MCITY", .width = 15},
      {.row = 18, .col = 17, .name = "MSTATE", .width = 2},
      {.row = 18, .col = 20, .name = "MZIP", .width = 10, .fmt = kZip},
  });
  return l;
}

void set_person(writer::Line& line, const MstRec& card) {
  line.set("SSNO", card.SSNO).set("NM", card.NM).set("MADD1", card.ADD1).set("MCITY", card.CITY);
  line.set("MSTATE", card.MSTSTATE).set("MZIP", card.MSTZIP);
}

void read_company(Session& s) { s.PRM.get(1); }


}  // namespace pay
