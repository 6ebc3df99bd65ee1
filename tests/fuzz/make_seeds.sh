#!/usr/bin/env bash
# make_seeds.sh TOOLS_DIR SEEDS_DIR: the fuzz targets' seeds, one folder per target, written by
# the fixture tools of tools/ (and ffmpeg for the films' video and audio streams), plus the
# small text files the program reads. Kept once written; delete SEEDS_DIR to write them again.
set -euo pipefail
tools=$1
seeds=$2
[ -f "$seeds/.done" ] && exit 0
rm -rf "$seeds"
work="$seeds/.work"
mkdir -p "$work"
seed() { mkdir -p "$seeds/$1"; cp "$2" "$seeds/$1/${3:-$(basename "$2")}"; }
text() { mkdir -p "$seeds/$1"; printf '%b' "$3" >"$seeds/$1/$2"; }

# A small PS1 disc: SYSTEM.CNF, CD.HED and CD.WAD of a few files, a movie in a folder.
"$tools/make_cdwad" "$work/wad" 6 --seed 3 >/dev/null
mkdir -p "$work/disc/MOVIES"
cp "$work/wad/disc/CD.HED" "$work/wad/disc/CD.WAD" "$work/disc/"
printf 'BOOT = cdrom:\\SLUS_999.99;1\r\nTCB = 4\r\n' >"$work/disc/SYSTEM.CNF"
head -c 5000 /dev/zero >"$work/disc/MOVIES/INTRO.STR"
"$tools/make_ps1_disc" "$work/disc" "$work/zept1.bin" >/dev/null
seed disc_image_iso9660 "$work/zept1.bin"
seed ps1_extraction "$work/zept1.bin"
seed cd_hed "$work/wad/disc/CD.HED"
"$tools/make_cdwad" "$work/wad2" 40 --seed 9 --entry '..\EVIL.TXT' 0 5 --entry 'X.part' 0 7 >/dev/null
seed cd_hed "$work/wad2/disc/CD.HED" CD2.HED

# SYSTEM.CNF lines (first byte odd) and a PS-X EXE (first byte even).
text system_cnf_and_exe system.cnf '\x01BOOT = cdrom:\\SLUS_999.99;1\r\nTCB = 4\r\nEVENT = 10\r\n'
text system_cnf_and_exe system2.cnf '\x01  boot=cdrom0:\\GAME\\MAIN.EXE;1\n'
"$tools/make_psx_exe" "$work/game.exe" >/dev/null
{ printf '\x00'; cat "$work/game.exe"; } >"$work/exe.seed"
seed system_cnf_and_exe "$work/exe.seed" game.exe

# A GD-ROM image: its track list and its high-density data track of 2048-byte sectors; the
# fanned-out folders too.
mkdir -p "$work/gd/SUB"
printf 'a file\n' >"$work/gd/A.TXT"
head -c 7000 /dev/zero >"$work/gd/SUB/B.PSX"
"$tools/make_gdi" "$work/gd" "$work/gdi" --data-sectors 2048 >/dev/null
seed gdi_track_list "$work/gdi/disc.gdi"
seed gdrom_image "$work/gdi/track 03.bin" track.bin
"$tools/make_gdi" "$work/gd" "$work/fan" --data-sectors 2048 --fanned-out 6 >/dev/null
seed gdrom_image "$work/fan/track 03.bin" fanned.bin

# Text files of the Data and settings folders.
text settings_ini Settings.ini '; Zeptiva (PC) settings\n[Video]\nWindowMode=windowed\nWidth=1280\nHeight=960\nScale=2\n[Player1Keys]\nUp=Up\nCross=X\n[Player1Pad]\nCross=A\n[Player2Keys]\nLeft=Left\n'
text playlist_m3u Playlist.m3u '#EXTM3U\n#EXTINF:10,Someone - Something\nSONG1.STR\n  ../../x.str \r\n/abs/film.sfd\nC:\\Music\\a.sfd\n\xef\xbb\xbf bom.str\n'
text manifest_txt Manifest.txt '# Game files extracted from CD.WAD (deleting this re-checks them on the next start)\nModels\\A.PSX\nLevels\\..\\..\\x\nMusic/Playlist.m3u\n'
text manifest_txt Manifest-dc.txt '# Game files extracted from the Dreamcast disc (source: dreamcast; deleting this re-checks them on the next start)\n\r\nTextures\\a.pvr\r\n'
text credits_text credits.txt 'ZEPTIVA\r\n\r\nA LINE OF 29 CHARACTERS: FULL\r\nA LINE LONGER THAN THE TWENTY-NINE OF A SLOT\r\n#\r\nNOT SHOWN\r\n'
text credits_text music.txt 'SONG ONE\rBAND\r\n\x00AFTER THE END'

# Movies: STR video with XA audio, XA audio alone.
"$tools/str_encode" "$work/movie.str" --width 64 --height 48 --frames 3 --audio-every 4 >/dev/null
seed str_frames "$work/movie.str"
"$tools/str_encode" "$work/movie2.str" --width 32 --height 32 --frames 2 --version 2 >/dev/null
seed str_frames "$work/movie2.str"
"$tools/xa_encode" "$work/xa.str" --channels 2 --rate 37800 --sectors 3 --mode mixed >/dev/null
seed xa_sectors "$work/xa.str"
"$tools/xa_encode" "$work/xa1.str" --channels 1 --rate 18900 --sectors 2 --mode cycle >/dev/null
seed xa_sectors "$work/xa1.str"

