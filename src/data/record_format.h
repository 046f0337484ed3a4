// The two file formats of the record layer, and the constants that spell them.
// Everything that reads or writes bytes of a data file or a key file takes its
// offsets from here.
//
// NAME.DAT, the data file
//   page 0 (4096 bytes), the header:
//     0  "PAYDAT1\0"          magic
//     8  u32 version (1)      12 u32 record length     16 u32 slot size
//     20 u32 key signature    (checksum of the record length and the key
//                              definitions; a file declared differently is refused)
//     24 u64 file id          (random, set when the file is first created; the key
//                              file carries it too)
//     32 char[16] file name   (for people reading a dump)
//     48 u32 checksum of bytes 0..47
//     512 u64 change counter  (odd while a write is in progress, see CONCURRENCY)
//     1024 the overwrite journal: the old image of the slot that a put or a delete
//          overwrites, made durable before the slot is touched (see CRASHES):
//          0 u32 record number   4 u32 slot size   8 u64 change counter of that write
//          16 u32 checksum of journal bytes 0..15 and the image   24 the old slot image
//     1600 and 2656 the redo journal of puts and deletes, two entries used in
//          turn (see CRASHES), each with room for two slots of 512 bytes:
//          0 u32 record number   4 u32 slot size   8 u64 change counter of that write
//          16 u32 checksum of entry bytes 0..15, of bytes 20..23 when they are
//             not zero, and of both images
//          20 u32 kind: 0 a lazy put, 1 a durable put or delete (the new image
//             is put back after a crash, see CRASHES)
//          24 the old slot image   24 + slot size the new slot image
//          Zeros (all a file has here until its first such write, so every file
//          written before there were entries) are no entry; a record number of
//          zero clears an entry. The version stays 1: the entries are read only
//          after a write was cut off, and a file without any reads as before.
//          A lazy entry (kind 0) has the checksum files had before there were
//          kinds, so the entries of such a file recover as they always did.
//   then one slot per record number, record n at 4096 + (n-1) * slot size:
//     0 u8 state ('L' live, 'D' deleted)   1 u8 zero
//     2 u32 checksum of (record number, state, record bytes)
//     6 the record bytes, exactly the record layout; then zero padding.
//   The slot size is the smallest power of two >= record length + 6 (at most 512 for
//   the records of this program), so no slot straddles a 512-byte sector or a page.
//   Record numbers are never reused: a deleted slot stays deleted until the file is
//   created anew, so a number a form remembered can never name another record.
//
// NAME.IDX, the key file (derived data: `build` recreates it from the records)
//   page 0, the header:
//     0 "PAYIDX1\0"   8 u32 version   12 u32 key signature   16 u64 file id of the .DAT
//     24 u32 page count    28 u32 number of keys
//     32 u32 dirty flag    36 char[40] boot id (see CRASHES)
//     76 u32 live records of the data file
//     80 per key: u32 root page, u32 reserved, u64 number of entries (16 bytes each, 8 keys)
//     208 u64 change counter of the data file these keys belong to: keys are used
//         only with the data file in exactly that state (a key file restored
//         from a backup without its data file is rebuilt)
//     216 u32 checksum of bytes 0..215
//     220 u32 slots of the data file: the highest record number it has given
//     224 u32 records the last rebuild found damaged and left out of the keys
//     228 u32 checksum of bytes 220..227 (a key file written before these
//         fields has none: then neither is known). A data file with fewer
//         slots than 220 says was cut short: the records beyond its end are
//         missing, and an add would give their numbers to new records.
//   pages 1..: B+tree nodes of all keys, 4096 bytes each:
//     0 u8 kind (1 leaf, 2 inner)  1 u8 key number  2 u16 entry count
//     4 u32 next leaf  8 u32 previous leaf  12 u32 checksum of the page (this field zero)
//     16 leaf: entries; inner: u32 first child, then (entry, u32 child) pairs.
//   An entry is the encoded key value followed by the record number (u32 big-endian),
//   so entries are unique and byte order (memcmp) is key order, equal keys by record
//   number. Encoding (key_codec.h): text parts (and groups) upper-cased byte for byte;
//   long and short as big-endian with the sign bit flipped; packed decimals as their
//   scaled value in 8 bytes big-endian with the sign bit flipped.
//   Deletes do not merge nodes (an empty leaf stays in the chain); `build` compacts.
//
// DAMAGED RECORDS
//   A slot whose checksum fails, or whose state is neither 'L' nor 'D', or a
//   slot that a key names but that lies beyond the end of a data file cut
//   short, is a damaged record: a read that meets one reports 48 and names
//   it, never 35, and the position moves past it, so a list can go on to the
//   records after it. A get by key in a file whose last rebuild left damaged
//   records out of the keys, or that is cut short, answers 48 where it would
//   answer 35: the record looked for may be one of them. An add to a file
//   cut short is refused (48). `paydata salvage` makes every damaged slot,
//   and every missing one, a deleted record, and the file sound again.
//
// THE RECORDS
//   Each file's record is its declaration in data/files.h, field by field in
//   that order with no padding (`paydata list` and `paydata dump` show them).
//   The twelve files of the payroll come first. Beside them, the files of
//   the withholding for Forms W-4 from 2020 on; a directory without them
//   opens and computes as before (start-up creates them empty):
//     EMPW4.DAT  (MW4, 28 bytes) an employee tax's Form W-4: CD text 3,
//                TAXTYPE text 3, NEWFORM text 1 ("Y" 2020 or later),
//                FSTATUS text 1 (S, M, H), STEP2 text 1 (Y/N), STEP3,
//                OTHINC, DEDUCT decimal(9,2), EXTRA decimal(7,2); key MW4:KEY
//                on CD, TAXTYPE, unique. No record: 2019 or earlier.
//     TAXMTH.DAT (TXM, 14 bytes) a tax name's method: TAXTYPE text 3, METHOD
//                text 1 (A allowances, P annual percentage), LINE1GM,
//                LINE1GO decimal(9,2); key TXM:KEY on TAXTYPE, unique. No
//                record: allowances.
//     TAXPCT.DAT (TPC, 22 bytes) a row of an annual percentage table:
//                TAXTYPE text 3, FSTATUS text 1 (S, M, H), STEP2 text 1 (N
//                standard, Y Step 2 box), OVER long, NOTOVER long (0: no
//                top), TENTATIVE decimal(9,2), PERCENT decimal(6,3); key
//                TPC:KEY on TAXTYPE, FSTATUS, STEP2, OVER, unique.
//
// All integers are little-endian unless marked big-endian. Checksums are CRC32C.
//
// CONCURRENCY (several processes, one directory)
//   Locks are open-file-description locks on bytes beyond the data:
//     kLockWrite: exclusive while one operation changes the file;
//     kLockOpen: shared by every open station (exclusive only for the last to close);
//     kLockAnyHold: shared by every station that holds a record;
//     kLockHold + n: exclusive while a station holds record n.
//   Writers take kLockWrite exclusively, make the change counter odd, write, and
//   make it even again. Readers take kLockWrite shared. Both read the counter under
//   the lock with a fresh read (on a network share it comes from the server, never
//   from this machine's cache, and never through a mapping, which machines do not
//   see alike) and keep their page cache only while the counter is the one it was
//   filled at; otherwise the cache goes, and so does what the machine keeps of both
//   files. An odd counter under the lock means a writer died in the middle: the key
//   file is rebuilt. A record is held while its hold byte is locked; reads and
//   writes test that lock, under kLockWrite, so taking a hold and changing the
//   record are ordered. A read without a hold (a get, the records of a list) may
//   be served from the cache, without the lock, for kListFreshMs after such a
//   check: its record is as of that check. A get asks kLockAnyHold each time
//   whether another station holds records, and then tests the record's hold
//   byte; a list goes by what the check found. A hold and every write check
//   first, and so does any read after a write or a hold by the same process.
//   So another station's write is seen by a read that starts kListFreshMs after
//   it, and by every hold and write at once. Such a read that needs a page the
//   cache lacks reads it from the file without the lock, on a local file
//   system, and keeps it (and the read's result) only when the counter, read
//   once after all the pages the read needed, is still the one of the check:
//   a writer makes the counter odd before it changes any page, so a page that
//   saw any part of a write sees another counter, and the read goes back to
//   the lock (and the check). Between machines (a network share) such a page
//   is read only under the lock.
//
// CRASHES
//   A record write goes to its slot in one write and (with sync on, the default, and
//   sync not deferred) is made durable before the keys change and before the operation
//   returns; with sync deferred, by the next sync(). Key pages
//   are written without sync; before the first such write after a clean state the
//   key file's dirty flag is set, with the boot id, and synced. The last station to
//   close syncs the key file and clears the flag. So at open: an odd counter (a write
//   was cut off) or a dirty flag from another boot (a power cut) means the keys may
//   not match the records: open fails with 46 and `build` restores them. A torn
//   append at the end of the data file is dropped by `build` after a write was cut
//   off; it never returned. Any other damaged slot is reported by number and left
//   in place (out of the keys) for `paydata salvage`. A put or delete with sync on
//   first writes the old and the new slot into a redo journal entry of kind 1
//   (the entry that does not hold the newest one) and syncs that once; the slot
//   is then written without a sync of its own. The record is durable when the
//   put returns: after a crash (a write was cut off, or a power cut) the slot
//   of the newest entry of kind 1 naming a record is made its new image when it
//   holds anything else, whole or torn, whether the write that wrote the entry
//   returned or was cut off after the entry; an entry torn before its sync
//   fails its checksum, and the slot, not yet touched, keeps the old record.
//   Salvage copies a record from the newest such entry naming it, too.
//   The slot reaches the disk with the next sync of the data file, as a lazy
//   put's does (below), and before the entry after next overwrites this one.
//   A slot too large for an entry (over 512 bytes) goes the older way: its old
//   image goes to the overwrite journal, synced, then the slot, synced; a slot
//   torn by a power cut is put back from there when the journal's counter is
//   that of the write that was cut off (so are the journals of files written
//   before there were kinds). So an overwrite is all or nothing at any tear.
//   A lazy put (sync on, not deferred) writes the old and the new slot into the
//   redo journal entry of kind 0 that does not hold the newest one and syncs that once;
//   the slot is then written without a sync, and is durable with the next sync
//   of the data file (any station's synced write, sync(), the last close, or a
//   rebuild, which syncs the data file before it writes a clean key header).
//   That sync comes before the entry after next overwrites this one, so the
//   entry of a slot that may not be on the disk is always whole. After a write
//   was cut off, a slot that an entry of kind 0 names and that is not sound is
//   put right from the newest entry naming it: the old image when that entry's
//   counter is the file's (its write was the one cut off), else the new one. A sound slot
//   is left as it is, so a power cut may leave the record of a lazy put that
//   returned as it was before, never torn. Every other overwrite of a record
//   clears the entries naming it first, and a lazy put that fails and is
//   undone clears its entry with the sync of the undo, so no entry puts back
//   an image over a later write.
//   A slot that is all zero bytes was appended and never reached the disk (only
//   possible for writes whose sync was deferred): it reads as a free slot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pay::format {

