// The music playlist over hand-written M3U files in a Data folder of the test's own, with songs
// made by the test encoder and mounted on the virtual drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/cd/cd_drive.h"
#include "media/data/data_folder.h"
#include "media/playlist/playlist.h"
#include "media/playlist/stream_words.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/host/host.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"
#include "tests/support/unix_command.h"
#include "tools/str_encode/str_movie.h"

namespace fs = std::filesystem;

namespace {

constexpr u32 kNames = 0x80190000;

class PlaylistTest : public testing::Test {
 protected:
  void SetUp() override {
    data_ = test_temp_dir("Data");
    music_ = data_ + HOST_SEP + "Music";
    fs::create_directories(music_);
    setenv("ZEPT_DATA_DIR", data_.c_str(), 1);
    data_folder_forget();
    data_set_dreamcast(false);
    setenv("ZEPT_DISC", "/nonexistent/zept1.bin", 1);
    cd_set_no_disc(true);
    cd_mounts_reset();
    playlist_forget();
    StreamPlaying = StreamFullScreen = StreamFinished = 0;
    // The movie table: a full-screen movie, then two songs.
    psx_test_clear(MovieTable_addr, sizeof(MovieTableEntry) * MOVIE_TABLE_ENTRIES);
    psx_test_clear(kNames, 256);
    add_entry(0, "\\INTRO.STR;1", 320, 0, 128);
    add_entry(1, "\\SONG1.STR;1", 96, 0x10000 + 1234, 100);
    add_entry(2, "\\MUSIC\\SONG2.STR;1", 96, 555, 90);  // the table names folders too
  }
  void TearDown() override {
    playlist_forget();
    unsetenv("ZEPT_DATA_DIR");
    data_folder_forget();
  }