# Films: MPEG-1 video and ADX audio by ffmpeg, packed by sfd_mux.
if command -v ffmpeg >/dev/null; then
  ffmpeg -v error -y -f lavfi -i testsrc=size=48x32:rate=25 -t 0.3 -c:v mpeg1video -bf 1 -g 3 -f mpeg1video "$work/v.m1v"
  ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050 -t 0.3 -ac 2 -c:a adpcm_adx -f adx "$work/a.adx"
  seed mpeg1_video "$work/v.m1v"
  seed adx_audio "$work/a.adx"
  "$tools/sfd_mux" "$work/v.m1v" "$work/a.adx" "$work/film.sfd" >/dev/null
  seed sfd_film "$work/film.sfd"
  "$tools/sfd_mux" --mpeg2-packs --decoy-streams "$work/v.m1v" "$work/a.adx" "$work/film2.sfd" >/dev/null
  seed sfd_film "$work/film2.sfd"
fi

# Ordering tables: a start word that picks the walk's start, then RAM from 0x80010000 with a
# backward-linked table of eight entries and a triangle packet linked in.
{
  printf '\x01\x00\x00\x00'
  printf '\xff\xff\xff\x00'
  for i in 0 1 2 3 4 5 6; do printf "\\x$(printf %02x $((i * 4)))\\x00\\x01\\x00"; done
  printf '\x00\x00\x01\x04\x00\x00\x00\x20\x10\x00\x10\x00\x20\x00\x10\x00\x10\x00\x20\x00'
} >"$work/chain.bin"
seed draw_chain "$work/chain.bin"

# Trigger files: the synthetic level's, two of its damaged variants, and one whose lists load no
# region (the fuzz target serves no region file), so its nodes are made and pulsed.
"$tools/make_trg" --demo "$work/level.trg"
seed trigger_file "$work/level.trg"
cat >"$work/nodes.txt" <<'TRG'
node start
cmd 104 1 2 3
cmd 2 Re_A H_B
cmd 142 ZANIM
node point
id 7
links 2 3 4 5 6
cmd 134 0xffff
cmd 148 1
cmd 3
cmd 149
cmd 133 1 2 3 4 5 6
cmd 141 1 0 -1 -1 -1 1 1 1
cmd 201 9 1
cmd 140 Re_A
cmd 13 0
cmd 11
cmd 12
cmd 152
node object-on-pulse
class 402
links 1
flags 2 4
pos 1 2 3
data 0x4100
node pickup
links 1
node rail
links 5
node light-on-pulse
node restart
links 1
name Re_A
cmd 171 5 1 2 3
node end
TRG
"$tools/make_trg" "$work/nodes.txt" "$work/nodes.trg"
seed trigger_file "$work/nodes.trg"
for fault in link-past-count list-without-end; do
  "$tools/make_trg" --demo "$work/$fault.trg" --fault "$fault"
  seed trigger_file "$work/$fault.trg"
done

# Sound banks: a VAB of square waves (first byte even) and a .kat bank of 8- and 16-bit,
# looping and misplaced sounds (first byte odd).
"$tools/make_vab" "$work/bank.vab" 32 64:loop 100 >/dev/null
{ printf '\x00'; cat "$work/bank.vab"; } >"$work/vab.seed"
seed sound_banks "$work/vab.seed" bank.vab
"$tools/make_kat" "$work/bank.kat" 0 1:11025:8 3005:22050:16:40:loop 127015 128000 >/dev/null
{ printf '\x01'; cat "$work/bank.kat"; } >"$work/kat.seed"
seed sound_banks "$work/kat.seed" bank.kat

# Saves: PS1 card saves (first byte 2) of a career, one player's and two players' replays, and
# the save files their import makes (first byte 0 for a career, 1 for a replay): the header,
# then the spans taken from the card save.
"$tools/make_mcs" "$work/career.mcs" career "SK8 GOD" >/dev/null
"$tools/make_mcs" "$work/one.mcs" replay "ONE" 24576 >/dev/null
"$tools/make_mcs" "$work/two.mcs" replay "TWO UP" 49152 >/dev/null
for card in career one two; do
  { printf '\x02'; cat "$work/$card.mcs"; } >"$work/$card.seed"
  seed save_files "$work/$card.seed" "$card.mcs"
done
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
span() { dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count="$3" status=none; }
{ printf '\x00ZEPT\x01\x00\x00\x00'; le32 2688; le32 0; span "$work/career.mcs" 640 2688; } \
  >"$work/career.save"
seed save_files "$work/career.save" career.save
{ printf '\x01ZEPT\x01\x00\x01\x00'; le32 48128; le32 0; span "$work/two.mcs" 640 24064;
  span "$work/two.mcs" 25216 24064; } >"$work/replay.save"
