#include "pay/paylists.h"

#include "frame/procedures.h"

namespace pay {

std::string date_locator_value(std::string_view typed) {
  if (typed.size() == 1) return " " + std::string(typed);
  if (typed.size() >= 2 && typed[1] == '/') return " " + std::string(typed);
  return std::string(typed);
}

namespace {

constexpr char kVertical = '\xB3';    // │
constexpr char kHorizontal = '\xC4';  // ─
constexpr char kJoinUp = '\xC1';      // ┴
constexpr char kLeftJoin = '\xC7';    // ╟
constexpr char kRightJoin = '\xB6';   // ╢

// The employee's name for the check in the buffer, blank without a card.
std::string employee_name(Session& s) {
  const MstRec card = s.MST.rec();  // the card buffer is left as it was
  s.MST.clear();
  s.MST.CD = s.TRN.CD;
  s.MST.get(s.MST.KEY);
  std::string name = s.MST.error() ? std::string() : s.MST.NM.str();
  s.MST.rec() = card;
  return name;
}

Binding number_of(std::function<double()> f) { return {nullptr, nullptr, std::move(f), nullptr}; }

}  // namespace

void run_pay_list(Session& s, PayListLayout lay) {
  constexpr int kWidth = 80;
  Table t(s, s.TRN, s.TRN.*lay.key,
          TableLayout{.row = 1,
                      .col = 1,
                      .height = 19,
                      .width = kWidth,
                      .frame = Frame::Double,
                      .title = lay.title,
                      .title_col = lay.title_col,
                      .help = lay.help,
                      .list_row = 5,
                      .rows = 12,
                      .bar_col = 3,
                      .bar_width = 76});
  for (auto& h : lay.headings) t.text(h.row, h.col, h.text);
  for (int c : lay.separators) {
    t.text(2, c, std::string(1, kVertical));
    t.text(3, c, std::string(1, kVertical));
  }
  std::string divider = kLeftJoin + std::string(kWidth - 2, kHorizontal) + kRightJoin;
  for (int c : lay.separators) divider[size_t(c - 1)] = kJoinUp;
  t.text(4, 1, divider);
  t.text(17, 1, kLeftJoin + std::string(kWidth - 2, kHorizontal) + kRightJoin);
  for (const PayListColumn& c : lay.columns) {
    switch (c.what) {
      case PayListColumn::Date: t.column(c.col, Picture::date(), bind(s.TRN.DT)); break;
      case PayListColumn::Code: t.column(c.col, Picture::text(3), bind(s.TRN.CD)); break;
      case PayListColumn::Name:
        t.column(c.col, Picture::text(c.width), Binding{[&s] { return employee_name(s); }, nullptr, nullptr, nullptr});
        break;
      case PayListColumn::Regular:
        t.column(c.col, Picture::number("###,##9.99"),
                 number_of([&s] { return s.TRN.GROSS.value() - s.TRN.TOTADD.value(); }));
        break;
      case PayListColumn::Other: t.column(c.col, Picture::number("###,##9.99"), bind(s.TRN.TOTADD)); break;
      case PayListColumn::Deductions: t.column(c.col, Picture::number("##,##9.99"), bind(s.TRN.TOTDED)); break;
      case PayListColumn::Net: t.column(c.col, Picture::number("###,##9.99"), bind(s.TRN.NETAMT)); break;
    }
  }
  t.locator(lay.locator);
  // The table's form is where the lists differ: checks are added only by the
  // entry forms, Enter shows the lines, Del deletes with the history form.
  t.form([&s] {
    switch (s.REQUEST) {
      case kChange:
        TRNADJTBL1(s);
        s.REQUEST = kChange;  // nothing was written: the page stays
        break;
      case kDelete: CALPAYFRM1(s); break;
      default:
        s.con.beep();
        s.con.beep();
        // An empty file closes the list: the words stay until the next key.
        if (s.TRN.records() == 0) s.notice(kNoPayChecks);
        break;
    }
  });
  t.run();
}

}  // namespace pay
