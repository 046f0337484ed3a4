// Copying the report file to a destination, block by block, with the
// printer's control strings in place of the control markers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/output.h"

namespace pay {

namespace {

// Reads up to kBlockSize bytes; the count, or -errno.
long read_block(int fd, char* buf) {
  size_t got = 0;
  while (got < kBlockSize) {
    ssize_t n = ::read(fd, buf + got, kBlockSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) break;
    got += size_t(n);
  }
  return long(got);
}

}  // namespace

std::string cancellation_block() {
  std::string b = "((Cancelled))";
  b.push_back(char(18));
  b.push_back(char(12));
  b.resize(kBlockSize, ' ');
  return b;
}

bool esc_pressed(Ui& ui) {
  while (ui.con.key_waiting()) {
    if (ui.con.get_key() == kEsc) return true;
  }
  return false;
}

CopyEnd copy_report(const std::string& path, ReportSink& sink, const std::function<std::string(int)>& control,
                    const std::function<bool()>& cancel, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "report file: " + std::string(std::strerror(errno));
    return CopyEnd::Failed;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  char block[kBlockSize];
  long len = read_block(fd, block);
  if (len == 0) return CopyEnd::Done;  // an empty report writes nothing
  bool marker = false;  // a marker seen; its code byte comes next, maybe in the next block
  auto put = [&](std::string_view bytes) {
    if (bytes.empty() || sink.write(bytes)) return true;
    *error = sink.error();
    return false;
  };
  auto cancelled = [&] {
    if (!cancel || !cancel()) return false;
    put(cancellation_block());
    return true;
  };
  for (;;) {
    if (len < 0) {
      *error = "report file: " + std::string(std::strerror(int(-len)));
      return CopyEnd::Failed;
    }
    if (cancelled()) return CopyEnd::Cancelled;
    size_t pos = 0;
    const size_t n = size_t(len);
    while (pos < n) {
      if (marker) {
        marker = false;
        std::string c = control(static_cast<unsigned char>(block[pos]));
        while (!c.empty() && c.back() == ' ') c.pop_back();
        if (!put(c)) return CopyEnd::Failed;
        ++pos;
        continue;
      }
      const void* m = std::memchr(block + pos, kControlMarker, n - pos);
      const size_t at = m ? size_t(static_cast<const char*>(m) - block) : n;
      if (!put(std::string_view(block + pos, at - pos))) return CopyEnd::Failed;
      if (m) marker = true;
      pos = at + (m ? 1 : 0);
    }
    if (cancelled()) return CopyEnd::Cancelled;
    len = read_block(fd, block);
    if (len == 0) return CopyEnd::Done;
  }
}

}  // namespace pay
