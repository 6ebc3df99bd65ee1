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