constexpr uint32_t kPage = 4096;

// Data file header.
constexpr char kDataMagic[8] = {'P', 'A', 'Y', 'D', 'A', 'T', '1', '\0'};
constexpr uint32_t kDataVersion = 1;
constexpr uint32_t kDhVersion = 8, kDhRecordLength = 12, kDhSlotSize = 16, kDhSignature = 20, kDhFileId = 24,
                   kDhName = 32, kDhNameLen = 16, kDhCrc = 48;
constexpr uint32_t kDhSeq = 512;
constexpr uint32_t kDhJournal = 1024, kJnRecno = 0, kJnSize = 4, kJnSeq = 8, kJnCrc = 16, kJnImage = 24;
// The redo journal: two entries, each with room for two slots of 512 bytes.
constexpr uint32_t kDhRedo = 1600, kRedoEntries = 2, kRedoStride = 1056, kRdRecno = 0, kRdSize = 4, kRdSeq = 8,
                   kRdCrc = 16, kRdKind = 20, kRdOld = 24;
// Kinds of redo entries: a lazy put's, and a durable overwrite's.
constexpr uint32_t kRedoLazy = 0, kRedoDurable = 1;
constexpr uint32_t redo_entry(uint32_t i) { return kDhRedo + i * kRedoStride; }
static_assert(kDhRedo >= kDhJournal + kJnImage + 512 && kDhRedo + kRedoEntries * kRedoStride <= kPage);

