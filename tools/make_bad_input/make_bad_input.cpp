// make_bad_input fifo PATH
//   A FIFO (named pipe) at PATH: opening it for reading would wait for a writer for ever.
// make_bad_input link-loops FOLDER
//   FOLDER/Loops/up -> .. and FOLDER/Loops/here -> . and FOLDER/Loops/twice -> . beside a file
//   FOLDER/Loops/LOOPED.TXT: a folder listing that follows links never ends.
// make_bad_input sparse-songs MUSIC_FOLDER COUNT MEGABYTES
//   COUNT sparse song files of MEGABYTES each (song0000.str ...; holes, so they take no disk
//   space) and MUSIC_FOLDER/Playlist.m3u listing them in order.
// make_bad_input read-only FOLDER PROGRAM [ARGUMENT]...
//   Runs PROGRAM with FOLDER read-only and gives back its exit code: a read-only bind mount in a
//   mount namespace of its own where the system allows one (so that root, too, cannot write),
//   else the write permissions taken away for the run.
// Linux only (exit code 3 elsewhere): the Windows host has no FIFOs or such links to give it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if !defined(_WIN32)
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: make_bad_input fifo PATH | link-loops FOLDER | sparse-songs MUSIC_FOLDER COUNT MEGABYTES |\n"
               "       read-only FOLDER PROGRAM [ARGUMENT]...\n");
  return 2;
}

#if !defined(_WIN32)
namespace fs = std::filesystem;

int fail(const std::string& what) {
  std::fprintf(stderr, "make_bad_input: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

int link_loops(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder + "/Loops", ec);
  if (ec) return fail("cannot create " + folder + "/Loops");
  std::FILE* f = std::fopen((folder + "/Loops/LOOPED.TXT").c_str(), "wb");
  if (!f || std::fputs("looped\n", f) < 0 || std::fclose(f) != 0) return fail("cannot write LOOPED.TXT");
  for (const char* link : {"up", "here", "twice"}) {
    std::string path = folder + "/Loops/" + link;
    unlink(path.c_str());
    if (symlink(std::strcmp(link, "up") == 0 ? ".." : ".", path.c_str()) != 0) return fail("cannot link " + path);
  }
  return 0;
}

int sparse_songs(const std::string& music, int count, long megabytes) {
  std::error_code ec;
  fs::create_directories(music, ec);
  std::string list = "#EXTM3U\n";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "song%04d.str", i);
    std::string path = music + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot create " + path);
    std::fclose(f);
    if (truncate(path.c_str(), static_cast<off_t>(megabytes) << 20) != 0) return fail("cannot size " + path);
    list += std::string(name) + "\n";
  }
  std::FILE* f = std::fopen((music + "/Playlist.m3u").c_str(), "wb");
  if (!f || std::fputs(list.c_str(), f) < 0 || std::fclose(f) != 0) return fail("cannot write the playlist");
  return 0;
}

void set_writable(const std::string& folder, bool writable) {
  std::error_code ec;
  auto change = [&](const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    writable ? fs::perm_options::add : fs::perm_options::remove, ec);
  };
  change(folder);
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_symlink()) change(it->path());
}

int run_read_only(const std::string& folder, char** argv) {
  pid_t child = fork();
  if (child < 0) return fail("cannot start a process");
  if (child == 0) {
    bool mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
                   mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!mounted) {
      // No mount of its own: the permissions, which hold for anyone but root.
      if (geteuid() == 0) {
        std::fprintf(stderr, "make_bad_input: cannot make %s read-only for root here\n", folder.c_str());
        _exit(4);
      }
      set_writable(folder, false);
    }
    execv(argv[0], argv);
    std::fprintf(stderr, "make_bad_input: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  set_writable(folder, true);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
#if defined(_WIN32)
  std::fprintf(stderr, "make_bad_input: %s is made on Linux only\n", argv[1]);
  return 3;
#else
  std::string what = argv[1];
  if (what == "fifo") {
    unlink(argv[2]);
    return mkfifo(argv[2], 0644) == 0 ? 0 : fail(std::string("cannot make the FIFO ") + argv[2]);
  }
  if (what == "link-loops") return link_loops(argv[2]);
  if (what == "sparse-songs" && argc == 5) return sparse_songs(argv[2], std::atoi(argv[3]), std::atol(argv[4]));
  if (what == "read-only" && argc >= 4) return run_read_only(argv[2], argv + 3);
  return usage();
#endif
}
