// COSETUPFRM: the company setup form (name, address, employer ID, SUTA and
// FUTA rates). Saving makes sure the state income tax category exists.
#include "frame/procedures.h"
#include "frame/shapes/form.h"

namespace pay {

void COSETUPFRM(Session& s) {
  FormLayout lay{6, 12, 15, 58};
  lay.help = "COSETFRM";
  lay.msg_row = 3;
  lay.msg_col = 13;
  lay.msg_width = 33;
  lay.added = "Company Setup will be Added";
  lay.changed = "Company Setup will be Changed";
  lay.deleted = "Company Setup will be Deleted";
  Form f(s, s.PRM, lay);
  f.single_record();
  f.text(2, 11, "C O M P A N Y    S E T U P    F O R M");
  f.text(3, 11, "[");
  f.text(3, 47, "]");
  f.text(5, 7, "Company Name      :");
  f.text(6, 7, "Address           :");
  f.text(7, 7, "City, State, Zip  :");
  f.text(9, 7, "Employer ID No.   :");
  f.text(10, 7, "SUTA Rate         :");
  f.text(11, 7, "FUTA Rate         :");
  f.text(13, 1, "\xC3" + std::string(56, '\xC4') + "\xB4");
  f.text(14, 6, "[ Esc ] - Exit.                    [ F1 ] - Help.");
  f.field({5, 27, Picture::text(25), "PRMCONM", bind(s.PRM.CONM)});
  f.field({6, 27, Picture::text(30), "PRMADD1", bind(s.PRM.ADD1)});
  f.field({7, 27, Picture::text(15), "PRMCITY", bind(s.PRM.CITY)});
  f.field({7, 43, Picture::text(2), "PRMSTATE", bind(s.PRM.STATE), kUpper});
  f.field({7, 46, Picture::pattern("#####-####", true), "PRMZIP", bind(s.PRM.ZIP)});
  f.field({9, 27, Picture::pattern("##-#######"), "EMPIDNO", bind(s.PRM.EMPIDNO)});
  f.field({10, 27, Picture::number("#9.999"), "PRMSUTAR", bind(s.PRM.SUTARATE)});
  f.field({11, 27, Picture::number("#9.999"), "PRMFUTAR", bind(s.PRM.FUTARATE)});
  f.after_write([&s] {
    // The state income tax category: the state code followed by S.
    if (s.PRM.STATE.blank()) return;
    s.ADJ.clear();
    s.ADJ.NM = s.PRM.STATE.trimmed() + "S";
    s.ADJ.get(s.ADJ.KEY);
    if (s.ADJ.error() == kRecordNotFound) {
      s.ADJ.clear();
      s.ADJ.NM = s.PRM.STATE.trimmed() + "S";
      s.ADJ.DEDUCTADD = "T";
      s.ADJ.TAXABLE = "Y";
      s.ADJ.add();
    }
    if (s.ADJ.error()) program_stop(s, s.ADJ.error_text());
  });
  f.run();
}

}  // namespace pay
