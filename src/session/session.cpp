#include "session/session.h"

namespace pay {

Session::Session(Console& con, std::string d, Env* e)
    : Ui(con), dir(std::move(d)), env(e ? e : posix_env()), claims(env, dir) {
  FileOptions o;
  o.dir = dir;
  o.env = env;
  set_options(o);
  MEM.TAXEDIT = "N";
  MEM.PORT = "LPT1";
  MEM.DEVICE = "device.prn";
}

}  // namespace pay
