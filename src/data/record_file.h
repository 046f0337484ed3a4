// The record-file layer: fixed-length records with typed fields, ordered keys,
// record numbers, shared opening by several stations and record holds.
//
// The formats of the data file NAME.DAT and its key file NAME.IDX, and the
// protocol between stations and against crashes, are described in
// data/record_format.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/env.h"

namespace pay {

// A callable passed down for the length of one call, without the copy (and
// the allocation) a std::function makes of it.
template <typename Sig>
class FnRef;
template <typename R, typename... A>
class FnRef<R(A...)> {
 public:
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FnRef>>>
  FnRef(F&& f)  // NOLINT: converts from any callable, as std::function does
      : obj_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(a...); }) {}
  R operator()(A... a) const { return call_(obj_, a...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// Error codes of the layer.
enum FileError : int {
  kOk = 0,
  kFileNotFound = 2,         // "FILE NOT FOUND"
  kAccessDenied = 5,         // "ACCESS DENIED"
  kNotAvailable = 33,        // "RECORD NOT AVAILABLE"
  kEndOfFile = 34,           // "END OF FILE"
  kRecordNotFound = 35,      // "RECORD NOT FOUND"
  kInvalidFile = 36,         // "INVALID DATA FILE"
  kNotOpen = 37,             // "FILE NOT OPEN"
  kDuplicateKey = 40,        // "CREATES DUPLICATE KEY"
  kAlreadyHeld = 43,         // "RECORD IS ALREADY HELD"
  kRebuildKeys = 46,         // "KEY FILE MUST BE REBUILT"
  kInvalidDeclaration = 47,  // "INVALID RECORD DECLARATION"
  // A read met a damaged record (or one missing from a file cut short), or a
  // get by key found nothing where a damaged record may be the one asked
  // for: never "not found". The text names the record; damaged_recno() is
  // its number, and a next or previous after it goes on past it.
  kDamagedRecord = 48,  // "RECORD DAMAGED: ..."
  // The operation failed, and nothing changed.
  kSystemError = 90,  // "FILE SYSTEM ERROR: ..."
  // An add, put or delete failed after its record was written and could not
  // be undone: the text says what changed ("RECORD ADDED; KEYS NOT UPDATED:
  // ..."), or that it may have ("RECORD MAY BE ADDED; ..."). The keys are
  // rebuilt from the records at the next operation of any station.
  kKeysBehind = 91,  // "CHANGE MADE; KEYS NOT UPDATED"
};
const char* error_text_of(int code);

struct KeyPart {
  enum Type : uint8_t { Text, Long, Short, Decimal };
  Type type;
  uint16_t offset;
  uint16_t width;  // bytes in the record
  uint8_t digits;  // Decimal only
};

struct KeyDef {
  std::string name;  // e.g. "MST:KEY"
  std::vector<KeyPart> parts;
  bool unique;
  bool all_records;  // false: blank-excluded
  int encoded_width() const;
};

struct FileDef {
  std::string prefix;     // "MST"
  std::string file_name;  // "MSTEMP.DAT"
  uint32_t record_length;
  std::vector<KeyDef> keys;
};

// Where and how files are opened; one per session.
struct FileOptions {
  Env* env = nullptr;     // nullptr: the real OS
  std::string dir = ".";  // data directory
  int hold_wait = 60;     // hundredths of a second a read waits for a held record
  bool sync = true;       // make each write durable before returning
  // Page cache of one file, in 4 KiB pages. 0: sized to the file when it is
  // opened, from 4096 pages (16 MiB) up to 16384 (64 MiB), so the key pages of
  // a large file stay in memory.
  size_t cache_pages = 0;
};

class DataFile;
struct Page;
class PageCache;

// A key of a file, as a value the operations take: `MST.KEY`.
struct Key {
  DataFile* file;
  int index;
};

class DataFile {
 public:
  DataFile(const FileDef& def, uint8_t* buffer);
  virtual ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  void set_options(const FileOptions& o) { opt_ = o; }
  // The image of a new record (blank text, zero numbers); set by RecordFile.
  void set_blank(const uint8_t* image) { blank_.assign(image, image + def_.record_length); }
  const FileOptions& options() const { return opt_; }

  // The operations. Each sets error() / error_text(); 0 and "" after success.
  void open();    // open shared; 2 when missing, 46 when the keys must be rebuilt
  void create();  // new empty file (replacing an existing one), left closed if it was closed
  void close();
  void build();            // rebuild all keys from the records
  void clear();            // buffer to a new record: blank text, zero numbers
  void get(const Key& k);  // first record whose key equals the key fields of the buffer
  void get(int32_t recno);
  void set(const Key& k);                 // position before the first entry >= the buffer's key value
  void set(const Key& k, int32_t recno);  // ... with equal keys from this record number on
  // Just before (or after) a record, by its number, in the order of a key;
  // the buffer is left alone. 35 when the record is gone.
  void set_at(const Key& k, int32_t recno, bool after);
  void set_start(const Key& k);
  void set_end(const Key& k);
  void next();
  void previous();
  void skip(int n);
  bool eof();  // no record after the position
  bool bof();  // no record before the position
  void add();
  void put();
  // A put that is durable with the next sync of the data file instead of at
  // once: the next put, delete or add with sync on of any station, sync(),
  // or the last station's close. It is all or nothing at any tear, like put,
  // and takes one sync, as put does; a power cut before that next sync may
  // leave the record as it was. For a change that is put right from other
  // records when it is lost (a card's year-to-date gross, mended from its
  // checks at start-up). With sync off or deferred it is put.
  void put_lazy();
  void del();
  // Many writes in a row: the write lock is held from begin to end, so other
  // stations wait, and key pages are written once at the end instead of after
  // every write. Records reach the file (and with sync, the disk) one by one
  // as always; a crash in between leaves keys that open rebuilds.
  void begin_batch();
  void end_batch();
  // Deferred sync (only meaningful with FileOptions::sync on). While it is on,
  // the writes of this file object (records added, rewritten, deleted) reach
  // the file as always, so other stations and a process killed afterwards see
  // them, but they are not made durable one by one: a power cut may drop any
  // of them, in any combination, until sync(). An add whose slot never reached
  // the disk reads as a deleted record after the keys are rebuilt. Turning it
  // off does not sync; the next synced write, or sync(), makes every earlier
  // write of the file durable too. Other file objects are not affected.
  void defer_sync(bool on) { defer_sync_ = on; }
  // Makes every write of this file object so far durable with one sync of the
  // data file; nothing to do (and no sync) when every write is durable
  // already. Sets error() like every operation.
  void sync();
  void hold();  // the record the next read returns is held until put, del or release
  void release();
  int32_t pointer() const { return pointer_; }
  int64_t records(const Key& k);
  int64_t records();  // live records of the file
  int error() const { return err_; }
  const std::string& error_text() const { return err_text_; }
  // After error 48 from a read: the number of the damaged record it met (0
  // when it met none, as for a get by key that found nothing readable).
  int32_t damaged_recno() const { return damaged_at_; }
  // For start-up: the damaged records of the open file, by one pass over its
  // slots (no key is read): unsound slots, a slot cut short at the end, and
  // the record numbers beyond the end of a file cut short. Sets error().
  std::vector<int32_t> find_damaged();

  bool is_open() const { return open_; }
  const FileDef& def() const { return def_; }
  std::string path() const;
  std::string key_path() const;
  uint8_t* buffer() { return buf_; }
  const uint8_t* buffer() const { return buf_; }
  size_t record_length() const { return def_.record_length; }

  // For tools: visit every live record in record-number order; and compare the
  // keys with the records. Both report through error().
  void scan(const std::function<void(int32_t recno, const uint8_t* rec)>& fn);
  std::vector<std::string> check();
  // For a damaged file (the file is closed first, and no other station may
  // have it open): copies every readable record into a new file of this
  // declaration under the same record numbers, the damaged slots (listed in
  // *damaged) becoming deleted ones; the old file is kept beside it (its new
  // name in *kept_as) and the keys are built anew.
  void salvage(std::vector<int32_t>* damaged, std::string* kept_as);

  // Counters for benchmarks and tests.
  struct Stats {
    uint64_t records_read = 0;  // records copied into the buffer
    uint64_t pages_read = 0;    // pages read from the files
    uint64_t syncs = 0;
  };
  const Stats& stats() const { return stats_; }
  void reset_stats() { stats_ = {}; }

 private:
  class Tree;
  friend class Tree;
  static constexpr int kCacheMiss = -2;  // a read from the cache alone needs a page it lacks

  Env* env() const;
  void fail(int code, const std::string& detail = {});
  // The end of a failed add, put or delete: when its record was written and
  // not undone, says what changed (91).
  void fail_write(int code, const char* done, const char* maybe);
  const KeyDef& key_def(int key) const { return def_.keys[size_t(key)]; }

  // locks and the change protocol (record_protocol.cpp)
  //
  // The states of one write, in order. An add goes kLocked, kBegun,
  // kSlotWriting, kSlotWritten, kKeysChanged; a put or delete with sync on
  // passes kJournaled before its slot is touched. Success or failure, the
  // write ends in kIdle with the lock released. In a batch each operation
  // starts again at kBegun under the one lock.
  enum class WriteState : uint8_t {
    kIdle,         // this object holds no write lock
    kLocked,       // kLockWrite held exclusively, the counter read (write_seq_, even); nothing changed
    kBegun,        // the counter is odd and the key file marked dirty; no slot touched yet
    kJournaled,    // the old image of the slot to overwrite is durable in a journal
    kSlotWriting,  // the slot's write was issued: it may hold the old record, the new one, or a torn one
    kSlotWritten,  // the slot's write went through (its sync may still fail)
    kKeysChanged,  // key pages changed in the cache (or are being rebuilt), not yet on the disk
  };
  // The one place the write state changes; asserts that the protocol allows
  // the step. Entering a slot or key state the write is already past (a
  // record put back after its keys changed, a second key page) leaves it.
  void enter(WriteState next);
  bool writing() const { return write_state_ != WriteState::kIdle; }
  bool begun() const { return write_state_ >= WriteState::kBegun; }
  // from_cache: may be served from the cache shortly after a check (a get);
  // list_read: ... holds included (the records of a list).
  int read_op(FnRef<int()> f, bool from_cache = false, bool list_read = false);
  int write_op(FnRef<int()> f);
  // done, maybe: what error 91 says of the change (see fail_write).
  void change_record(const std::function<int(int32_t, const std::vector<uint8_t>&)>& change, const char* done,
                     const char* maybe);
  void overwritten(int32_t recno, const std::vector<uint8_t>& old);
  int lock_for_write();
  int lock_state(bool exclusive);
  void unlock_state();
  int read_seq(uint64_t* v);
  int store_seq(uint64_t v);
  int follow(uint64_t seq);
  int repair(bool damaged_keys);
  int begin_change();
  int ensure_dirty_flag();
  int held_check(int32_t recno);
  static void note_write();
  void take_new_hold();
  void drop_new_hold();
  void release_lock(int32_t recno);
  void ok() {
    err_ = 0;
    err_text_.clear();
    damaged_at_ = 0;
  }

  // pages (record_pages.cpp)
  int index_page(uint32_t pgno, Page** out);
  int read_index_page(uint32_t pgno, std::unique_ptr<Page>* out);
  bool read_unlocked() const;
  bool unchanged_since_check();
  // The end of a read from the cache alone: the pages it read from the file
  // are kept, and its result `rc` stands, only when the counter is still the
  // one of the check; else they go and it is kCacheMiss.
  int verify_unlocked(int rc);
  int data_page(uint32_t pgno, Page** out);
  int new_index_page(Page** out);
  void mark_dirty(Page* p);
  void drop_cache();
  int root_of(int key, uint32_t* root);
  int set_root(int key, uint32_t pg);
  int add_count(int key, int64_t delta);  // key -1: the file's live records
  int flush_index();

  // records and writes (record_write.cpp)
  // 35 for a deleted or free slot, kSlotMissing beyond the end of the file,
  // 48 for a damaged one (its number in damaged_at_).
  static constexpr int kSlotMissing = -3;
  int read_slot(int32_t recno, std::vector<uint8_t>* rec);
  int read_named(int32_t recno, std::vector<uint8_t>* rec, bool by_key);
  int slots_expected(uint32_t* slots, uint32_t* left_out);
  std::string base_name() const;
  std::string damage_detail(int32_t recno, bool missing) const;
  int undo_write();
  // overwrite: the slot holds a record now (put, del), which a tear must not lose.
  // *written (when given): the slot's write went through, even when its sync failed.
  int write_slot(int32_t recno, uint8_t state, const uint8_t* rec, bool overwrite, bool* written = nullptr);
  int journal_overwrite(int32_t recno);
  // The redo journal (see CRASHES in record_format.h).
  bool redo_fits() const;  // both images of a slot fit an entry
  int read_redo(std::vector<uint8_t>* area);
  bool redo_valid(const uint8_t* e) const;
  int journal_redo(int32_t recno, const uint8_t* new_slot, uint32_t kind);
  int clear_redo(int entry, bool sync);
  // A sync of the data file, counted.
  IoStatus sync_data();
  // 0 for a step that went through; else kSystemError, its reason kept.
  int step_result(const IoStatus& s);
  int forget_redo(int32_t recno);
  int replay_redo(uint64_t seq);
  int unique_check(const uint8_t* rec, int32_t self);
  int change_keys(const uint8_t* old_rec, const uint8_t* new_rec, int32_t recno);
  std::string entry_of(int key, const uint8_t* rec, int32_t recno) const;
  bool excluded(int key, const uint8_t* rec) const;

  // open, create, rebuild (record_open.cpp)
  int open_files(bool create_missing_index);
  int validate_data_header(const uint8_t* page);
  bool key_header_matches(const uint8_t* ih, uint64_t seq);
  bool stopped_by_power_cut();
  void empty_key_header(uint8_t* ih, uint64_t id, uint64_t seq) const;
  void data_header(uint8_t* head, uint64_t id, uint64_t seq) const;
  uint64_t new_file_id();
  static std::string damaged_list(const std::vector<int32_t>& recnos);
  int slot_count(uint32_t* slots);
  int scan_slots(const std::function<void(int32_t, const uint8_t*)>& fn, bool drop_torn_end,
                 std::vector<int32_t>* damaged);
  int collect_entries(int key, std::vector<uint8_t>* flat, std::vector<const uint8_t*>* order, uint32_t* live,
                      std::vector<int32_t>* damaged);
  int undo_torn_overwrite(uint64_t seq);
  int rebuild_locked(bool cut_off);
  void close_handles();
  void size_cache(uint64_t data_bytes, uint64_t key_pages);

  // reading (record_cursor.cpp)
  int entry_from_position(int dir, std::string* e, bool* found, uint32_t* leaf = nullptr, int* idx = nullptr);
  void remember_position(uint32_t leaf, int idx);
  int read_with_holds(FnRef<int(int32_t*)> locate, std::vector<uint8_t>* rec, int32_t* recno, bool by_key);
  int not_found_in_keys();
  void remember_damaged(const std::string& entry);
  int step(int dir);

  FileDef def_;
  uint8_t* buf_;
  FileOptions opt_;
  uint32_t slot_size_ = 0;
  uint32_t signature_ = 0;
  uint64_t file_id_ = 0;

  std::unique_ptr<EnvFile> dat_;
  std::unique_ptr<EnvFile> idx_;
  bool open_ = false;

  int err_ = 0;
  std::string err_text_;
  int32_t pointer_ = 0;
  bool hold_next_ = false;
  int32_t held_ = 0;      // record this file object holds
  int32_t new_hold_ = 0;  // hold taken by the read in progress
  // Where this object is in the write protocol (enter() changes it).
  WriteState write_state_ = WriteState::kIdle;
  // The flags below are not steps of one write. A batch keeps the write lock
  // across many operations, each going through the states above, and a write
  // of the batch that failed half way marks the whole batch for a rebuild.
  bool batch_ = false;
  bool batch_broken_ = false;  // a write of the batch failed after its slot was written
  bool defer_sync_ = false;    // a setting of the caller
  bool unsynced_ = false;      // a write of this object since the last sync (outlives the write lock)
  uint64_t batch_slots_ = 0;   // slots in the file during a batch (0: not known yet)
  uint64_t write_seq_ = 0;     // the counter when the write lock was taken (even)
  std::string err_detail_;
  std::vector<uint8_t> blank_;    // a new record
  std::vector<int32_t> damaged_;  // damaged records the last rebuild found
  int32_t damaged_at_ = 0;        // the damaged record the last read met
  // Where the damaged records met by reads sat in their keys: a list
  // positions itself at them by number (set_at) though their bytes are
  // unreadable.
  std::vector<std::pair<std::pair<int, int32_t>, std::string>> damaged_entries_;
  // The undo of the write in progress once its slot is written: the old
  // image (put, del) or the file's size before the add.
  enum class Undo { None, Truncate, Restore } undo_ = Undo::None;
  int32_t undo_recno_ = 0;
  uint64_t undo_size_ = 0;
  std::vector<uint8_t> undo_image_;
  // A failed write may or may not have reached the file. An outcome, not a
  // step: the error text says so after the write lock is gone, and such a
  // write always leaves the counter odd for a rebuild.
  bool unsure_ = false;
  int redo_entry_ = -1;  // the redo journal entry the write in progress wrote
  bool lazy_ = false;    // the put in progress is a lazy one (the kind of put, not a step)

  // sequential position: between entries of key `cur_key_`
  int cur_key_ = -1;
  int cur_mode_ = 0;  // 0 before all, 1 after all, 2 before entry, 3 after entry
  std::string cur_entry_;
  // What a read found, kept so that their room is not allocated anew for
  // every record read.
  std::string found_entry_;
  std::vector<uint8_t> found_rec_;
  // Where cur_entry_ sat in its leaf, valid while the cache is at hint_seq_
  // (no station has written since): next and previous continue from there
  // instead of descending from the root.
  int hint_key_ = -1;
  uint32_t hint_leaf_ = 0;
  int hint_idx_ = 0;
  uint64_t hint_seq_ = ~0ull;

  // The reads of a list may go on from the cache until fresh_until_ms_ (0:
  // check first); others_hold_: another station holds records.
  int64_t fresh_until_ms_ = 0;
  uint64_t writes_at_check_ = 0;
  bool others_hold_ = true;
  bool cache_only_ = false;           // a page not in the cache is kCacheMiss
  std::vector<uint64_t> unverified_;  // pages read without the lock by the read in progress
  bool holds_known_ = false;          // others_hold_ was just asked of the lock
  int holds_ = 0;                     // hold locks of this object (kLockAnyHold while > 0)

  // page cache, valid at change counter cache_seq_; at most cache_cap_ pages
  size_t cache_cap_ = 4096;
  uint64_t cache_seq_ = ~0ull;
  std::unique_ptr<PageCache> cache_;
  Stats stats_;
};

// A file with its record buffer: `MST.CD` is a field, `MST.KEY` a key.
template <typename R>
class RecordFile : public R, public DataFile {
 public:
  explicit RecordFile(const FileDef& def) : R{}, DataFile(def, reinterpret_cast<uint8_t*>(static_cast<R*>(this))) {
    static_assert(std::is_trivially_copyable_v<R>);
    const R blank{};
    set_blank(reinterpret_cast<const uint8_t*>(&blank));
  }
  R& rec() { return *this; }
  const R& rec() const { return *this; }
};

}  // namespace pay
