// UPDCNFG: the printer setup, the printers and ports of the four slots A to D
// of the printer configuration, and which slot the reports print on.
//
// Enter on a slot's printer makes that slot the current printer (Tab, Down
// and Ctrl-Enter move on without choosing); the mark before the slot shows
// which it is, and the save makes it current at once (MEM.PNTR, MEM.PORT)
// and at the next start (CFG.LASTPNTR). A port is a port name or a queue of
// the print spooler, which the port service gives a port name of its own.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "output/output.h"

namespace pay {

namespace {

struct Slot {
  const char* label;
  Text<20>& printer;
  Text<4>& port;
  std::string shown;  // the port as the operator knows it: a queue by its name
};

constexpr int kPortWidth = 20;
constexpr char kMark = '\x10';  // a small triangle before the current slot

}  // namespace

void UPDCNFG(Session& s) {
  FormLayout lay{.row = 6,
                 .col = 19,
                 .height = 14,
                 .width = 55,
                 .frame = Frame::Single,
                 .title = "Setup Printer/Port",
                 .title_col = 20,
                 .help = "",
                 .msg_row = 2,
                 .msg_col = 13,
                 .msg_width = 30};
  lay.will_be("Record").deleted = "Press Enter to Delete";
  Form f(s, s.CFG, lay);
  f.single_record();
  f.text(4, 10, "Printer                Port");
  f.text(5, 10, std::string(20, '\xC4'));
  f.text(5, 33, std::string(kPortWidth, '\xC4'));
  f.text(13, 6, std::string(1, kMark) + " prints the reports: Enter on a slot's printer");
  std::unique_ptr<PrinterPorts> own;
  PrinterPorts& ports = port_service(s, &own);
  Slot slots[] = {{"A:", s.CFG.PNTRA, s.CFG.PORTA, ""},
                  {"B:", s.CFG.PNTRB, s.CFG.PORTB, ""},
                  {"C:", s.CFG.PNTRC, s.CFG.PORTC, ""},
                  {"D:", s.CFG.PNTRD, s.CFG.PORTD, ""}};
  // A port name of the list keeps its name; any other port shows the queue
  // it leads to.
  auto is_port_name = [&s](const std::string& name) {
    if (name.empty() || name.size() > 4) return false;
    s.POR.NAME = name;
    s.POR.get(s.POR.PORT_KEY);
    return s.POR.error() == 0;
  };
  for (Slot& sl : slots) {
    const std::string port = sl.port.trimmed();
    sl.shown = port.empty() || is_port_name(port) ? port : port_shown(ports, port);
  }
  // What the operator typed or chose as the port: its port name, and how it
  // is shown. False when it is neither a port name nor a queue.
  auto resolve = [&](const std::string& name, Slot& sl) {
    if (is_port_name(name)) {
      sl.port = s.POR.NAME;
      sl.shown = s.POR.NAME.trimmed();
      return true;
    }
    // A spooler that cannot be asked has no queue of that name: the name is
    // then refused below as any unknown port is.
    std::vector<std::string> queues;
    (void)ports.queues(&queues);
    for (const std::string& q : queues) {
      if (upper(q) != upper(name)) continue;
      std::string port;
      IoStatus st = ports.port_for_queue(q, &port);
      if (!st.ok()) {
        output_error(s, "The queue " + q + " cannot be used:", st.msg);
        return false;
      }
      sl.port = port;
      sl.shown = q;
      return true;
    }
    return false;
  };

  int current = current_slot(s.CFG);
  auto mark = [&f, &current](int slot) {
    Window& w = f.loop().window();
    if (current >= 0) w.put(6 + current, 5, " ");
    current = slot;
    if (current >= 0) w.put(6 + current, 5, std::string(1, kMark));
  };
  if (current >= 0) f.text(6 + current, 5, std::string(1, kMark));

  // Fields: printer and port of each slot, then the accept field.
  const int accept_field = 8;
  for (int i = 0; i < 4; ++i) {
    Slot& sl = slots[i];
    const int row = 6 + i;
    const int next_printer = i < 3 ? 2 * (i + 1) : accept_field;
    f.text(row, 7, sl.label);
    f.field({.row = row,
             .col = 10,
             .pic = Picture::text(20),
             .value = bind(sl.printer),
             .options = kUpper,
             .check = [&s, &f, &sl, &mark, &current, i, next_printer](EntryLoop& loop) {
               if (i > 0 && sl.printer.blank()) {
                 sl.port = "";
                 sl.shown.clear();
                 loop.show(loop.current() + 1);
                 if (current == i) mark(current_slot(s.CFG));
                 return Verdict::go(next_printer);
               }
               Verdict v = f.lookup(
                   s.PRN, s.PRN.PNTR_KEY, [&] { s.PRN.ID = sl.printer; }, [&] { VUPNTR(s); },
                   [&] {
                     if (s.REQUEST == kDone) sl.printer = s.PRN.ID;  // else what was typed stays
                   });
               if (v.kind == Verdict::Next && loop.key() == kEnter && !loop.in_ctrl_enter()) mark(i);
               return v;
             }});
    auto port_check = [&s, &sl, &resolve, i](EntryLoop& loop) {
      if (i > 0 && sl.printer.blank()) return Verdict::next();
      const std::string typed(rtrim(sl.shown));
      std::string chosen;
      if (resolve(typed, sl) || (choose_port(s, typed, &chosen) && resolve(chosen, sl))) {
        loop.show(loop.current());
        return Verdict::next();
      }
      // Nothing chosen: what was typed stays, and input returns to
      // it; a Ctrl-Enter run goes on with it.
      sl.port = typed;
      loop.show(loop.current());
      return loop.in_ctrl_enter() ? Verdict::next() : Verdict::go(loop.current());
    };
    f.field({.row = row,
             .col = 33,
             .pic = Picture::text(kPortWidth),
             .value = pay::bind(sl.shown, size_t(kPortWidth)),
             .check = port_check});
  }
  // "Press ENTER to accept" waits for Enter before the save.
  static const std::string kAccept = "Press ENTER to accept";
  f.field({.row = 11,
           .col = 12,
           .pic = Picture::text(int(kAccept.size())),
           .value = {[] { return kAccept; }, [](std::string_view) {}, nullptr, nullptr},
           .check = [](EntryLoop& loop) {
             return loop.key() == kEnter || loop.key() == kCtrlEnter ? Verdict::next() : Verdict::stay();
           }});
  f.before_write([&s, &current] {
    s.CFG.LASTPNTR = current >= 0 ? std::string(1, char('A' + current)) : std::string();
    const int slot = current_slot(s.CFG);
    s.CFG.LASTPNTR = slot >= 0 ? std::string(1, char('A' + slot)) : std::string();
  });
  f.after_write([&s, &slots] {
    const int slot = current_slot(s.CFG);
    if (slot < 0) return;  // no printer configured: the default printer stays
    s.MEM.PNTR = slots[slot].printer;
    s.MEM.PORT = slots[slot].port;
  });
  f.run();
}

}  // namespace pay
