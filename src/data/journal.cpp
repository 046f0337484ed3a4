#include "data/journal.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data/record_file.h"

namespace pay {

namespace {

constexpr int kFields = 12;

bool escaped_byte(unsigned char c) {
  return c < 0x20 || c > 0x7e || c == '\\' || c == '|' || c == ';' || c == '=' || c == '>';
}

std::string escape(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (unsigned char c : v) {
    if (escaped_byte(c)) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescape(std::string_view v, std::string* out) {
  out->clear();
  for (size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    if (c == '\\') {
      if (i + 3 >= v.size()) return false;
      if (v[i + 1] != 'x') return false;
      const int h = hex_digit(v[i + 2]), l = hex_digit(v[i + 3]);
      if (h < 0 || l < 0) return false;
      *out += char(h * 16 + l);
      i += 3;
    } else if (escaped_byte(c)) {
      return false;
    } else {
      *out += char(c);
    }
  }
  return true;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  for (;;) {
    const size_t next = s.find(sep, at);
    parts.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return parts;
    at = next + 1;
  }
}

bool parse_number(std::string_view s, int64_t* v) {
  if (s.empty() || s.size() > 18) return false;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *v = n;
  return true;
}

bool blank_value(const FieldDesc& f, const std::string& v) {
  if (f.type == FieldDesc::Text || f.type == FieldDesc::Group) return v.empty();
  for (char c : v)
    if (c != '0' && c != '.' && c != '-') return false;
  return true;
}

std::string value_of(const FieldDesc& f, const uint8_t* rec) {
  std::string v = field_value(f, rec);
  if (f.type == FieldDesc::Text || f.type == FieldDesc::Group) v = std::string(rtrim(v));
  return v;
}

Status io_error(const IoStatus& io, const std::string& path) {
  return Status::Error(kSystemError, path + ": " + (io.msg.empty() ? std::strerror(io.err) : io.msg));
}

// The last whole line of the first `size` bytes of `f` (without its line
// break) and where the whole lines end; "" and 0 for a file without one.
Status last_line(EnvFile& f, const std::string& path, uint64_t size, std::string* line, uint64_t* end) {
  line->clear();
  *end = 0;
  uint64_t chunk = 4096;
  for (;;) {
    const uint64_t from = size > chunk ? size - chunk : 0;
    std::string buf(size_t(size - from), '\0');
    size_t got = 0;
    if (IoStatus io = f.read_fresh(from, buf.data(), buf.size(), &got); !io.ok()) return io_error(io, path);
    if (got != buf.size()) return Status::Error(kSystemError, path + ": cut short while read");
    const size_t nl = buf.rfind('\n');
    if (nl == std::string::npos) {
      if (from == 0) return Status();  // no whole line: an empty journal
      chunk *= 2;
      continue;
    }
    const size_t before = nl == 0 ? std::string::npos : buf.rfind('\n', nl - 1);
    if (before == std::string::npos && from > 0) {
      chunk *= 2;
      continue;
    }
    const size_t start = before == std::string::npos ? 0 : before + 1;
    *line = buf.substr(start, nl - start);
    *end = from + nl + 1;
    return Status();
  }
}

}  // namespace

std::string tax_tables_sum(const std::string& text) { return journal_sum(std::string(), text); }

std::string journal_station() {
  std::string user;
  if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) user = pw->pw_name;
  if (user.empty())
    if (const char* u = std::getenv("USER")) user = u;
  if (user.empty()) user = std::to_string(::geteuid());
  char host[256] = "";
  if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "?");
  return user + "@" + host;
}

std::string journal_time(int64_t unix_seconds) {
  const std::time_t t = std::time_t(unix_seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::vector<JournalChange> record_changes(const FileDesc& file, const uint8_t* before, const uint8_t* after) {
  std::vector<JournalChange> out;
  for (const FieldDesc& f : file.fields) {
    if (f.type == FieldDesc::Group) continue;  // its parts are fields of their own
    const std::string b = before ? value_of(f, before) : std::string();
    const std::string a = after ? value_of(f, after) : std::string();
    if (!before && blank_value(f, a)) continue;
    if (!after && blank_value(f, b)) continue;
    if (before && after && a == b) continue;
    std::string name = f.name;
    if (const size_t colon = name.find(':'); colon != std::string::npos) name = name.substr(colon + 1);
    out.push_back({name, b, a});
  }
  return out;
}

std::string journal_text(const JournalEntry& e) {
  std::string changes;
  for (const JournalChange& c : e.changes) {
    if (!changes.empty()) changes += ';';
    changes += escape(c.field) + "=" + escape(c.before) + ">" + escape(c.after);
  }
  return std::to_string(e.seq) + "|" + escape(e.time) + "|" + escape(e.station) + "|" + escape(e.state) + "|" +
         escape(e.kind) + "|" + std::string(1, e.op) + "|" + escape(e.file) + "|" + escape(e.key) + "|" +
         std::to_string(e.recno) + "|" + std::to_string(e.ref) + "|" + changes;
}

std::string journal_sum(const std::string& previous, const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(ctx, previous.data(), previous.size()) == 1 &&
                  EVP_DigestUpdate(ctx, text.data(), text.size()) == 1 && EVP_DigestFinal_ex(ctx, md, &n) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::string();  // never matches a stored sum
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", md[i]);
    hex += b;
  }
  return hex;
}

bool parse_journal_line(const std::string& line, JournalEntry* e) {
  const std::vector<std::string_view> p = split(line, '|');
  if (p.size() != kFields) return false;
  JournalEntry r;
  int64_t recno = 0;
  if (!parse_number(p[0], &r.seq) || !parse_number(p[8], &recno) || !parse_number(p[9], &r.ref)) return false;
  if (p[5].size() != 1 || std::string_view("ACDE").find(p[5][0]) == std::string_view::npos) return false;
  r.op = p[5][0];
  if (recno > INT32_MAX) return false;
  r.recno = int32_t(recno);
  if (!unescape(p[1], &r.time) || !unescape(p[2], &r.station) || !unescape(p[3], &r.state) ||
      !unescape(p[4], &r.kind) || !unescape(p[6], &r.file) || !unescape(p[7], &r.key) || !unescape(p[11], &r.sum))
    return false;
  if (!p[10].empty()) {
    for (std::string_view c : split(p[10], ';')) {
      const size_t eq = c.find('='), gt = c.find('>');
      if (eq == std::string_view::npos || gt == std::string_view::npos || gt < eq) return false;
      JournalChange ch;
      if (!unescape(c.substr(0, eq), &ch.field) || !unescape(c.substr(eq + 1, gt - eq - 1), &ch.before) ||
          !unescape(c.substr(gt + 1), &ch.after))
        return false;
      r.changes.push_back(std::move(ch));
    }
  }
  *e = std::move(r);
  return true;
}

Journal::Journal(Env* env, std::string dir, std::string name)
    : env_(env ? env : posix_env()), dir_(std::move(dir)), path_(dir_ + "/" + name) {}

Status Journal::open(std::unique_ptr<EnvFile>* f, bool create) {
  IoStatus io = create ? env_->open_or_create(path_, f) : env_->open_read(path_, f);
  if (!io.ok()) return io.err == ENOENT ? Status::Error(kFileNotFound, path_ + ": missing") : io_error(io, path_);
  return Status();
}

Status Journal::append(JournalEntry* e, bool sync, std::unique_ptr<EnvFile>* in_flight) {
  std::unique_ptr<EnvFile> f;
  if (Status st = open(&f, true); !st.ok()) return st;
  if (IoStatus io = f->lock(kLockByte, 1, LockKind::Exclusive, true); !io.ok()) return io_error(io, path_);
  auto fail = [&](const Status& st) {
    f->unlock(kLockByte, 1);
    return st;
  };
  // Another machine's appends are read from the server, not from a copy.
  if (IoStatus io = f->revalidate(); !io.ok()) return fail(io_error(io, path_));
  uint64_t size = 0;
  if (IoStatus io = f->size(&size); !io.ok()) return fail(io_error(io, path_));
  std::string last;
  uint64_t end = 0;
  if (Status st = last_line(*f, path_, size, &last, &end); !st.ok()) return fail(st);
  JournalEntry previous;
  if (end > 0 && !parse_journal_line(last, &previous))
    return fail(Status::Error(kSystemError, path_ + ": its last entry is not one: paydata audit verify says more"));
  e->seq = end > 0 ? previous.seq + 1 : 1;
  const std::string text = journal_text(*e);
  e->sum = journal_sum(end > 0 ? previous.sum : std::string(), text);
  const std::string line = text + "|" + e->sum + "\n";
  // A tail after the last whole line was cut off by a stop: it goes first,
  // so that the entry is one write and the file stays whole lines.
  if (end < size)
    if (IoStatus io = f->truncate(end); !io.ok()) return fail(io_error(io, path_));
  if (IoStatus io = f->write(end, line.data(), line.size()); !io.ok()) return fail(io_error(io, path_));
  if (sync)
    if (IoStatus io = f->sync(); !io.ok()) return fail(io_error(io, path_));
  if (in_flight) {
    // Nobody else can hold the byte of an entry just written.
    if (IoStatus io = f->lock(kLockByte + uint64_t(e->seq), 1, LockKind::Exclusive, false); !io.ok())
      return fail(io_error(io, path_));
    f->unlock(kLockByte, 1);
    *in_flight = std::move(f);
    return Status();
  }
  f->unlock(kLockByte, 1);
  if (IoStatus io = f->close(); !io.ok()) return io_error(io, path_);
  return Status();
}

Status Journal::read_with_live(std::vector<JournalEntry>* out, std::vector<int64_t>* live) {
  out->clear();
  live->clear();
  std::unique_ptr<EnvFile> f;
  if (Status st = open(&f, true); !st.ok()) return st;
  if (IoStatus io = f->lock(kLockByte, 1, LockKind::Exclusive, true); !io.ok()) return io_error(io, path_);
  Status st = read_all(out);
  if (st.ok())
    for (const JournalEntry& e : *out)
      if (e.state == kUnconfirmed && f->locked_by_other(kLockByte + uint64_t(e.seq), 1)) live->push_back(e.seq);
  f->unlock(kLockByte, 1);
  return st;
}

Status Journal::read_all(std::vector<JournalEntry>* out) {
  out->clear();
  std::string content;
  IoStatus io = read_whole_file(*env_, path_, &content);
  if (io.err == ENOENT) return Status();
  if (!io.ok()) return io_error(io, path_);
  int64_t line_no = 0;
  for (size_t at = 0; at < content.size();) {
    const size_t nl = content.find('\n', at);
    if (nl == std::string::npos) break;  // a write cut off: no entry
    ++line_no;
    JournalEntry e;
    if (!parse_journal_line(content.substr(at, nl - at), &e))
      return Status::Error(kSystemError, path_ + ": line " + std::to_string(line_no) + " is not an entry");
    out->push_back(std::move(e));
    at = nl + 1;
  }
  return Status();
}

Status Journal::verify(std::vector<JournalBreak>* breaks, int64_t* entries) {
  breaks->clear();
  if (entries) *entries = 0;
  std::string content;
  IoStatus io = read_whole_file(*env_, path_, &content);
  if (io.err == ENOENT) return Status();
  if (!io.ok()) return io_error(io, path_);
  std::string previous;
  int64_t expected = 1, line_no = 0;
  for (size_t at = 0; at < content.size();) {
    const size_t nl = content.find('\n', at);
    ++line_no;
    if (nl == std::string::npos) {
      breaks->push_back({line_no, "a write cut off (no line break): no entry"});
      break;
    }
    const std::string line = content.substr(at, nl - at);
    at = nl + 1;
    JournalEntry e;
    if (!parse_journal_line(line, &e)) {
      breaks->push_back({line_no, "not an entry"});
      previous.clear();
      ++expected;
      continue;
    }
    if (entries) ++*entries;
    if (e.seq != expected)
      breaks->push_back({line_no, "entry " + std::to_string(e.seq) + " where " + std::to_string(expected) +
                                      " belongs (moved or removed)"});
    const size_t bar = line.rfind('|');
    if (journal_sum(previous, line.substr(0, bar)) != e.sum)
      breaks->push_back({line_no, "checksum does not follow from the entry before (changed, moved or removed)"});
    previous = e.sum;
    expected = e.seq + 1;
  }
  return Status();
}

Status Journal::start_chain(JournalEntry* first, bool sync) {
  const std::string tmp = path_ + ".TMP";
  std::unique_ptr<EnvFile> f;
  IoStatus io = env_->open_or_create(tmp, &f);
  if (!io.ok()) return io_error(io, tmp);
  first->seq = 1;
  const std::string text = journal_text(*first);
  first->sum = journal_sum(std::string(), text);
  const std::string line = text + "|" + first->sum + "\n";
  io = f->truncate(0);
  if (io.ok()) io = f->write(0, line.data(), line.size());
  if (io.ok() && sync) io = f->sync();
  if (io.ok()) io = f->close();
  f.reset();
  if (io.ok()) io = env_->rename(tmp, path_);
  if (io.ok() && sync) io = env_->sync_dir(dir_);
  if (!io.ok()) {
    env_->remove(tmp);
    return io_error(io, path_);
  }
  return Status();
}

}  // namespace pay