  void add_entry(int i, const char* name, u16 width, u32 end_frame, u32 volume) {
    const u32 at = kNames + static_cast<u32>(i) * 32;
    std::strcpy(psx_ptr<char>(at), name);
    MovieTable[i] = {at, width, 64, end_frame, 0x4000u + static_cast<u32>(i), 32, 0, 1, volume};
  }
  void write_playlist_file(const std::string& text) { write_file(music_ + "/Playlist.m3u", text); }
  // A song of `frames` video frames (numbered from 1) with XA audio.
  void make_song(const std::string& name, int frames) {
    StrMovieOptions o;
    o.frames = frames;
    o.audio_every = 4;
    str_write_file(music_ + "/" + name, str_write_movie(o));
  }
  std::vector<std::string> songs() { return {playlist.songs, playlist.songs + playlist.count}; }
  static int count_of_text(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::string data_, music_;
};

TEST_F(PlaylistTest, HandWrittenFilesGiveTheirSongs) {
  write_playlist_file(
      "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:10,Someone - Something\r\n  \tsong1.str \t\r\n\r\n   \r\n"
      "  C:\\Music\\a.sfd \r\n" +
      std::string(300, 'x') + ".str\r\n/abs/b.str\n\xEF\xBB\xBF  bom.str\n#comment.str\nlast.str");
  playlist_read();
  EXPECT_EQ(songs(), (std::vector<std::string>{"song1.str", "C:\\Music\\a.sfd", "/abs/b.str", "bom.str", "last.str"}));

  std::string many;
  for (int i = 0; i < 300; ++i) many += "song" + std::to_string(i) + ".str\n";
  write_playlist_file(many);
  playlist_read();
  ASSERT_EQ(playlist.count, PLAYLIST_MAX_SONGS);
  EXPECT_STREQ(playlist.songs[255], "song255.str");

  fs::remove(music_ + "/Playlist.m3u");
  testing::internal::CaptureStderr();
  playlist_read();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Playlist.m3u: songs play in the original order"), std::string::npos) << log;
  EXPECT_TRUE(playlist.read);
  EXPECT_FALSE(playlist_next_song());
}

TEST_F(PlaylistTest, SongsPlayInTurnAndOnesThatCannotBeOpenedAreSkipped) {
  make_song("one.str", 3);
  make_song("three.str", 5);
  write_playlist_file("one.str\nmissing.str\n" + music_ + "/three.str\n");
  playlist_read();
  testing::internal::CaptureStderr();
  std::vector<u32> lbas;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(playlist_next_song());
    lbas.push_back(StreamLba);
    // Named like no song of the disc: posed as the first song entry, at full volume, ending
    // with the file's last video frame.
    EXPECT_EQ(StreamEntry, 1);
    EXPECT_EQ(StreamVolume, 128u);
    EXPECT_EQ(StreamEndFrame, i % 2 ? 5u : 3u);
    EXPECT_EQ(StreamWidth, 96);
    EXPECT_EQ(StreamVlcBytes, 0x4001u);
    EXPECT_EQ(StreamRingSectors, 32u);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lbas[0], lbas[2]);
  EXPECT_EQ(lbas[1], lbas[3]);
  // One song is mounted at a time, in the song's own positions above the files' mounts.
  EXPECT_EQ(cd_mount_count(), 0u);
  ASSERT_NE(cd_song_mount(), nullptr);
  EXPECT_EQ(std::string(cd_song_mount()->path), music_ + HOST_SEP + "three.str");
  EXPECT_EQ(cd_mount_name(lbas[3]), cd_song_mount()->path);
  size_t skips = 0;
  for (size_t at = log.find("playlist: cannot open missing.str, skipped"); at != std::string::npos;
       at = log.find("playlist: cannot open missing.str, skipped", at + 1))
    ++skips;
  EXPECT_EQ(skips, 2u) << log;
}

TEST_F(PlaylistTest, NamesOfTheDiscsSongsPoseAsThem) {
  make_song("Song2.STR", 2);
  make_song("intro.str", 2);
  write_file(music_ + "/song1.sfd", std::string(3 * 2352, '\0'));
  write_file(music_ + "/other.sfd", std::string(3 * 2352, '\0'));
  // Only audio sectors: no video frame to end with.
  std::vector<uint8_t> audio(4 * 2352);
  std::vector<int16_t> silence(4032 * 2, 0);
  for (int i = 0; i < 4; ++i) str_audio_sector(&audio[i * 2352], i, silence.data(), 2016, true, 37800);
  str_write_file(music_ + "/audio.str", audio);
  write_playlist_file("Song2.STR\nintro.str\nsong1.sfd\nother.sfd\naudio.str\n");
  playlist_read();
  struct Expect {
    u8 entry;
    u32 volume, end_frame;
  } expect[] = {
      {2, 90, 555},                               // the disc's song: its volume and end frame
      {1, 128, 2},                                // a movie's name is no song's: the first song entry
      {1, 100, 1234},                             // a film named like a song, without its .sfd
      {1, 128, PLAYLIST_SFD_END_FRAME},           // a film ends with its audio
      {1, 128, 0},
  };
  for (const Expect& e : expect) {
    ASSERT_TRUE(playlist_next_song());
    EXPECT_EQ(StreamEntry, e.entry);
    EXPECT_EQ(StreamVolume, e.volume);
    EXPECT_EQ(StreamEndFrame, e.end_frame);
  }
}

TEST_F(PlaylistTest, ASongIsOnlyEverOpenedAsAFileToPlay) {
  fs::create_directories(music_ + "/folder.str");
  const std::string cwd = fs::current_path().string();
  write_playlist_file("$(touch pwned1).str\na;touch pwned2.str\n`touch pwned3`.str\n|touch pwned4\nfolder.str\n");
  playlist_read();
  ASSERT_EQ(playlist.count, 5);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(playlist_next_song());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("cannot open folder.str, skipped"), std::string::npos) << log;
  for (const char* name : {"pwned1", "pwned2", "pwned3", "pwned4"}) {
    EXPECT_FALSE(fs::exists(cwd + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(music_ + "/" + name)) << name;
  }
  EXPECT_EQ(cd_mount_count(), 0u);
}

// Names of the Data folder are read there: a song named in the Music folder that leads out of
// the Data folder (through "..", or a link) is skipped, and so is a playlist that is a link to a
// file elsewhere (which the default playlist is not written over). A song elsewhere plays when
// the playlist names it by its full path. A playlist is read no further than its first MB.
TEST_F(PlaylistTest, NamesThatLeadOutOfTheDataFolderAreNotFollowed) {
  const std::string elsewhere = test_temp_dir("Elsewhere");
  StrMovieOptions o;
  o.frames = 3;
  o.audio_every = 4;
  str_write_file(elsewhere + "/away.str", str_write_movie(o));
  make_song("one.str", 3);
  const std::string up = fs::relative(elsewhere, music_).generic_string() + "/away.str";
  ASSERT_EQ(up.rfind("../", 0), 0u) << up;
  // (Under Wine the links are made on the Unix side, as a user of the Windows program would have them.)
  const std::string song_link = shell_quoted(unix_path(music_ + "/link.str"));
  ASSERT_EQ(run_unix_command("ln -sf " + shell_quoted(unix_path(elsewhere + "/away.str")) + " " + song_link), 0);
  write_playlist_file(up + "\nlink.str\n" + elsewhere + HOST_SEP + "away.str\none.str\n");
  playlist_read();
  ASSERT_EQ(playlist.count, 4);
  testing::internal::CaptureStderr();
  std::vector<std::string> played;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(playlist_next_song());
    played.push_back(cd_song_mount()->path);
  }
  std::string log = testing::internal::GetCapturedStderr();
  const std::string away = elsewhere + HOST_SEP + "away.str", one = music_ + HOST_SEP + "one.str";
  EXPECT_EQ(played, (std::vector<std::string>{away, one, away, one}));
  for (const std::string& name : {up, std::string("link.str")})
    EXPECT_EQ(count_of_text(log, "playlist: " + name + " leads out of the Data folder, skipped"), 2) << log;

