// The record-file operations and the key behaviour, on the real files.
#include "data/record_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>

#include "data/files.h"
#include "test_util.h"

namespace pay {
namespace {

using test::TempDir;

class RecordFileTest : public ::testing::Test {
 protected:
  template <typename F>
  void prepare(F& f) {
    FileOptions o;
    o.dir = dir.path();
    o.sync = false;
    o.hold_wait = 5;
    f.set_options(o);
    f.create();
    ASSERT_EQ(f.error(), 0) << f.error_text();
    f.open();
    ASSERT_EQ(f.error(), 0) << f.error_text();
  }
  TempDir dir;
};

void add_bracket(TaxFile& t, const char* type, const char* st, int low, double rate) {
  t.clear();
  t.TAXTYPE = type;
  t.FSTATUS = st;
  t.LOWLIMIT = low;
  t.UPRLIMIT = low + 1000;
  t.TAXRATE = rate;
  t.add();
}

TEST_F(RecordFileTest, MissingFileIsError2AndCreateMakesItEmpty) {
  MstFile m;
  FileOptions o;
  o.dir = dir.path();
  m.set_options(o);
  m.open();
  EXPECT_EQ(m.error(), 2);
  EXPECT_EQ(m.error_text(), "FILE NOT FOUND");
  m.create();
  ASSERT_EQ(m.error(), 0);
  EXPECT_FALSE(m.is_open());
  m.open();
  ASSERT_EQ(m.error(), 0) << m.error_text();
  EXPECT_EQ(m.records(), 0);
  EXPECT_EQ(m.records(m.KEY), 0);
  m.set_start(m.KEY);
  m.next();
  EXPECT_EQ(m.error(), 34);
  EXPECT_EQ(m.error_text(), "END OF FILE");
}

TEST_F(RecordFileTest, NumericKeyPartsOrderAsNumbersNotText) {
  TaxFile t;
  prepare(t);
  for (int low : {10000, 0, 3000, -5}) add_bracket(t, "FED", "S", low, 1.0);
  add_bracket(t, "fed", "m", 500, 2.0);
  ASSERT_EQ(t.records(t.KEY), 5);
  t.set_start(t.KEY);
  std::vector<std::string> seen;
  for (t.next(); t.error() == 0; t.next())
    seen.push_back(t.TAXTYPE.str() + t.FSTATUS.str() + std::to_string(int(t.LOWLIMIT)));
  EXPECT_EQ(seen, (std::vector<std::string>{"fedm500", "FEDS-5", "FEDS0", "FEDS3000", "FEDS10000"}));
}

TEST_F(RecordFileTest, UniqueKeyRefusesDuplicateAndLeavesFileAndBufferAlone) {
  TaxFile t;
  prepare(t);
  add_bracket(t, "FED", "S", 0, 1.0);
  ASSERT_EQ(t.error(), 0);
  add_bracket(t, "fed", "s", 0, 9.0);  // same key in other case
  EXPECT_EQ(t.error(), 40);
  EXPECT_EQ(t.error_text(), "CREATES DUPLICATE KEY");
  EXPECT_EQ(t.TAXRATE.value(), 9.0);  // buffer untouched
  EXPECT_EQ(t.records(), 1);
  EXPECT_TRUE(t.check().empty());

  // A put that would collide is refused too, and the record keeps its old value.
  add_bracket(t, "FED", "S", 3000, 2.0);
  int32_t second = t.pointer();
  t.get(second);
  t.LOWLIMIT = 0;
  t.put();
  EXPECT_EQ(t.error(), 40);
  t.get(second);
  EXPECT_EQ(int(t.LOWLIMIT), 3000);
}

TEST_F(RecordFileTest, LookupIsCaseInsensitive) {
  AdjFile a;
  prepare(a);
  a.clear();
  a.NM = "BONUS";
  a.DEDUCTADD = "E";
  a.add();
  a.clear();
  a.NM = "bonus";
  a.get(a.KEY);
  ASSERT_EQ(a.error(), 0);
  EXPECT_EQ(a.NM.str(), "BONUS   ");
  a.clear();
  a.NM = "BON";
  a.get(a.KEY);
  EXPECT_EQ(a.error(), 35);
  EXPECT_EQ(a.error_text(), "RECORD NOT FOUND");
}

TEST_F(RecordFileTest, BlankExcludedRecordEntersKeyWhenComponentGetsValue) {
  MadFile m;
  prepare(m);
  m.clear();
  m.ADJNM = "401K";
  m.ADJAMT = 12.5;
  m.add();
  ASSERT_EQ(m.error(), 0);
  int32_t rn = m.pointer();
  EXPECT_EQ(m.records(), 1);
  EXPECT_EQ(m.records(m.MADKEY), 0);
  m.set_start(m.MADKEY);
  m.next();
  EXPECT_EQ(m.error(), 34);
  m.get(rn);  // still reachable by record number
  ASSERT_EQ(m.error(), 0);
  m.CD = "ABC";
  m.put();
  ASSERT_EQ(m.error(), 0);
  EXPECT_EQ(m.records(m.MADKEY), 1);
  m.set_start(m.MADKEY);
  m.next();
  ASSERT_EQ(m.error(), 0);
  EXPECT_EQ(m.pointer(), rn);
}

TEST_F(RecordFileTest, DuplicatesAllowedKeyKeepsBoth) {
  MstFile m;
  prepare(m);
  for (const char* nm : {"FIRST", "SECOND"}) {
    m.clear();
    m.CD = "JDO";
    m.NM = nm;
    m.add();
    ASSERT_EQ(m.error(), 0);
  }
  EXPECT_EQ(m.records(m.KEY), 2);
  m.clear();
  m.CD = "jdo";
  m.get(m.KEY);
  EXPECT_EQ(m.NM.trimmed(), "FIRST");  // equal keys in record-number order
}

TEST_F(RecordFileTest, PositionIsBetweenRecords) {
  AdjFile a;
  prepare(a);
  for (const char* n : {"A", "B", "C", "D", "E"}) {
    a.clear();
    a.NM = n;
    a.add();
  }
  auto name = [&] { return a.NM.trimmed(); };
  a.clear();
  a.NM = "C";
  a.set(a.KEY);
  a.next();
  EXPECT_EQ(name(), "C");
  a.previous();  // back over the same record
  EXPECT_EQ(name(), "C");
  a.previous();
  EXPECT_EQ(name(), "B");
  a.skip(2);  // over B and C
  a.next();
  EXPECT_EQ(name(), "D");
  EXPECT_FALSE(a.eof());
  a.next();
  EXPECT_TRUE(a.eof());
  a.skip(-10);  // past the start
  EXPECT_TRUE(a.bof());
  a.next();
  EXPECT_EQ(name(), "A");
  a.set_end(a.KEY);
  a.previous();
  EXPECT_EQ(name(), "E");
  // A value beyond every key: nothing follows, the last record precedes.
  a.clear();
  a.NM = "ZZZ";
  a.set(a.KEY);
  EXPECT_TRUE(a.eof());
  a.previous();
  EXPECT_EQ(name(), "E");
  // Blank key fields start at the first record.
  a.clear();
  a.set(a.KEY);
  a.next();
  EXPECT_EQ(name(), "A");
}

TEST_F(RecordFileTest, DeleteRemovesFromKeysAndRecordNumbersStayValid) {
  AdjFile a;
  prepare(a);
  std::vector<int32_t> rn;
  for (const char* n : {"A", "B", "C"}) {
    a.clear();
    a.NM = n;
    a.add();
    rn.push_back(a.pointer());
  }
  a.get(rn[1]);
  a.del();
  ASSERT_EQ(a.error(), 0);
  a.get(rn[1]);
  EXPECT_EQ(a.error(), 35);
  a.get(rn[2]);
  EXPECT_EQ(a.NM.trimmed(), "C");
  a.clear();
  a.NM = "X";
  a.add();
  EXPECT_NE(a.pointer(), rn[1]);  // numbers are not reused
  EXPECT_EQ(a.records(), 3);
  EXPECT_TRUE(a.check().empty());
}

TEST_F(RecordFileTest, OperationsOnClosedFileFail) {
  AdjFile a;
  a.get(1);
  EXPECT_EQ(a.error(), 37);
  a.add();
  EXPECT_EQ(a.error(), 37);
}

TEST_F(RecordFileTest, HoldsWithinOneProcessAcrossTwoStations) {
  AdjFile s1, s2;
  prepare(s1);
  s1.clear();
  s1.NM = "BONUS";
  s1.add();
  int32_t rn = s1.pointer();
  FileOptions o = s1.options();
  s2.set_options(o);
  s2.open();
  ASSERT_EQ(s2.error(), 0);

  s1.hold();
  s1.get(rn);
  ASSERT_EQ(s1.error(), 0);
  s2.get(rn);
  EXPECT_EQ(s2.error(), 33);
  EXPECT_EQ(s2.error_text(), "RECORD NOT AVAILABLE");
  s2.hold();
  s2.get(rn);
  EXPECT_EQ(s2.error(), 43);
  s2.release();
  s2.set_start(s2.KEY);
  s2.next();  // a list meets the held record
  EXPECT_EQ(s2.error(), 33);
  s1.get(rn);  // the holder reads its own record
  EXPECT_EQ(s1.error(), 0);
  s1.TAXABLE = "Y";
  s1.put();  // releases
  ASSERT_EQ(s1.error(), 0);
  s2.get(rn);
  ASSERT_EQ(s2.error(), 0);
  EXPECT_EQ(s2.TAXABLE.str(), "Y");
}

TEST_F(RecordFileTest, AnotherStationsWritesAreSeen) {
  AdjFile s1, s2;
  prepare(s1);
  s2.set_options(s1.options());
  s2.open();
  s1.clear();
  s1.NM = "A";
  s1.add();
  EXPECT_EQ(s2.records(), 1);
  s2.clear();
  s2.NM = "A";
  s2.get(s2.KEY);
  ASSERT_EQ(s2.error(), 0);
  s2.DEDUCTADD = "D";
  s2.put();
  s1.get(s1.pointer());
  EXPECT_EQ(s1.DEDUCTADD.str(), "D");
}

TEST_F(RecordFileTest, CreateOnOpenFileEmptiesItForEveryStation) {
  TrnFile s1, s2;
  prepare(s1);
  s2.set_options(s1.options());
  s2.open();
  s1.clear();
  s1.CD = "AAA";
  s1.DT = "12/01/26";
  s1.add();
  EXPECT_EQ(s2.records(), 1);
  s2.create();
  ASSERT_EQ(s2.error(), 0);
  EXPECT_TRUE(s2.is_open());
  EXPECT_EQ(s1.records(), 0);
  s1.add();
  EXPECT_EQ(s1.error(), 0);
  EXPECT_EQ(s2.records(), 1);
}

TEST_F(RecordFileTest, BatchOfWritesKeepsKeysAndRecords) {
  MtxFile m;
  prepare(m);
  m.begin_batch();
  for (int i = 0; i < 3000; ++i) {
    m.clear();
    m.CD = std::to_string(i % 1000);
    m.TAXTYPE = std::to_string(i / 1000);
    m.add();
    ASSERT_EQ(m.error(), 0);
  }
  // Reads inside the batch see its writes.
  m.clear();
  m.CD = "999";
  m.TAXTYPE = "2";
  m.get(m.MTXKEY);
  EXPECT_EQ(m.error(), 0);
  m.del();
  EXPECT_EQ(m.error(), 0);
  m.clear();
  m.CD = "999";
  m.TAXTYPE = "1";
  m.add();  // a duplicate is refused in a batch too
  EXPECT_EQ(m.error(), kDuplicateKey);
  m.end_batch();
  ASSERT_EQ(m.error(), 0);
  EXPECT_EQ(m.records(), 2999);
  EXPECT_TRUE(m.check().empty());
  // Another station sees all of it.
  MtxFile other;
  other.set_options(m.options());
  other.open();
  EXPECT_EQ(other.records(m.MTXKEY), 2999);
}

// Differential test: random operations against a simple model of the keys.
TEST_F(RecordFileTest, KeysMatchAModelOverRandomOperations) {
  TadFile t;
  prepare(t);
  std::mt19937 rng(7);
  std::map<int32_t, TadRec> model;
  auto pick = [&](const std::vector<const char*>& v) { return v[rng() % v.size()]; };
  const std::vector<const char*> cds = {"AAA", "abb", "ZZ", "   ", "MMM"};
  const std::vector<const char*> dts = {" 1/05/26", "12/01/26", "  /  /  ", " 9/01/26"};
  const std::vector<const char*> kinds = {"D", "E", "T", " "};
  const std::vector<const char*> names = {"FED", "SO SEC", "bonus", "        ", "MEDI"};
  for (int i = 0; i < 3000; ++i) {
    int op = int(rng() % 10);
    if (op < 6 || model.empty()) {
      t.clear();
      t.CD = pick(cds);
      t.DT = pick(dts);
      t.DEDUCTADD = pick(kinds);
      t.ADJNM = pick(names);
      t.ADJAMT = double(rng() % 100000) / 100;
      t.add();
      ASSERT_EQ(t.error(), 0);
      model[t.pointer()] = t.rec();
    } else {
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      t.get(it->first);
      ASSERT_EQ(t.error(), 0);
      if (op < 8) {
        t.CD = pick(cds);
        t.ADJNM = pick(names);
        t.put();
        ASSERT_EQ(t.error(), 0);
        it->second = t.rec();
      } else {
        t.del();
        ASSERT_EQ(t.error(), 0);
        model.erase(it);
      }
    }
  }
  // Every key must list exactly the model's non-blank records in key order.
  for (int k = 0; k < 4; ++k) {
    Key key{&t, k};
    std::vector<std::pair<std::string, int32_t>> want;
    for (auto& [rn, r] : model) {
      std::string v;
      switch (k) {
        case 0: v = r.CD.str() + r.DT.str() + r.DEDUCTADD.str(); break;
        case 1: v = r.DT.str() + r.CD.str() + r.DEDUCTADD.str(); break;
        case 2: v = r.DT.str() + r.CD.str() + r.ADJNM.str(); break;
        default: v = r.CD.str() + r.ADJNM.str() + r.DT.str(); break;
      }
      if (rtrim(v).empty()) continue;
      want.push_back({upper(v), rn});
    }
    std::sort(want.begin(), want.end());
    std::vector<int32_t> want_rn, got_rn;
    for (auto& w : want) want_rn.push_back(w.second);
    t.set_start(key);
    for (t.next(); t.error() == 0; t.next()) got_rn.push_back(t.pointer());
    EXPECT_EQ(got_rn, want_rn) << "key " << k;
    EXPECT_EQ(t.records(key), int64_t(want_rn.size()));
    // And backwards.
    std::vector<int32_t> back;
    t.set_end(key);
    for (t.previous(); t.error() == 0; t.previous()) back.push_back(t.pointer());
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, want_rn) << "key " << k;
  }
  EXPECT_TRUE(t.check().empty());
  // A rebuild gives the same answers.
  t.close();
  t.build();
  ASSERT_EQ(t.error(), 0);
  t.open();
  ASSERT_EQ(t.error(), 0);
  EXPECT_TRUE(t.check().empty());
  EXPECT_EQ(t.records(), int64_t(model.size()));
}

}  // namespace
}  // namespace pay
