// PRMMENU: the parameter menu of the main menu's F2: rates and limits, tax
// names, tax brackets; the annual percentage method of Forms W-4 from 2020
// on: the methods, the annual tables and Worksheet 1A.
#include "frame/procedures.h"
#include "frame/shapes/menu.h"
#include "pay/w4.h"

namespace pay {

void PRMMENU(Session& s) {
  Window w(s.con, 5, 25, 18, 31, Frame::Double, colours::kWindow, true);
  w.put(2, 5, "This section allows you");
  w.put(3, 5, "to modify parameter and");
  w.put(4, 5, "and tax details.");
  w.put(5, 1, frame_separator(Frame::Double, 31));
  Menu m(s, w,
         {{.row = 7, .col = 8, .text = "SUTA, FUTA & FICA"},
          {.row = 9, .col = 12, .text = "Tax Names"},
          {.row = 11, .col = 11, .text = "Tax Brackets"},
          {.row = 13, .col = 7, .text = "Withholding Methods"},
          {.row = 15, .col = 5, .text = "Annual Percentage Tables"},
          {.row = 17, .col = 8, .text = "W-4 Worksheet 1A"}},
         0, "PRMMENU");
  m.arm(kEsc);
  m.arm(kCtrlEsc);
  for (;;) {
    int k = m.run();
    if (k != kEnter) return;
    switch (m.current) {
      case 0: PRMFRM(s); break;
      case 1:
        s.REQUEST = kBrowse;
        TXPTBL(s);
        break;
      case 2:
        s.REQUEST = kBrowse;
        TAXTBL(s);
        break;
      case 3:
        s.REQUEST = kBrowse;
        TXMTBL(s);
        break;
      case 4:
        s.REQUEST = kBrowse;
        TPCTBL(s);
        break;
      default:
        s.REQUEST = 0;
        W4SHEETFRM(s);
        break;
    }
  }
}

}  // namespace pay
