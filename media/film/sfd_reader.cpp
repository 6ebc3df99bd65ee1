/*
 * Splits a film file into packets and routes each payload: video goes straight to the sink, audio
 * is appended to a growing buffer that sfd_decode_audio empties in block groups. Everything is
 * pulled by the caller, since the file only advances inside sfd_next_packet, which the decoder,
 * the seek and the duration query also call. The ADX header is gathered from the first audio
 * payloads, and no audio is kept until it has been examined. Seeking rewinds and walks the packets
 * again, because the position in the audio stream is known only by counting payload bytes.
 */
#include "media/film/sfd_reader.h"

#include <cstdlib>
#include <cstring>

#include "media/film/adx_block.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"

static u32 be16(const u8* p) { return (u32(p[0]) << 8) | p[1]; }

SfdReader* sfd_open(const char* path) {
  std::FILE* file = file_open_read(path);
  if (!file) return nullptr;
  u8 magic[4];
  // A film must begin with the pack start code 00 00 01 BA.
  if (std::fread(magic, 1, 4, file) != 4 || magic[0] != 0 || magic[1] != 0 || magic[2] != 1 ||
      magic[3] != 0xBA) {
    std::fclose(file);
    return nullptr;
  }
  // The zero fill is the starting state: no sink, no header, no seek running and silent history.
  SfdReader* r = static_cast<SfdReader*>(std::calloc(1, sizeof(SfdReader)));
  u8* buffer = static_cast<u8*>(std::malloc(SFD_BUFFER_BYTES));
  if (!r || !buffer) {
    std::free(r);
    std::free(buffer);
    std::fclose(file);
    return nullptr;
  }
  r->file = file;
  r->file_size = file_size(path);
  r->buffer = buffer;
  r->collect_audio = true;
  file_seek(file, 0);
  return r;
}

void sfd_close(SfdReader* r) {
  if (!r) return;
  if (r->file) std::fclose(r->file);
  std::free(r->buffer);
  std::free(r->audio);
  std::free(r);
}

void sfd_set_video_sink(SfdReader* r, SfdVideoSink sink, void* user) {
  r->sink = sink;
  r->sink_user = user;
}

void sfd_set_audio(SfdReader* r, int on) { r->collect_audio = on != 0; }

// Compaction in sfd_fill raises buffer_offset by what it takes from pos, so this value does not
// jump.
u64 sfd_tell(const SfdReader* r) { return r->buffer_offset + r->pos; }

// Makes at least n unread bytes available; false when the file ends first.
static bool sfd_fill(SfdReader* r, u32 n) {
  while (r->valid - r->pos < n) {
    // Unread bytes move to the front, so a pointer into the buffer taken before a fill must be
    // taken again afterwards. The largest packet, 65535 + 6 bytes, fits in the buffer.
    if (r->pos > 0) {
      std::memmove(r->buffer, r->buffer + r->pos, r->valid - r->pos);
      r->buffer_offset += r->pos;
      r->valid -= r->pos;
      r->pos = 0;
    }
    u32 room = SFD_BUFFER_BYTES - r->valid;
    if (room > SFD_READ_CHUNK) room = SFD_READ_CHUNK;
    if (room == 0) return false;
    const size_t got = std::fread(r->buffer + r->valid, 1, room, r->file);
    if (got == 0) return false;
    r->valid += u32(got);
  }
  return true;
}

static bool seek_running(const SfdReader* r) { return r->seek_target != 0; }

static void examine_header(SfdReader* r) {
  r->header_examined = true;
  AdxHeader h;
  const char* why = nullptr;
  if (!adx_parse_header(r->header, r->header_bytes, &h, &why)) {
    r->audio_ended = true;
    log_line("film: no playable ADX audio (%s)", why);
    return;
  }
  r->data_start = h.data_start;
  r->block_size = h.block_size;
  r->channels = h.channels;
  r->group_size = h.channels * h.block_size;
  r->rate = h.sample_rate;
  r->total_samples = h.total_samples;
  adx_coefficients(h.highpass, h.sample_rate, &r->coef1, &r->coef2);
  // Keeps the header's own bytes out of the collected audio, while a later start already set is
  // left alone.
  if (r->audio_start < r->data_start) r->audio_start = r->data_start;
}

