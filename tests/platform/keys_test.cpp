#include "platform/keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pay {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<int> drain(KeyDecoder& d) {
  std::vector<int> out;
  while (std::optional<int> k = d.next()) out.push_back(*k);
  return out;
}

// Everything `bytes` decodes to, in one read, without a timeout.
std::vector<int> decode(std::string_view bytes) {
  KeyDecoder d;
  d.feed(bytes);
  return drain(d);
}

// Everything `bytes` decodes to once the Esc delay has passed.
std::vector<int> decode_then_wait(std::string_view bytes) {
  KeyDecoder d;
  d.feed(bytes);
  d.timeout();
  return drain(d);
}

struct Case {
  std::string bytes;
  int key;
};

// Every accepted form of every key of the key table (and what modern
// terminals send for them with modifyOtherKeys and the kitty protocol).
std::vector<Case> key_table() {
  return {
      // Esc (the lone ESC is checked with the timeout below)
      {"\x1b[27u", kEsc},
      // Enter
      {"\r", kEnter},
      {"\x1bOM", kEnter},
      {"\x1b[13u", kEnter},
      // Ctrl-Enter, and Ctrl-J in its plain, modifyOtherKeys 2 and kitty forms
      {"\x1b[27;5;13~", kCtrlEnter},
      {"\x1b[13;5u", kCtrlEnter},
      {"\n", kCtrlEnter},
      {"\x1b[27;5;106~", kCtrlEnter},
      {"\x1b[106;5u", kCtrlEnter},
      // Ctrl-Esc, and Ctrl-X likewise
      {"\x1b[27;5;27~", kCtrlEsc},
      {"\x1b[27;5u", kCtrlEsc},
      {"\x18", kCtrlEsc},
      {"\x1b[27;5;120~", kCtrlEsc},
      {"\x1b[120;5u", kCtrlEsc},
      {"\x1b[120;6u", kCtrlEsc},
      // Backspace
      {"\x7f", kBackspace},
      {"\x08", kBackspace},
      {"\x1b[127u", kBackspace},
      // Tab, Shift-Tab
      {"\t", kTab},
      {"\x1b[Z", kShiftTab},
      {"\x1b[9;2u", kShiftTab},
      {"\x1b[27;2;9~", kShiftTab},
      // Home, End
      {"\x1b[H", kHome},
      {"\x1bOH", kHome},
      {"\x1b[1~", kHome},
      {"\x1b[7~", kHome},
      {"\x1b[F", kEnd},
      {"\x1bOF", kEnd},
      {"\x1b[4~", kEnd},
      {"\x1b[8~", kEnd},
      // arrows
      {"\x1b[A", kUp},
      {"\x1b[B", kDown},
      {"\x1b[C", kRight},
      {"\x1b[D", kLeft},
      {"\x1bOA", kUp},
      {"\x1bOB", kDown},
      {"\x1bOC", kRight},
      {"\x1bOD", kLeft},
      // PgUp PgDn Ins Del
      {"\x1b[5~", kPgUp},
      {"\x1b[6~", kPgDn},
      {"\x1b[2~", kIns},
      {"\x1b[3~", kDel},
      // Ctrl-Home, Ctrl-End, Ctrl-PgUp, Ctrl-PgDn (xterm, and rxvt's ^ forms)
      {"\x1b[1;5H", kCtrlHome},
      {"\x1b[1;5F", kCtrlEnd},
      {"\x1b[5;5~", kCtrlPgUp},
      {"\x1b[6;5~", kCtrlPgDn},
      {"\x1b[7^", kCtrlHome},
      {"\x1b[8^", kCtrlEnd},
      {"\x1b[5^", kCtrlPgUp},
      {"\x1b[6^", kCtrlPgDn},
      // F1-F10
      {"\x1bOP", kF1},
      {"\x1bOQ", kF2},
      {"\x1bOR", kF3},
      {"\x1bOS", kF4},
      {"\x1b[11~", kF1},
      {"\x1b[12~", kF2},
      {"\x1b[13~", kF3},
      {"\x1b[14~", kF4},
      {"\x1b[15~", kF5},
      {"\x1b[17~", kF6},
      {"\x1b[18~", kF7},
      {"\x1b[19~", kF8},
      {"\x1b[20~", kF9},
      {"\x1b[21~", kF10},
      {"\x1b[[A", kF1},
      {"\x1b[[B", kF2},
      {"\x1b[[C", kF3},
      {"\x1b[[D", kF4},
      {"\x1b[[E", kF5},
      {"\x1b[P", kF1},
      {"\x1b[Q", kF2},
      {"\x1b[R", kF3},
      {"\x1b[S", kF4},
      // printable characters: UTF-8 in, code page 437 out
      {"A", 'A'},
      {" ", ' '},
      {"~", '~'},
      {"\xc3\xa9", 0x82},      // e acute
      {"\xc3\xbc", 0x81},      // u umlaut
      {"\xc2\xa3", 0x9C},      // pound sign
      {"\xe2\x94\x80", 0xC4},  // box drawing light horizontal
      {"\xe2\x95\x94", 0xC9},  // box drawing double down and right
      {"\xe2\x96\x91", 0xB0},  // light shade
      {"\xcf\x80", 0xE3},      // pi
      {"\x1b[233u", 0x82},     // e acute reported by code point
  };
}

