// W4SHEET: how a withholding was reached, Worksheet 1A line by line; and
// W4SHEETFRM, which asks for a tax name, wage, period and W-4 and shows it.
#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "pay/paycheck.h"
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
  const Status st = worksheet_for(s, tax, w, wages, period, &k);
  Window win(s.con, 1, 9, 25, 62, Frame::Double, colours::kWindow, true);
  win.put(1, 15, "[ W O R K S H E E T   1 A :  " + std::string(rtrim(tax)) + " ]", colours::kFrame);
  win.put(2, 3, std::string(status_name(w.status)) + (w.step2 ? ", Step 2 Box" : "") + ", " + period_name(period));
  if (!st.ok()) {
    win.put(4, 3, st.text().substr(0, 56), colours::kMessage);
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
        {"1g Line 1g amount (0 with the Step 2 box)", k.l1g},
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

void W4SHEETFRM(Session& s) {
  Text<3> tax;
  Text<1> period, status, step2;
  Decimal<9, 2> wages, step3, other_income, deductions;
  Decimal<7, 2> extra;
  tax = "FED";
  period = "W";
  status = "S";
  step2 = "N";
  Window w(s.con, 6, 15, 14, 52, Frame::Double, colours::kWindow, true);
  w.put(1, 11, "[ W - 4   W O R K S H E E T   1 A ]", colours::kFrame);
  const char* labels[] = {
      "Tax Name                        :", "Pay Period              W/B/S/M :", "Wages This Pay Period           :",
      "Filing Status             S/M/H :", "Step 2 Box Checked          Y/N :", "Step 3 Credits, Yearly          :",
      "4a Other Income, Yearly         :", "4b Deductions, Yearly           :", "4c Extra Withholding Per Period :"};
  for (int i = 0; i < 9; ++i) w.put(3 + i, 4, labels[i]);
  w.put(13, 4, "Ctrl-Enter: The Worksheet   Esc: Back", colours::kWindow);
  auto one_of = [](const Text<1>& t, const char* allowed) {
    return !t.blank() && std::string(allowed).find(t[0]) != std::string::npos ? Verdict::next() : Verdict::stay();
  };
  std::vector<Field> fields(9);
  fields[0] = {.row = 3,
               .col = 38,
               .pic = Picture::text(3),
               .help = "W4STXTYP",
               .value = bind(tax),
               .options = kUpper,
               .check = [&](EntryLoop& l) {
                 // A name not in the tax names opens them to choose one.
                 s.TXP.clear();
                 s.TXP.TAXTYPE = tax;
                 s.TXP.get(s.TXP.TXPKEY);
                 bool found = s.TXP.error() == 0;
                 if (!found) {
                   s.REQUEST = kSelect;
                   TXPTBL(s);
                   found = s.REQUEST == 0;
                   s.REQUEST = 0;
                 }
                 if (!found) return Verdict::go(l.current());
                 tax = s.TXP.TAXTYPE;
                 l.show(l.current());
                 return Verdict::next();
               }};
  fields[1] = {.row = 4,
               .col = 38,
               .pic = Picture::text(1),
               .help = "W4SPERIO",
               .value = bind(period),
               .options = kUpper,
               .check = [&](EntryLoop&) { return one_of(period, "WBSM"); }};
  fields[2] = {.row = 5, .col = 38, .pic = Picture::number("###,##9.99"), .help = "W4SWAGES", .value = bind(wages)};
  fields[3] = {.row = 6,
               .col = 38,
               .pic = Picture::text(1),
               .help = "W4FSTAT",
               .value = bind(status),
               .options = kUpper,
               .check = [&](EntryLoop&) { return one_of(status, "SMH"); }};
  fields[4] = {.row = 7,
               .col = 38,
               .pic = Picture::text(1),
               .help = "W4STEP2",
               .value = bind(step2),
               .options = kUpper,
               .check = [&](EntryLoop&) { return one_of(step2, "YN"); }};
  fields[5] = {.row = 8, .col = 38, .pic = Picture::number("###,##9.99"), .help = "W4STEP3", .value = bind(step3)};
  fields[6] = {
      .row = 9, .col = 38, .pic = Picture::number("###,##9.99"), .help = "W4OTHINC", .value = bind(other_income)};
  fields[7] = {
      .row = 10, .col = 38, .pic = Picture::number("###,##9.99"), .help = "W4DEDUCT", .value = bind(deductions)};
  fields[8] = {.row = 11, .col = 38, .pic = Picture::number("##,##9.99"), .help = "W4EXTRA", .value = bind(extra)};
  EntryLoop loop(s, w, fields, "W4SHEET");
  loop.on_complete([&](EntryLoop&) {
    const W4 form{.new_form = true,
                  .status = status[0],
                  .step2 = step2 == "Y",
                  .step3 = step3,
                  .other_income = other_income,
                  .deductions = deductions,
                  .extra = extra};
    W4SHEET(s, tax.view(), form, wages, period.view());
    return Verdict::go(0);
  });
  loop.run();
}

Status taxable_wages_of_check(Session& s, double* wages) {
  // The check's gross holds its non-taxable earnings too; its taxes were
  // computed without them.
  double untaxed = 0;
  const TrnRec check = s.TRN.rec();
  s.TAD.clear();
  s.TAD.CD = check.CD;
  s.TAD.DT = check.DT;
  s.TAD.DEDUCTADD = "E";
  RangeCursor lines(s.TAD, s.TAD.TADKEY, [&] {
    return upper(s.TAD.EMPADJGRP()) == upper(check.CD.str() + check.DT.str()) && s.TAD.DEDUCTADD == "E";
  });
  while (lines.next()) {
    const TadRec line = s.TAD.rec();
    if (!category_taxable(s, line.ADJNM.view())) untaxed += line.ADJAMT.value();
  }
  if (!lines.status().ok()) return Status::Error(lines.status().code(), "TAD: " + s.TAD.error_text());
  *wages = round_to(check.GROSS.value() - untaxed, 2);
  return Status();
}

void W4SHEET_OF_LINE(Session& s) {
  if (s.TAD.DEDUCTADD != "T") {
    s.con.beep();
    return;
  }
  const std::string tax = s.TAD.ADJNM.trimmed();
  TaxMethod m;
  W4 w;
  Status st = tax_method(s, tax, &m);
  if (st.ok()) st = employee_w4(s, s.TRN.CD.view(), tax, &w);
  if (st.ok() && (m.method != kMethodPercentage || !w.new_form)) {
    s.MESSAGE = "Not A W-4 2020+ Tax";
    s.con.beep();
    return;
  }
  double wages = 0;
  if (st.ok()) st = taxable_wages_of_check(s, &wages);
  if (!st.ok()) {
    s.MESSAGE = st.text().substr(0, 30);
    s.con.beep();
    return;
  }
  W4SHEET(s, tax, w, wages, s.MST.SALPERIOD.view());
}

}  // namespace pay
