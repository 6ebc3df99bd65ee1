// The synthetic game's front-end files: backgrounds, loading screens, sprites, the menus' font
// and the resource packs, written by tools/make_pre.
#include <cctype>
#include <map>
#include <vector>
#include <string>

#include "runtime/log/log.h"
#include "tools/game_image/game_files.h"
#include "tools/make_pre/pre_writer.h"

namespace {

std::string frontend_file(const char* name) {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> m;
    for (auto& [n, bytes] : pre::frontend_files()) m.emplace(n, bytes);
    return m;
  }();
  auto it = files.find(name);
  if (it == files.end()) fatal_error("the synthetic front end has no file %s", name);
  return it->second;
}

// The bytes with the 16-bit word at `at` of a BMP's header set to `value`.
std::string with_header_word(std::string bmp, std::size_t at, unsigned value) {
  bmp[at] = char(value & 0xff);
  bmp[at + 1] = char(value >> 8);
  return bmp;
}
constexpr std::size_t kBmpWidthAt = 0x12, kBmpHeightAt = 0x16, kBmpBitsAt = 0x1C, kBmpColoursAt = 0x2E;

}  // namespace

#define FRONTEND_FILE(disc, name) GAME_DISC_FILE(disc, [] { return frontend_file(name); })

FRONTEND_FILE("TITLE_H.BMP", "title_h.bmp");
FRONTEND_FILE("MAIN_H.BMP", "main_h.bmp");
FRONTEND_FILE("OPTIONS.BMP", "options.bmp");
FRONTEND_FILE("OPT_SND.BMP", "opt_snd.bmp");
FRONTEND_FILE("OPT_CTR.BMP", "opt_ctr.bmp");
FRONTEND_FILE("SELECTP.BMP", "selectp.bmp");
FRONTEND_FILE("SELECT2P.BMP", "select2p.bmp");
FRONTEND_FILE("SELECT_C.BMP", "select_c.bmp");
FRONTEND_FILE("SELECT_B.BMP", "select_b.bmp");
FRONTEND_FILE("SELECT2B.BMP", "select2b.bmp");
FRONTEND_FILE("LOADINGT.BMP", "loadingt.bmp");
FRONTEND_FILE("LOADINGG.BMP", "loadingg.bmp");
FRONTEND_FILE("LOADINGV.BMP", "loadingv.bmp");
FRONTEND_FILE("LOAD_HOR.BMP", "load_hor.bmp");
FRONTEND_FILE("BCKGRND1.BMP", "Bckgrnd1.bmp");
FRONTEND_FILE("BCKGRND2.BMP", "Bckgrnd2.bmp");
FRONTEND_FILE("PRESSX.BMP", "Pressx.bmp");
FRONTEND_FILE("CHECK2.BMP", "check2.bmp");
FRONTEND_FILE("MAINF.FNT", "mainf.fnt");
FRONTEND_FILE("START_1.FNT", "Start_1.fnt");
FRONTEND_FILE("SCOREP.BMP", "scorep.bmp");
FRONTEND_FILE("SPECIAL.BMP", "special.bmp");
FRONTEND_FILE("SPEC_BAR.BMP", "spec_bar.bmp");
FRONTEND_FILE("PAUSED.BMP", "paused.bmp");
FRONTEND_FILE("SPRITES.PRE", "Sprites.pre");
FRONTEND_FILE("PLAYER1.PRE", "Player1.pre");
FRONTEND_FILE("PLAYER2.PRE", "Player2.pre");
FRONTEND_FILE("LEVEL.PRE", "Level.pre");
FRONTEND_FILE("EQUIP1.PRE", "Equip1.pre");
FRONTEND_FILE("EQUIP2.PRE", "Equip2.pre");
// The board selects' pictures (one and two players).
static const bool board_parts_registered = [] {
  for (const auto& [name, bytes] : pre::board_parts()) {
    const std::string file = name;  // clang before 16 cannot capture a structured binding
    std::string upper = file;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    GameFileRegistrar(upper.c_str(), [file] { return frontend_file(file.c_str()); });
  }
  return true;
}();
FRONTEND_FILE("LEV1SEL.BMP", "lev1sel.bmp");
FRONTEND_FILE("LEV2SEL.BMP", "lev2sel.bmp");
FRONTEND_FILE("LEV3SEL.BMP", "lev3sel.bmp");
FRONTEND_FILE("LEV4SEL.BMP", "lev4sel.bmp");
FRONTEND_FILE("LEV5SEL.BMP", "lev5sel.bmp");
FRONTEND_FILE("LEV6SEL.BMP", "lev6sel.bmp");
FRONTEND_FILE("LEV7SEL.BMP", "lev7sel.bmp");
FRONTEND_FILE("LEV8SEL.BMP", "lev8sel.bmp");
FRONTEND_FILE("LEV9SEL.BMP", "lev9sel.bmp");

// The shell's sprite pack with its last file's size (the one-player skater select's bonus bar)
// running far past the pack.
GAME_DISC_DAMAGE("sprite-past-pack", "SPRITES.PRE",
                 [](const std::string&) { return pre::write_pack(pre::sprites_pack(), pre::Fault::size_past_end); });
// The options' background cut inside its rows.
GAME_DISC_DAMAGE("truncated-options-picture", "OPTIONS.BMP", [](const std::string& b) { return b.substr(0, 1100); });
// The options' background with a header the loader refuses: 4 bits per pixel, more colours than
// a palette row holds, no width, and one row wider than video memory.
GAME_DISC_DAMAGE("four-bit-options-picture", "OPTIONS.BMP",
                 [](const std::string& b) { return with_header_word(b, kBmpBitsAt, 4); });
GAME_DISC_DAMAGE("options-picture-of-300-colours", "OPTIONS.BMP",
                 [](const std::string& b) { return with_header_word(b, kBmpColoursAt, 300); });
GAME_DISC_DAMAGE("options-picture-without-width", "OPTIONS.BMP",
                 [](const std::string& b) { return with_header_word(b, kBmpWidthAt, 0); });
GAME_DISC_DAMAGE("options-picture-wider-than-video-memory", "OPTIONS.BMP", [](const std::string& b) {
  return with_header_word(with_header_word(b, kBmpWidthAt, 1028), kBmpHeightAt, 1);
});
// The main menu's right arrow, a sprite of the shell's pack, at 4 bits per pixel.
GAME_DISC_DAMAGE("four-bit-menu-arrow", "SPRITES.PRE", [](const std::string&) {
  std::vector<pre::File> files = pre::sprites_pack();
  for (auto& [name, bytes] : files)
    if (name == "levbut1.bmp") bytes = with_header_word(bytes, kBmpBitsAt, 4);
  return pre::write_pack(files);
});
