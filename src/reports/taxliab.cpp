// TAXLIAB: the employer's tax liability for a range of pay dates, on the
// screen: federal income tax withheld plus twice the social security and
// Medicare withheld (the employer matches them), the state income tax and the
// local taxes. The range is compared as dates, so it may run across a year
// end; the start date is the last one entered in this session (MEM:STDT),
// the end date today's.
#include "data/dates.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "reports/paysums.h"
#include "reports/tax_common.h"
#include "reports/taxsums.h"

namespace pay {

namespace {

struct Text_ {
  int row, col;
  const char* text;
};

constexpr Text_ kTexts[] = {
    {.row = 2, .col = 5, .text = "Taxes from"},
    {.row = 2, .col = 27, .text = "to"},
    {.row = 5, .col = 6, .text = "Federal Tax liability"},
    {.row = 5, .col = 29, .text = ":"},
    {.row = 6, .col = 6, .text = "State   Tax liability"},
    {.row = 6, .col = 29, .text = ":"},
    {.row = 7, .col = 6, .text = "City    Tax liability"},
    {.row = 7, .col = 29, .text = ":"},
};

constexpr int kStart = 0, kPause = 5;
constexpr int kStatusRow = 3, kStatusCol = 12, kStatusWidth = 20;

}  // namespace

void TAXLIAB(Session& s) {
  if (Status st = read_company(s); !st.ok()) {
    program_stop(s, st.text());
    s.REQUEST = 0;
    return;
  }
  s.MEM.ENDDT = today(s.now());
  double federal = 0, state = 0, city = 0;
  std::string pause;

  Window w(s.con, 8, 20, 10, 42, Frame::Single, colours::kWindow, true);
  w.put(1, 9, "[ TAX LIABILITY STATEMENT ]", colours::kFrame);
  w.put(10, 9, "[ Press Enter to continue ]", colours::kFrame);
  for (const auto& t : kTexts) w.put(t.row, t.col, t.text);
  s.con.hide_cursor();
  auto status = [&](std::string_view text) {
    w.put(kStatusRow, kStatusCol, centred(text, kStatusWidth));
    s.con.refresh();
  };
  auto number = [](double& v) { return Binding{nullptr, nullptr, [&v] { return v; }, nullptr}; };

  std::vector<Field> fields = {
      {.row = 2, .col = 17, .pic = Picture::date(), .help = "STARTDAT", .value = bind(s.MEM.STDT)},
      {.row = 2,
       .col = 31,
       .pic = Picture::date(),
       .help = "ENDDATE",
       .value = bind(s.MEM.ENDDT),
       .check = [&](EntryLoop& l) -> Verdict {
         auto end = date_number(s.MEM.ENDDT.view());
         auto start = date_number(s.MEM.STDT.view());
         if (!end || (start && *end < *start)) return Verdict::stay();
         federal = state = city = 0;
         status("Wait... Calculating.");
         Liability r = tax_liability(s, s.MEM.STDT.view(), s.MEM.ENDDT.view());
         status("");
         if (!r.status.ok()) {
           program_stop(s, r.status.text());
           return Verdict::stay();
         }
         federal = dollars(r.federal);
         state = dollars(r.state);
         city = dollars(r.city);
         l.show_all();
         return Verdict::go_and_wait(kPause);
       }},
      {.row = 5, .col = 30, .pic = Picture::number("-###,##9.99"), .value = number(federal), .options = kShowOnly},
      {.row = 6, .col = 31, .pic = Picture::number("-##,##9.99"), .value = number(state), .options = kShowOnly},
      {.row = 7, .col = 31, .pic = Picture::number("-##,##9.99"), .value = number(city), .options = kShowOnly},
      {.row = 8,
       .col = 31,
       .pic = Picture::text(1),
       .value = pay::bind(pause, 1),
       .options = kInvisible,
       .check = [](EntryLoop&) { return Verdict::complete(); }},
  };
  // A start date that is no date (typed elsewhere) is refused like any other.
  fields[kStart].check = [&](EntryLoop&) {
    return blank_date(s.MEM.STDT.view()) || date_number(s.MEM.STDT.view()) ? Verdict::next() : Verdict::stay();
  };

  EntryLoop loop(s, w, fields, "TAXLIAB");
  loop.on_complete([&](EntryLoop&) {
    s.REQUEST = 0;
    return Verdict::leave();
  });
  loop.run();
  s.REQUEST = 0;
  s.con.hide_cursor();
}

}  // namespace pay
