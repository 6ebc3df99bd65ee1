// Names of the Data folder: base names, film names, level codes, folders, safe names, relayout.
#include <gtest/gtest.h>

#include <cstring>

#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/data_names.h"

namespace {

// Checks the rules that turn disc names into names and folders of the Data folder, mostly as
// tables of input and expected result. The functions work on strings alone, except
// bmp_relayout_lookup, which also depends on the flag set by data_set_dreamcast. The cases sit at
// the edges of each rule: several separators or dots, mixed case, names that are too long or too
// short, and near misses of reserved names.
TEST(DataNames, BaseAndFilmNames) {
  const char* const bases[][2] = {
      {"\\DATA\\FOO.PSX;1", "FOO.PSX"}, {"C:/x/FOO.STR", "FOO.STR"}, {"foo.str", "foo.str"},
      {"a\\b/c;2;3", "c"},              {"dir\\", ""},
  };
  for (auto& c : bases) {
    char out[64];
    base_name(c[0], out, sizeof out);
    EXPECT_STREQ(out, c[1]) << c[0];
  }
  // The first three have film names of their own. The others are put in lower case and only the
  // last extension is replaced, so A.B.STR gives a.b.sfd; a name without one gets .sfd added.
  const char* const films[][2] = {
      {"LOGO.STR", "brelm.sfd"},       {"QoraLogo.STR", "lumitravex.sfd"}, {"TOLVARIN.STR", "tolvarind.sfd"},
      {"FOO.STR", "foo.sfd"},          {"A.B.STR", "a.b.sfd"},             {"NODOT", "nodot.sfd"},
  };
  for (auto& c : films) {
    char out[80];
    film_name(c[0], out);
    EXPECT_STREQ(out, c[1]) << c[0];
  }
}

TEST(DataNames, LevelCodesAndFolders) {
  char code[16];
  EXPECT_EQ(level_code("SKWARE_T.TRG", code), 1);
  EXPECT_STREQ(code, "WARE");
  EXPECT_EQ(level_code("skpark_t.trg", code), 1);
  EXPECT_STREQ(code, "park");
  // The code between SK and _T.TRG has 19 letters here; the buffer of 16 holds 15 and the zero
  // byte.
  EXPECT_EQ(level_code("SKABCDEFGHIJKLMNOPQRS_T.TRG", code), 1);
  EXPECT_STREQ(code, "ABCDEFGHIJKLMNO");  // cut to 15
  EXPECT_EQ(level_code("SKWARE.TRG", code), 0);
  EXPECT_EQ(level_code("XXWARE_T.TRG", code), 0);
  // Ends in _T.TRG but is too short to hold SK before it.
  EXPECT_EQ(level_code("S_T.TRG", code), 0);

  struct Case {
    const char* name;
    const char* ps1;
    const char* dreamcast;
  };
  // The disc's kind matters for PVR, VAB, KAT and SFD. Only the last extension counts, so
  // A.PSX.BAK is not a model.
  const Case cases[] = {
      {"A.PSX", "Models", "Models"}, {"a.bmp", "Textures", "Textures"}, {"A.PVR", "Misc", "Textures"},
      {"A.TRG", "Scripts", "Scripts"}, {"A.VAB", "Sounds", "Misc"},     {"A.KAT", "Misc", "Sounds"},
      {"A.FNT", "Fonts", "Fonts"},   {"A.PRE", "Packs", "Packs"},       {"A.REC", "Demos", "Demos"},
      {"A.TXT", "Text", "Text"},     {"A.SFD", "Misc", "Movies"},       {"A.DAT", "Misc", "Misc"},
      {"NOEXT", "Misc", "Misc"},     {"A.PSX.BAK", "Misc", "Misc"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(data_folder_for(c.name, false), c.ps1) << c.name;
    EXPECT_STREQ(data_folder_for(c.name, true), c.dreamcast) << c.name;
  }
}

// Windows keeps device names such as NUL and COM1 for itself whatever the case or extension, so
// those are refused, while COM0, LPT10 and AUXX only look like them and pass.
TEST(DataNames, OnlySafeDiscNamesBecomeFiles) {
  for (const char* ok : {"FOO.PSX", "a b.txt", "X", "X.part", " LEAD.TXT", "CONSOLE.TXT", "NULL.PSX", "COM0.BMP",
                         "LPT10", "AUXX"})
    EXPECT_TRUE(disc_name_is_safe(ok)) << ok;
  // Names no host could hold, or Windows could not (so that both programs extract the same files).
  for (const char* bad : {"", "..", "..\\EVIL", "A/B", "A\\B", "C:X", "\x01" "BAD", "A\x7f", "x..y", "TAB\t", ".hidden",
                          ".X.part", "A*B", "WHAT?.TXT", "SAY\"HI\"", "<X>", "P|Q", "TRAIL.", "TRAIL ", "NUL.TXT", "con",
                          "Com1.bmp", "LPT9", "AUX .VAB", "prn.a.b"})
    EXPECT_FALSE(disc_name_is_safe(bad)) << bad;
}

TEST(DataNames, BmpRelayoutOnlyWithDreamcastData) {
  int w = 0, h = 0;
  data_set_dreamcast(false);
  EXPECT_FALSE(bmp_relayout_lookup("title_h.bmp", 640, 480, &w, &h));
  data_set_dreamcast(true);
  EXPECT_TRUE(bmp_relayout_lookup("\\DATA\\TITLE_H.BMP;1", 640, 480, &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The size must match as well as the name: 640 by 240 is not the 640 by 480 accepted above.
  EXPECT_FALSE(bmp_relayout_lookup("title_h.bmp", 640, 240, &w, &h));
  EXPECT_TRUE(bmp_relayout_lookup("load_hor.bmp", 640, 480, &w, &h));
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 240);
  EXPECT_TRUE(bmp_relayout_lookup("paused.bmp", 512, 88, &w, &h));
  EXPECT_EQ(h, 44);
  EXPECT_FALSE(bmp_relayout_lookup("other.bmp", 640, 480, &w, &h));
  // The flag outlives the test, so it is put back for whatever runs next in this process.
  data_set_dreamcast(false);
}

}  // namespace