static void take_audio(SfdReader* r, const u8* payload, u32 length) {
  const u64 first = r->audio_position;  // audio stream offset of payload[0]
  // Counted even for payload that is dropped below, because sfd_seek derives its block boundary
  // from this total.
  r->audio_position += length;
  if (r->header_bytes < SFD_ADX_HEADER_COPY) {
    u32 n = SFD_ADX_HEADER_COPY - r->header_bytes;
    if (n > length) n = length;
    std::memcpy(r->header + r->header_bytes, payload, n);
    r->header_bytes += n;
  }
  if (r->header_bytes >= ADX_HEADER_MIN_BYTES && !r->header_examined) examine_header(r);
  if (!r->collect_audio || seek_running(r) || !r->header_examined || r->audio_ended) return;
  if (r->audio_position <= r->audio_start) return;
  // The payload straddles the start: with audio_start 300, a 2000-byte payload at offset 0 loses
  // 300 bytes and keeps 1700.
  if (first < r->audio_start) {
    const u32 skip = u32(r->audio_start - first);
    payload += skip;
    length -= skip;
  }
  if (r->audio_bytes + length > r->audio_capacity) {
    // Asks for twice the need, so that most appends do not reallocate. On failure the old block
    // stays in r->audio for sfd_close to free.
    const u32 capacity = (r->audio_bytes + length) * 2;
    u8* grown = static_cast<u8*>(std::realloc(r->audio, capacity));
    if (!grown) {
      log_line("film: out of memory for %u audio bytes", capacity);
      r->audio_ended = true;
      return;
    }
    r->audio = grown;
    r->audio_capacity = capacity;
  }
  std::memcpy(r->audio + r->audio_bytes, payload, length);
  r->audio_bytes += length;
}

// The payload of an MPEG-1 packet body of `length` bytes: past the stuffing, the buffer size
// and the time stamps. False when the header leaves nothing.
static bool packet_payload(const u8* body, u32 length, u32* start) {
  u32 i = 0;
  while (i < length && body[i] == 0xFF) ++i;
  // A body of FF FF, a two-byte buffer size starting with 60 and a five-byte time stamp starting
  // with 21 gives a start of 2 + 2 + 5 = 9.
  if (i < length && (body[i] & 0xC0) == 0x40) i += 2;
  if (i >= length) return false;
  if ((body[i] & 0xF0) == 0x20) i += 5;
  else if ((body[i] & 0xF0) == 0x30) i += 10;
  else i += 1;
  if (i >= length) return false;
  *start = i;
  return true;
}

int sfd_next_packet(SfdReader* r) {
  if (r->ended) return 0;
  for (;;) {
    if (!sfd_fill(r, 4)) break;
    const u8* p = r->buffer + r->pos;
    // Out of step with the start codes: moves on one byte at a time until the next 00 00 01.
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) {
      r->pos += 1;
      continue;
    }
    const u8 code = p[3];
    if (code == 0xB9) break;
    if (code == 0xBA) {
      if (!sfd_fill(r, 14)) break;
      p = r->buffer + r->pos;
      if ((p[4] & 0xC0) == 0x40) {
        // MPEG-2 pack header: its stuffing is skipped only once it has been read.
        const u32 size = 14 + (p[13] & 7);
        if (!sfd_fill(r, size)) break;
        r->pos += size;
      } else {
        r->pos += 12;
      }
      continue;
    }
    // These start codes carry no length field, so only the four code bytes are skipped.
    if (code < 0xBA) {
      r->pos += 4;
      continue;
    }
    if (!sfd_fill(r, 6)) break;
    const u32 length = be16(r->buffer + r->pos + 4);
    if (!sfd_fill(r, length + 6)) break;
    const u8* body = r->buffer + r->pos + 6;
    // Advancing first is fine because no fill happens before body is used. The sink's payload
    // points into this buffer, so it must be consumed or copied during the call.
    r->pos += length + 6;
    u32 start = 0;
    if ((code == 0xC0 || code == 0xE0) && length > 0 && packet_payload(body, length, &start)) {
      if (code == 0xE0) {
        if (r->sink && !seek_running(r)) r->sink(r->sink_user, body + start, length - start);
      } else {
        take_audio(r, body + start, length - start);
      }
    }
    // Cleared only after the packet was routed, so the packet that reaches the target is itself
    // still dropped.
    if (seek_running(r) && sfd_tell(r) >= r->seek_target) r->seek_target = 0;
    return 1;
  }
  r->ended = true;
  return 0;
}

