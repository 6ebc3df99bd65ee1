// A Dreamcast version-6 model file: converted as the file module converts it on opening (its
// PowerVR texture records become stubs, their pixels go to the texture registry), then every
// registered texture decoded as the OpenGL back end asks for it, and the registry emptied.
#include <cstdlib>

#include "media/dreamcast/dreamcast.h"
#include "runtime/memory/psx_memory.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size > PSX_RAM_SIZE) return 0;
  fuzz_run([&] {
    u32 converted_size = 0;
    std::free(dc_convert_model(data, static_cast<u32>(size), &converted_size));
    for (int number = 1; number <= dc_texture_count(); ++number) {
      int width = 0, height = 0;
      u8* pixels = nullptr;
      if (dc_texture_decode(number, &width, &height, &pixels)) std::free(pixels);
    }
  });
  dc_textures_forget();
  return 0;
}