  // The playlist itself a link to a file elsewhere.
  write_file(elsewhere + "/away.m3u", "one.str\n");
  fs::remove(music_ + "/Playlist.m3u");
  const std::string link = shell_quoted(unix_path(music_ + "/Playlist.m3u"));
  ASSERT_EQ(run_unix_command("ln -sf " + shell_quoted(unix_path(elsewhere + "/away.m3u")) + " " + link), 0);
  testing::internal::CaptureStderr();
  playlist_read();
  DataMovieList movies;
  movies.count = 1;
  movies.movies[0] = {"SONG1.STR", "\\SONG1.STR;1", true};
  write_playlist(&movies);
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(playlist.count, 0);
  EXPECT_NE(log.find("Playlist.m3u leads out of the Data folder; it is not read, and songs play in the original "
                     "order. Remove the link"),
            std::string::npos)
      << log;
  EXPECT_EQ(run_unix_command("test -L " + link), 0) << "the link stays";
  EXPECT_EQ(read_file(elsewhere + "/away.m3u"), "one.str\n") << "nothing is written where it leads";
  ASSERT_EQ(run_unix_command("rm " + link + " " + song_link), 0);  // (not every host's clean-up removes a link)

  // Over a MB of comments: the song after them is not read.
  std::string comments;
  while (comments.size() <= PLAYLIST_MAX_BYTES) comments += "# " + std::string(200, 'c') + "\n";
  write_playlist_file(comments + "one.str\n");
  testing::internal::CaptureStderr();
  playlist_read();
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(playlist.count, 0);
  EXPECT_NE(log.find("Playlist.m3u is longer than 1048576 bytes; what follows them is not read"), std::string::npos)
      << log;
}

TEST_F(PlaylistTest, TheSelectionPlaysTheNextSongUnlessAStreamRuns) {
  make_song("one.str", 2);
  write_playlist_file("one.str\n");
  StreamPlaying = 1;
  EXPECT_EQ(GameFMV_SelectPlaylistStream(0), 0u);
  EXPECT_FALSE(playlist.read);
  StreamPlaying = 0;
  const u32 lba = GameFMV_SelectPlaylistStream(0);
  EXPECT_EQ(lba, StreamLba);
  EXPECT_EQ(cd_mount_name(lba), music_ + HOST_SEP + "one.str");

  // The end of a film's audio finishes a running song, not a full-screen movie.
  StreamPlaying = 1;
  StreamFullScreen = 1;
  playlist_song_finished();
  EXPECT_EQ(StreamFinished, 0u);
  StreamFullScreen = 0;
  playlist_song_finished();
  EXPECT_EQ(StreamFinished, 1u);
  StreamPlaying = 0;

  // No song that can be opened: the game's own selection plays the song at its music position.
  write_playlist_file("missing.str\n");
  playlist_forget();
  MusicPosition = 1;
  MovieTable[1].lba = 4321;
  EXPECT_EQ(GameFMV_SelectPlaylistStream(0), 4321u);
  EXPECT_EQ(StreamEntry, 1);
  EXPECT_EQ(MusicPosition, 2u);
}

