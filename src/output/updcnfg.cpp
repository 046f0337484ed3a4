// UPDCNFG: the printer setup, the printers and ports of the four slots A to D
// of the printer configuration.
#include "frame/procedures.h"
#include "frame/shapes/form.h"

namespace pay {

namespace {

struct Slot {
  const char* label;
  Text<20>& printer;
  Text<4>& port;
};

}  // namespace

void UPDCNFG(Session& s) {
  FormLayout lay{.row = 6, .col = 19, .height = 14, .width = 43, .frame = Frame::Single,
                 .title = "Setup Printer/Port", .title_col = 14, .help = "", .msg_row = 2, .msg_col = 7,
                 .msg_width = 30};
  lay.will_be("Record").deleted = "Press Enter to Delete";
  Form f(s, s.CFG, lay);
  f.single_record();
  f.text(4, 10, "Printer                Port");
  f.text(5, 10, std::string(20, '\xC4'));
  f.text(5, 33, std::string(4, '\xC4'));
  Slot slots[] = {{"A:", s.CFG.PNTRA, s.CFG.PORTA},
                  {"B:", s.CFG.PNTRB, s.CFG.PORTB},
                  {"C:", s.CFG.PNTRC, s.CFG.PORTC},
                  {"D:", s.CFG.PNTRD, s.CFG.PORTD}};
  // Fields: printer and port of each slot, then the accept field.
  const int accept_field = 8;
  for (int i = 0; i < 4; ++i) {
    Slot& sl = slots[i];
    const int row = 6 + i;
    const int next_printer = i < 3 ? 2 * (i + 1) : accept_field;
    f.text(row, 7, sl.label);
    f.field({.row = row, .col = 10, .pic = Picture::text(20), .value = bind(sl.printer), .options = kUpper,
             .check = [&s, &f, &sl, i, next_printer](EntryLoop& loop) {
               if (i > 0 && sl.printer.blank()) {
                 sl.port = "";
                 loop.show(loop.current() + 1);
                 return Verdict::go(next_printer);
               }
               return f.lookup(
                   s.PRN, s.PRN.PNTR_KEY, [&] { s.PRN.ID = sl.printer; }, [&] { VUPNTR(s); },
                   [&] {
                     if (s.REQUEST == kDone) sl.printer = s.PRN.ID;  // else what was typed stays
                   });
             }});
    f.field({.row = row, .col = 33, .pic = Picture::text(4), .value = bind(sl.port), .options = kUpper,
             .check = [&s, &f, &sl, i](EntryLoop&) {
               if (i > 0 && sl.printer.blank()) return Verdict::next();
               return f.lookup(
                   s.POR, s.POR.PORT_KEY, [&] { s.POR.NAME = sl.port; }, [&] { VUPORT(s); },
                   [&] {
                     if (s.REQUEST == kDone) sl.port = s.POR.NAME;
                   });
             }});
  }
  // "Press ENTER to accept" waits for Enter before the save.
  static const std::string kAccept = "Press ENTER to accept";
  f.field({.row = 11, .col = 12, .pic = Picture::text(int(kAccept.size())),
           .value = {[] { return kAccept; }, [](std::string_view) {}, nullptr, nullptr},
           .check = [](EntryLoop& loop) {
             return loop.key() == kEnter || loop.key() == kCtrlEnter ? Verdict::next() : Verdict::stay();
           }});
  f.run();
}

}  // namespace pay