// Slots.
constexpr uint32_t kSlotState = 0, kSlotCrc = 2, kSlotHead = 6;
constexpr uint8_t kLive = 'L', kDeleted = 'D';

// Key file header.
constexpr char kKeyMagic[8] = {'P', 'A', 'Y', 'I', 'D', 'X', '1', '\0'};
constexpr uint32_t kKeyVersion = 2;
constexpr int kMaxKeys = 8;
constexpr uint32_t kHxVersion = 8, kHxSignature = 12, kHxFileId = 16, kHxPageCount = 24, kHxKeys = 28, kHxDirty = 32,
                   kHxBoot = 36, kHxBootLen = 40, kHxLive = 76, kHxRoots = 80, kHxRootSize = 16, kHxDataSeq = 208,
                   kHxCrc = 216;
constexpr uint32_t kHxSlots = 220, kHxLeftOut = 224, kHxTailCrc = 228;
constexpr uint32_t hx_root(int key) { return kHxRoots + kHxRootSize * uint32_t(key); }
constexpr uint32_t hx_count(int key) { return hx_root(key) + 8; }

// B+tree nodes.
constexpr uint32_t kNodeKind = 0, kNodeKey = 1, kNodeCount = 2, kNodeNext = 4, kNodePrev = 8, kNodeCrc = 12,
                   kNodeBody = 16;