TEST_F(PlaylistTest, WrittenWhenMissingWithTheDiscsSongs) {
  fs::remove_all(music_);
  fs::create_directories(music_);
  write_file(music_ + "/SONG1.STR", "");
  fs::resize_file(music_ + "/SONG1.STR", 3528000);  // 10 seconds of raw sectors
  DataMovieList movies;
  movies.count = 3;
  movies.movies[0] = {"INTRO.STR", "\\INTRO.STR;1", false};
  movies.movies[1] = {"SONG1.STR", "\\SONG1.STR;1", true};
  movies.movies[2] = {"SONG2.STR", "\\SONG2.STR;1", true};
  write_playlist(&movies);
  EXPECT_EQ(read_file(music_ + "/Playlist.m3u"),
            "#EXTM3U\n#EXTINF:10,SONG1.STR\nSONG1.STR\n#EXTINF:0,SONG2.STR\nSONG2.STR\n");
  EXPECT_FALSE(fs::exists(music_ + "/.Playlist.m3u.part"));
  // What the writer wrote, the reader takes: the disc's songs in their order.
  playlist_read();
  EXPECT_EQ(songs(), (std::vector<std::string>{"SONG1.STR", "SONG2.STR"}));
  // An existing playlist is the user's: it stays as it is.
  write_playlist_file("mine.str\n");
  write_playlist(&movies);
  EXPECT_EQ(read_file(music_ + "/Playlist.m3u"), "mine.str\n");
  // The Music folder is made when missing.
  fs::remove_all(music_);
  write_playlist(&movies);
  EXPECT_TRUE(fs::exists(music_ + "/Playlist.m3u"));
}

// Three hundred songs of 8 MB (2.4 GB in all, sparse) by the fixture tool: the first 256 are
// kept, with a line for the rest; each takes the one song mount over from the last, so every
// song plays however many came before it, and Data files still find positions afterwards.
TEST_F(PlaylistTest, ALongPlaylistOfLargeSongsPlaysOnAndOn) {
#if defined(_WIN32)
  GTEST_SKIP() << "sparse files are made by the Linux fixture tool";
#endif
  ASSERT_EQ(run_program({tool_program("make_bad_input"), "sparse-songs", music_, "300", "8"}).exit_code, 0);
  testing::internal::CaptureStderr();
  playlist_read();
  ASSERT_EQ(playlist.count, PLAYLIST_MAX_SONGS);
  for (int round = 0; round < PLAYLIST_MAX_SONGS + 10; ++round) {
    ASSERT_TRUE(playlist_next_song()) << round;
    ASSERT_NE(cd_song_mount(), nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "song%04d.str", round % PLAYLIST_MAX_SONGS);
    ASSERT_EQ(std::string(cd_song_mount()->path), music_ + HOST_SEP + name);
    ASSERT_EQ(cd_mount_name(StreamLba), cd_song_mount()->path);
    ASSERT_EQ(cd_mount_count(), 0u);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("playlist: 44 songs after the first 256 are left out"), std::string::npos) << log;
  EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
  // The files' mounts keep their own positions below the song's.
  std::string movie = music_ + "/movie.str";
  write_file(movie, std::string(10 * 2352, 'm'));
  u32 first = 0, sectors = 0;
  ASSERT_TRUE(cd_mount_file(movie.c_str(), &first, &sectors));
  EXPECT_LT(first + sectors, cd_song_mount()->first_lba);
}

// A Data folder that takes no writes (nothing may be made in its Music folder): the default
// playlist is left out with a line, and the start goes on.
TEST_F(PlaylistTest, NotWrittenWhereTheDataFolderRefusesIt) {
  DataMovieList movies;
  movies.count = 1;
  movies.movies[0] = {"SONG1.STR", "\\SONG1.STR;1", true};
  fs::create_directories(music_ + "/.Playlist.m3u.part");  // in the part file's way
  testing::internal::CaptureStderr();
  write_playlist(&movies);
  fs::remove_all(music_);
  write_file(music_, "a file where the Music folder should be");
  write_playlist(&movies);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of_text(log, "the default playlist is not written; songs play in the original order"), 2) << log;
  EXPECT_NE(log.find("cannot create " + music_ + HOST_SEP + ".Playlist.m3u.part: "), std::string::npos) << log;
  fs::remove(music_);
}

}  // namespace