TEST(KeyDecoder, EveryFormOfTheKeyTableInOneRead) {
  for (const Case& c : key_table()) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    KeyDecoder d;
    d.feed(c.bytes);
    EXPECT_THAT(drain(d), ElementsAre(c.key));
    EXPECT_FALSE(d.pending()) << "bytes held back after a complete sequence";
  }
}

TEST(KeyDecoder, EveryFormSplitAtEveryByte) {
  for (const Case& c : key_table()) {
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " cut at " + std::to_string(cut));
      KeyDecoder d;
      d.feed(std::string_view(c.bytes).substr(0, cut));
      EXPECT_THAT(drain(d), IsEmpty()) << "a key before the sequence was complete";
      EXPECT_TRUE(d.pending());
      d.feed(std::string_view(c.bytes).substr(cut));
      EXPECT_THAT(drain(d), ElementsAre(c.key));
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder d;
  d.feed("\x1b");
  EXPECT_FALSE(d.has_key());
  EXPECT_TRUE(d.pending());
  d.timeout();
  EXPECT_THAT(drain(d), ElementsAre(kEsc));
  EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, EscFollowedByOtherInput) {
  // Two Esc presses in one read: the first is Esc at once, the second waits.
  KeyDecoder d;
  d.feed("\x1b\x1b");
  EXPECT_THAT(drain(d), ElementsAre(kEsc));
  d.timeout();
  EXPECT_THAT(drain(d), ElementsAre(kEsc));

  EXPECT_THAT(decode("\x1b\x1b[A"), ElementsAre(kEsc, kUp));
  EXPECT_THAT(decode("\x1bxy"), ElementsAre(kEsc, 'x', 'y'));  // Alt-x is Esc, x
  EXPECT_THAT(decode("\x1b\r"), ElementsAre(kEsc, kEnter));
}

TEST(KeyDecoder, KeysInARow) {
  EXPECT_THAT(decode("ab\x1b[A\r\x1b[13;5u\x18z"), ElementsAre('a', 'b', kUp, kEnter, kCtrlEnter, kCtrlEsc, 'z'));
  EXPECT_THAT(decode("\xc3\xa9t\xc3\xa9"), ElementsAre(0x82, 't', 0x82));
}

TEST(KeyDecoder, CharactersWithoutCodePage437FormAreReportedInPlace) {
  EXPECT_THAT(decode("a\xe2\x82\xac"
                     "b"),
              ElementsAre('a', kUnmappable, 'b'));                    // euro sign
  EXPECT_THAT(decode("\xf0\x9f\x98\x80"), ElementsAre(kUnmappable));  // emoji
  EXPECT_THAT(decode("\xc2\xa0"), ElementsAre(kUnmappable));          // no-break space is 255, not typeable
  EXPECT_THAT(decode("\xe2\x98\xba"), ElementsAre(kUnmappable));      // smiley: code 1, a control
  EXPECT_THAT(decode("\x1b[8364u"), ElementsAre(kUnmappable));        // euro by code point
  // Bytes that are not UTF-8.
  EXPECT_THAT(decode("\xff"
                     "a"),
              ElementsAre(kUnmappable, 'a'));
  EXPECT_THAT(decode("\xa9"
                     "a"),
              ElementsAre(kUnmappable, 'a'));
  EXPECT_THAT(decode("\xc3"
                     "a"),
              ElementsAre(kUnmappable, 'a'));
  EXPECT_THAT(decode("\xc0\xaf"), ElementsAre(kUnmappable, kUnmappable));  // overlong '/'
  // A character cut off by the timeout.
  EXPECT_THAT(decode_then_wait("\xe2\x94"), ElementsAre(kUnmappable));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const std::vector<std::string> unknown = {
      "\x1b[99~",      // no such key
      "\x1b[23~",      // F11: the program has none
      "\x1b[200~",     // paste start
      "\x1b[?1;2c",    // a device attributes report
      "\x1b[>1;2;3c",  // a secondary one
      "\x1b[97;3u",    // Alt-a in kitty form
      "\x1b[97;5u",    // Ctrl-A: nothing here
      "\x1b[57399u",   // kitty keypad 0 (private use code)
      "\x1b[1 q",      // intermediate byte
      "\x1b[[Z",       // Linux console form beyond F5
      "\x1bO~",
      "\x03",  // Ctrl-C is no key of the program
  };
  for (const std::string& u : unknown) {
    SCOPED_TRACE(::testing::PrintToString(u));
    EXPECT_THAT(decode(u + "x"), ElementsAre('x'));
  }
}