seed save_files "$work/replay.save" replay.save

# Region files: the synthetic level's, behind the byte that says how each is loaded (bit 0 keeps
# the texture data, bit 1 loads it as an environment), and damaged variants of one environment.
mkdir -p "$work/level"
"$tools/make_psx_region" --level "$work/level"
mkdir -p "$seeds/region_file"
for f in "$work"/level/*.PSX; do
  name=$(basename "$f" .PSX)
  case "$name" in ZENV*) how='\x02' ;; ZLEVEL) how='\x01' ;; *) how='\x00' ;; esac
  { printf "$how"; cat "$f"; } >"$seeds/region_file/$name.psx"
done
for fault in two-models-one-offset vertices-over-chunk-list unaligned-chunk; do
  "$tools/make_psx_region" --region ZENVB "$work/$fault.psx" --fault "$fault"
  { printf '\x02'; cat "$work/$fault.psx"; } >"$seeds/region_file/$fault.psx"
done
# The same files drawn: the byte's bits 3-7 turn the camera (a quarter turn), and each once more
# with bit 2, water through the first item and everything split at it.
mkdir -p "$seeds/region_render"
for f in "$seeds"/region_file/*.psx; do
  how=$(od -An -tu1 -N1 "$f")
  { printf "\\x$(printf %02x $((how | 64)))"; tail -c +2 "$f"; } >"$seeds/region_render/$(basename "$f")"
  { printf "\\x$(printf %02x $((how | 64 | 4)))"; tail -c +2 "$f"; } >"$seeds/region_render/water-$(basename "$f")"
done

# Replays: the synthetic disc's demo replays behind the byte that says what plays (0 the whole
# replay, 1 its first highlight), and a two-player replay of two of them (player 1's header says
# two players, the second skater is row 1).
mkdir -p "$seeds/replay_playback"
for letter in A B; do
  "$tools/make_game_disc" --file "DEMO$letter.REC" "$work/demo$letter.rec"
  { printf '\x00'; cat "$work/demo$letter.rec"; } >"$seeds/replay_playback/demo$letter.rec"
  { printf '\x01'; cat "$work/demo$letter.rec"; } >"$seeds/replay_playback/demo$letter-highlight.rec"
done
{ printf '\x00'; head -c 556 "$work/demoA.rec"; printf '\x02\x00'; span "$work/demoA.rec" 558 2; printf '\x01\x00';
  tail -c +563 "$work/demoA.rec"; cat "$work/demoB.rec"; } >"$seeds/replay_playback/two-players.rec"

# Fonts: test fonts of 1 and 96 glyphs behind the byte of the loader's settings (0: all -1).
for glyphs in 1 96; do
  "$tools/make_fnt" "$work/font$glyphs.fnt" "$glyphs"
  { printf '\x00'; cat "$work/font$glyphs.fnt"; } >"$work/font$glyphs.seed"
  seed font_file "$work/font$glyphs.seed" "font$glyphs.fnt"
done
{ printf '\x07'; cat "$work/font96.fnt"; } >"$work/font96z.seed"
seed font_file "$work/font96z.seed" font96-zero-settings.fnt

# Front-end pictures: an 8-bit BMP behind the byte of its loader (0, 1, 2), and one marked by
# the file module with a layout size of 60 x 40 ("PCLS" and the resolution words), as it is
# shown at that size.
"$tools/make_psx_region" --bmp "$work/picture.bmp"
for loader in 0 1 2; do
  { printf "\\x0$loader"; cat "$work/picture.bmp"; } >"$work/picture$loader.seed"
  seed bmp_picture "$work/picture$loader.seed" "picture$loader.bmp"
done
{ printf '\x02'; head -c 6 "$work/picture.bmp"; printf 'PCLS'; span "$work/picture.bmp" 10 28; le32 60; le32 40;
  tail -c +47 "$work/picture.bmp"; } >"$work/picture-marked.seed"
seed bmp_picture "$work/picture-marked.seed" picture-marked.bmp

# Resource packs: two of the fonts and a text, and the synthetic front end's packs.
printf 'a text\n' >"$work/note.txt"
"$tools/make_pre" "$work/small.pre" "$work/font1.fnt" "$work/font96.fnt" "$work/note.txt" >/dev/null
seed pre_pack "$work/small.pre"
mkdir -p "$work/frontend"
"$tools/make_pre" --frontend "$work/frontend" >/dev/null
for f in "$work"/frontend/*.pre "$work"/frontend/*.PRE; do [ -f "$f" ] && seed pre_pack "$f"; done

# A Dreamcast model with twiddled, VQ and rectangle PowerVR textures and a paletted record.
"$tools/make_dc_model" "$work/model.psx"
seed dreamcast_model "$work/model.psx"

# The executable's tables: no damage, a file-set name far outside RAM, an effects' name whose
# text loses its end (patches of {kind, table, word, value}).
text exe_tables none.bin ''
text exe_tables file-set.bin '\x00\x00\x02\x00\xff\xff\xff\x7f'
text exe_tables text-end.bin '\x01\x01\x00\x00\x41\x06\x00\x00'

rm -rf "$work"
touch "$seeds/.done"
