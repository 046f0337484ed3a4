// W4SHEET: how a withholding was reached, Worksheet 1A line by line; and
// W4SHEETFRM, which asks for a tax name, wage, period and W-4 and shows it.
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "pay/w4.h"

namespace pay {

namespace {

const char* period_name(std::string_view p) {
  if (p == "W") return "Weekly";
  if (p == "B") return "Every Two Weeks";
  if (p == "S") return "Twice A Month";
  return "Monthly";
}

const char* status_name(char c) {
  if (c == 'M') return "Married Filing Jointly";
  if (c == 'H') return "Head Of Household";
  return "Single Or Married Separately";
}

}  // namespace

void W4SHEET(Session& s, std::string_view tax, const W4& w, double wages, std::string_view period) {
  Worksheet1A k;
  std::string why;
  const int rc = worksheet_for(s, tax, w, wages, period, &k, &why);
  Window win(s.con, 1, 9, 25, 62, Frame::Double, colours::kWindow, true);
  win.put(1, 15, "[ W O R K S H E E T   1 A :  " + std::string(rtrim(tax)) + " ]", colours::kFrame);
  win.put(2, 3, std::string(status_name(w.status)) + (w.step2 ? ", Step 2 Box" : "") + ", " + period_name(period));
  if (rc) {
    win.put(4, 3, why.substr(0, 56), colours::kMessage);
  } else {
    const Picture money = Picture::number("-#,###,##9.99");
    struct Line {
      const char* label;
      double value;
    };
    const Line lines[] = {
        {"1a Wages this pay period", k.l1a},
        {"1b Pay periods a year", double(k.l1b)},
        {"1c 1a x 1b", k.l1c},
        {"1d Other income (Step 4a)", k.l1d},
        {"1e 1c + 1d", k.l1e},
        {"1f Deductions (Step 4b)", k.l1f},
        {"1g Amount of line 1g (0 with the Step 2 box)", k.l1g},
        {"1h 1f + 1g", k.l1h},
        {"1i Adjusted annual wage amount", k.l1i},
        {"2a Adjusted annual wage amount (1i)", k.l2a},
        {"2b Table row: at least", k.l2b},
        {"2c Tentative amount of the row", k.l2c},
        {"2d Percent of the row", k.l2d * 100},
        {"2e 2a - 2b", k.l2e},
        {"2f 2e x 2d", k.l2f},
        {"2g Tentative annual withholding", k.l2g},
        {"2h 2g / 1b", k.l2h},
        {"3a Credits (Step 3)", k.l3a},
        {"3b 3a / 1b", k.l3b},
        {"3c 2h - 3b, not below 0", k.l3c},
        {"4a Extra withholding (Step 4c)", k.l4a},
        {"4b Withholding this pay period", k.l4b},
    };
    int row = 3;
    for (const Line& l : lines) {
      win.put(row, 3, l.label);
      std::string v = &l == &lines[1] ? std::to_string(k.l1b) : money.format(l.value);
      if (&l == &lines[12]) v = Picture::number("##9.999").format(l.value);
      if (!k.row_found && &l >= &lines[10] && &l <= &lines[15]) v = "no row";
      win.put(row, 59 - int(v.size()), v);
      ++row;
    }
  }
  win.put(25, 22, " Press Any Key ", colours::kFrame);
  s.con.hide_cursor();
  s.con.get_key();
}

}  // namespace pay
