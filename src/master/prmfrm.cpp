// PRMFRM: "SUTA, FUTA & FICA", the social security and Medicare rates and the
// wage limits of the company record.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "session/audit.h"

namespace pay {

void PRMFRM(Session& s) {
  FormLayout lay{.row = 10,
                 .col = 22,
                 .height = 12,
                 .width = 38,
                 .frame = Frame::Double,
                 .title = "[ SUTA, FUTA & FICA ]",
                 .title_col = 10,
                 .help = "PRMFRM",
                 .msg_row = 2,
                 .msg_col = 5,
                 .msg_width = 31};
  lay.will_be("Rates/Limits");
  Form f(s, s.PRM, lay);
  audit_form(s, f, "COMPANY RATES", kCompanyRateFields);
  f.single_record();
  f.text(4, 6, "Social Sec. Rate  :");
  f.text(5, 6, "Social Sec. Limit :");
  f.text(6, 8, "Medicare  Rate  :");
  f.text(7, 8, "Medicare Limit  :");
  f.text(8, 10, "FUTA Limit    :");
  f.text(9, 10, "SUTA Limit    :");
  f.field({.row = 4, .col = 26, .pic = Picture::number("#9.999"), .help = "PRMFICAR", .value = bind(s.PRM.FICARATE)});
  f.field({.row = 5, .col = 26, .pic = Picture::number("###,##9"), .help = "PRMFICAL", .value = bind(s.PRM.FICALIMIT)});
  f.field({.row = 6, .col = 26, .pic = Picture::number("#9.999"), .help = "PRMMEDIR", .value = bind(s.PRM.MEDICRATE)});
  f.field({.row = 7, .col = 26, .pic = Picture::number("###,##9"), .help = "PRMMEDIL", .value = bind(s.PRM.MEDILIMIT)});
  f.field({.row = 8, .col = 26, .pic = Picture::number("###,##9"), .help = "PRMFUTAL", .value = bind(s.PRM.FUTALIMIT)});
  f.field({.row = 9, .col = 26, .pic = Picture::number("###,##9"), .help = "PRMSUTAL", .value = bind(s.PRM.SUTALIMIT)});
  f.run();
}

}  // namespace pay