TEST(KeyDecoder, BrokenSequencesLeakNothing) {
  // An unfinished sequence at the timeout is dropped; what follows counts.
  KeyDecoder d;
  d.feed("\x1b[1;5");
  d.timeout();
  d.feed("A");
  EXPECT_THAT(drain(d), ElementsAre('A'));
  EXPECT_THAT(decode_then_wait("\x1bO"), IsEmpty());
  EXPECT_THAT(decode_then_wait("\x1b[["), IsEmpty());
  // A sequence broken off by a control byte: the byte still counts.
  EXPECT_THAT(decode("\x1b[12\r"), ElementsAre(kEnter));
  EXPECT_THAT(decode("\x1b[\x1b[B"), ElementsAre(kDown));
  // Garbage far longer than any key: nothing of it comes through.
  EXPECT_THAT(decode("\x1b[" + std::string(300, '7') + "Aq"), ElementsAre('q'));
  KeyDecoder split;
  split.feed("\x1b[" + std::string(100, ';'));
  split.feed(std::string(100, '1'));
  split.feed("~w");
  EXPECT_THAT(drain(split), ElementsAre('w'));
}

// xterm's modifyOtherKeys mode 2 sends every key typed with a modifier as
// ESC [ 27 ; modifier ; code ~ (2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl-Shift).
std::string mode2(int modifier, int code) {
  return "\x1b[27;" + std::to_string(modifier) + ";" + std::to_string(code) + "~";
}

TEST(KeyDecoder, TypingInModifyOtherKeysMode2) {
  struct Typed {
    std::string bytes;
    std::vector<int> keys;
  };
  const Typed cases[] = {
      // Shifted letters, as the capital or as the letter with Shift.
      {mode2(2, 'S') + "mith" + mode2(2, 'j'), {'S', 'm', 'i', 't', 'h', 'J'}},
      {mode2(2, '!') + mode2(2, ' ') + mode2(2, 0xC9), {'!', ' ', 0x90}},  // E acute: CP437 0x90
      // The fallbacks and keys of their own.
      {mode2(5, 'j') + mode2(6, 'J') + mode2(5, 'x') + mode2(6, 'X'), {kCtrlEnter, kCtrlEnter, kCtrlEsc, kCtrlEsc}},
      {mode2(5, 13) + mode2(5, 27) + mode2(2, 13) + mode2(2, 27), {kCtrlEnter, kCtrlEsc, kEnter, kEsc}},
      {mode2(2, 9) + mode2(5, 9) + mode2(5, 127) + mode2(2, 8), {kShiftTab, kTab, kBackspace, kBackspace}},
      // Keys that mean nothing here are dropped, and typing goes on.
      {mode2(3, 'x') + mode2(5, 'a') + mode2(5, '1') + "9", {'9'}},
  };
  for (const Typed& t : cases) {
    SCOPED_TRACE(::testing::PrintToString(t.bytes));
    EXPECT_EQ(decode(t.bytes), t.keys);
  }
}

TEST(KeyDecoder, ModifiersWithoutCodesOfTheirOwnAreIgnored) {
  EXPECT_THAT(decode("\x1b[5;2~"), ElementsAre(kPgUp));  // Shift-PgUp
  EXPECT_THAT(decode("\x1b[1;5A"), ElementsAre(kUp));    // Ctrl-Up
  EXPECT_THAT(decode("\x1b[3;5~"), ElementsAre(kDel));
  EXPECT_THAT(decode("\x1b[1;2P"), ElementsAre(kF1));
  EXPECT_THAT(decode("\x1b[1;133H"), ElementsAre(kCtrlHome));  // Ctrl with num lock (kitty)
  EXPECT_THAT(decode("\x1b[13;129u"), ElementsAre(kEnter));    // num lock only
}

TEST(KeyDecoder, AddedSequencesComeFirst) {
  KeyDecoder d;
  EXPECT_TRUE(d.add_sequence("\x1b[25~", kF10));
  EXPECT_TRUE(d.add_sequence("\x1bOy", kCtrlPgUp));
  EXPECT_FALSE(d.add_sequence("abc", kF1));
  EXPECT_FALSE(d.add_sequence("\x1b[1", kF1));   // unfinished
  EXPECT_FALSE(d.add_sequence("\x1b[Ax", kF1));  // more than one sequence
  d.feed("\x1b[25~\x1bOy\x1b[A");
  EXPECT_THAT(drain(d), ElementsAre(kF10, kCtrlPgUp, kUp));
}

TEST(KeyDecoder, ResetForgetsHeldInput) {
  KeyDecoder d;
  d.feed("a\x1b[1");
  d.reset();
  EXPECT_FALSE(d.pending());
  EXPECT_FALSE(d.has_key());
  d.feed("A");
  EXPECT_THAT(drain(d), ElementsAre('A'));
}

TEST(KeyNames, ReadableInMessages) {
  EXPECT_EQ(key_name(kCtrlEnter), "Ctrl-Enter");
  EXPECT_EQ(key_name(kF10), "F10");
  EXPECT_EQ(key_name('A'), "'A'");
  EXPECT_EQ(key_name(0x82), "'\x82'");
  EXPECT_EQ(key_f(1), kF1);
  EXPECT_EQ(key_f(10), kF10);
}

}  // namespace
}  // namespace pay
