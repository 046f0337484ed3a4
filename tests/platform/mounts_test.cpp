#include "platform/mounts.h"

#include <gtest/gtest.h>

namespace pay {
namespace {

const char* kMounts =
    "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /srv/pay rw,relatime - nfs4 host:/pay rw,vers=4.2,local_lock=none,addr=10.0.0.1\n"
    "31 22 0:41 / /mnt/old rw,relatime - nfs host:/old rw,vers=3,nolock,addr=10.0.0.2\n"
    "32 22 0:42 / /mnt/local rw - nfs4 host:/x rw,vers=4.1,local_lock=all\n"
    "33 22 0:43 / /mnt/smb rw,nobrl shared:5 - cifs //host/share rw,nobrl\n"
    "34 22 0:44 / /mnt/smbok rw - cifs //host/ok rw\n";

TEST(Mounts, WarnsOnlyWhereLocksStayOnOneMachine) {
  struct Case {
    const char* dir;
    bool warns;
  };
  for (const Case& c :
       {Case{"/home/pay", false}, Case{"/srv/pay/data", false}, Case{"/mnt/old/d", true}, Case{"/mnt/local", true},
        Case{"/mnt/smb/x", true}, Case{"/mnt/smbok/x", false}, Case{"/mnt/oldish", false}})
    EXPECT_EQ(!lock_warning(kMounts, c.dir).empty(), c.warns) << c.dir;
}

}  // namespace
}  // namespace pay
