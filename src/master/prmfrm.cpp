// PRMFRM: "SUTA, FUTA & FICA", the social security and Medicare rates and the
// wage limits of the company record.
#include "frame/procedures.h"
#include "frame/shapes/form.h"

namespace pay {

void PRMFRM(Session& s) {
  FormLayout lay{10, 22, 12, 38, Frame::Double, "[ SUTA, FUTA & FICA ]", 10, "PRMFRM", 2, 5, 31};
  lay.added = "Rates/Limits will be Added";
  lay.changed = "Rates/Limits will be Changed";
  lay.deleted = "Rates/Limits will be Deleted";
  Form f(s, s.PRM, lay);
  f.single_record();
  f.text(4, 6, "Social Sec. Rate  :");
  f.text(5, 6, "Social Sec. Limit :");
  f.text(6, 8, "Medicare  Rate  :");
  f.text(7, 8, "Medicare Limit  :");
  f.text(8, 10, "FUTA Limit    :");
  f.text(9, 10, "SUTA Limit    :");
  f.field({4, 26, Picture::number("#9.999"), "PRMFICAR", bind(s.PRM.FICARATE)});
  f.field({5, 26, Picture::number("###,##9"), "PRMFICAL", bind(s.PRM.FICALIMIT)});
  f.field({6, 26, Picture::number("#9.999"), "PRMMEDIR", bind(s.PRM.MEDICRATE)});
  f.field({7, 26, Picture::number("###,##9"), "PRMMEDIL", bind(s.PRM.MEDILIMIT)});
  f.field({8, 26, Picture::number("###,##9"), "PRMFUTAL", bind(s.PRM.FUTALIMIT)});
  f.field({9, 26, Picture::number("###,##9"), "PRMSUTAL", bind(s.PRM.SUTALIMIT)});
  f.run();
}

}  // namespace pay