constexpr uint8_t kLeaf = 1, kInner = 2;

// Lock bytes, beyond any data.
constexpr uint64_t kLockWrite = 1ull << 40;
constexpr uint64_t kLockOpen = kLockWrite + 1;
constexpr uint64_t kLockAnyHold = kLockWrite + 2;
constexpr uint64_t kLockHold = kLockWrite + 16;

// How long the reads of a list may go on from one check of the file's state.
constexpr int64_t kListFreshMs = 3;

inline uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
inline void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline uint64_t get64(const uint8_t* p) { return get32(p) | (uint64_t(get32(p + 4)) << 32); }
inline void put64(uint8_t* p, uint64_t v) {
  put32(p, uint32_t(v));
  put32(p + 4, uint32_t(v >> 32));
}
inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline uint32_t get_be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
inline void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// The slot size for a record length: a power of two with room for the slot head.
inline uint32_t slot_size_for(uint32_t reclen) {
  uint32_t s = 16;
  while (s < reclen + kSlotHead) s *= 2;
  return s;
}
inline uint64_t slot_offset(int32_t recno, uint32_t slot_size) { return kPage + uint64_t(recno - 1) * slot_size; }

// Checksum of a slot: record number, state and record bytes.
uint32_t slot_crc(int32_t recno, uint8_t state, const uint8_t* rec, size_t n);
// Checksum of the overwrite journal at j with an image of slot_size bytes.
uint32_t journal_crc(const uint8_t* j, uint32_t slot_size);
// Checksum of a redo journal entry at e with two images of slot_size bytes
// (its kind counts when it is not zero).
uint32_t redo_crc(const uint8_t* e, uint32_t slot_size);
// The slots and left-out fields of a key file's header page: false when the
// page has none (a key file from before them), and then both are 0.
bool key_tail(const uint8_t* ih, uint32_t* slots, uint32_t* left_out);
void set_key_tail(uint8_t* ih, uint32_t slots, uint32_t left_out);

}  // namespace pay::format