static void drop_consumed(SfdReader* r, u32 consumed) {
  if (consumed == 0) return;
  std::memmove(r->audio, r->audio + consumed, r->audio_bytes - consumed);
  r->audio_bytes -= consumed;
}

u32 sfd_decode_audio(SfdReader* r, s16* frames, u32 max_frames, u32* out_rate) {
  u32 written = 0;
  u32 consumed = 0;
  if (max_frames >= ADX_SAMPLES_PER_BLOCK) {
    while (written + ADX_SAMPLES_PER_BLOCK <= max_frames && !r->audio_ended) {
      // A group holds one block per channel, one after another; it is decoded only when whole.
      if (r->header_examined && r->audio_bytes - consumed >= r->group_size) {
        const u8* group = r->audio + consumed;
        bool end = false;
        for (u32 c = 0; c < r->channels && !end; ++c) {
          s16* out = frames + written * 2 + c;
          end = !adx_decode_block(group + c * r->block_size, r->coef1, r->coef2, r->history[c], out, 2);
          // Output is stereo in either case, so a mono film's left samples are copied to the
          // right.
          if (!end && r->channels == 1)
            for (u32 j = 0; j < ADX_SAMPLES_PER_BLOCK; ++j) out[j * 2 + 1] = out[j * 2];
        }
        if (end) {
          r->audio_ended = true;
          break;
        }
        consumed += r->group_size;
        r->decoded += ADX_SAMPLES_PER_BLOCK;
        // With a total of 100, the fourth group brings decoded to 128; over is 28 and only 4 of
        // its frames count.
        if (r->total_samples != 0 && r->decoded >= r->total_samples) {
          // A group wholly past the total (possible after a seek) adds nothing.
          const u32 over = r->decoded - r->total_samples;
          if (over < ADX_SAMPLES_PER_BLOCK) written += ADX_SAMPLES_PER_BLOCK - over;
          r->audio_ended = true;
        } else {
          written += ADX_SAMPLES_PER_BLOCK;
        }
        continue;
      }
      // The file is finished and less than a group remains, so nothing more can be decoded.
      if (r->ended && r->header_examined) {
        r->audio_ended = true;
        break;
      }
      // Used groups are removed in one move before more audio is appended, rather than after every
      // group.
      drop_consumed(r, consumed);
      consumed = 0;
      if (!sfd_next_packet(r) && !r->header_examined) r->audio_ended = true;
    }
  }
  drop_consumed(r, consumed);
  if (out_rate) *out_rate = (r->header_examined && r->rate) ? r->rate : SFD_DEFAULT_RATE;
  return written;
}

void sfd_seek(SfdReader* r, s64 position) {
  file_seek(r->file, 0);
  r->valid = r->pos = 0;
  r->buffer_offset = 0;
  r->ended = false;
  r->header_bytes = 0;
  r->audio_position = 0;
  // The header is parsed again during the walk from the start of the file.
  r->header_examined = r->audio_ended = false;
  r->decoded = 0;
  r->audio_bytes = 0;
  std::memset(r->history, 0, sizeof(r->history));
  r->audio_start = 0;
  r->seek_target = 0;
  if (position <= 0) return;
  r->seek_target = u64(position);
  while (seek_running(r) && sfd_next_packet(r)) {
  }
  r->seek_target = 0;
  if (r->header_examined && !r->audio_ended) {
    // Rounds up to the next group boundary, since decoding must start on one. With data_start 300,
    // group_size 36 and 1000 bytes passed, k is 20, audio_start 1020 and decoded 640.
    s64 k = (s64(r->audio_position) + s64(r->group_size) - s64(r->data_start) - 1) / s64(r->group_size);
    if (k < 0) k = 0;
    r->audio_start = r->data_start + u64(k) * r->group_size;
    r->decoded = u32(k * ADX_SAMPLES_PER_BLOCK);
  }
}

u32 sfd_duration(const char* path) {
  SfdReader* r = sfd_open(path);
  if (!r) return 0;
  sfd_set_audio(r, 0);
  // Gives up after 64 packets without a header, so a film lacking audio is not read to its end.
  for (int i = 0; i < 64 && !r->header_examined && sfd_next_packet(r); ++i) {
  }
  u32 seconds = 0;
  if (r->header_examined && !r->audio_ended && r->rate != 0) seconds = r->total_samples / r->rate;
  sfd_close(r);
  return seconds;
}
