// The .gdi track list of a Dreamcast image: its lines, and the opening of the tracks they name.
#include <string>

#include "media/gdrom/gdi_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz_run([&] {
    GdiTrackLine line;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      gdi_parse_track_line(text.substr(at, end - at).c_str(), &line);
      at = end + 1;
    }
    std::string gdi = fuzz_write_input("disc.gdi", data, size);
    if (gdi_open(gdi.c_str())) gdi_close();
  });
  return 0;
}
