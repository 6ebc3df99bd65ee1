// The game's movie player: CD streams listed in the movie table, played as full-screen movies,
// as the level's songs, and as small movies shown on a level texture (a screen in the world).
// Frames come from the St ring of the stream pump, their bit streams become MDEC codes
// (DecDCTvlc3), the MDEC decodes them slice by slice and each slice is uploaded to video
// memory: into one half of a double-buffered display, or into the texture's place, whose faces
// have been pointed at the movie picture. The stream's sound is placed by the distance to the
// nearest registered movie screen. Main thread only.
//
// The request words the selection writes and the stream words (playing, full screen, finished,
// the music position) are shared with the playlist and film playback: media/playlist.
#pragma once

#include "game/engine/math/vector.h"
#include "gpu/libgpu/libgpu_types.h"
#include "media/data/movie_list.h"
#include "media/playlist/stream_words.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct Texture;

inline constexpr u16 MOVIE_SONG_WIDTH = 96;          // a movie-table entry of this width is a song
inline constexpr u32 MOVIE_SCREENS = 8;
inline constexpr u32 MOVIE_SLICE_BUFFERS = 18;       // room of the slice-buffer table
inline constexpr u32 MOVIE_FIRST_SONG = 2;           // where the music position starts and wraps to
inline constexpr u32 MOVIE_FRAME_ATTEMPTS = 0x800000;
inline constexpr u32 MOVIE_CD_MODE = 480;            // double speed and XA audio
inline constexpr u32 MOVIE_PLACEMENT_INTERVAL = 4;   // updates between sound placements

// The order in which the movie table's entries are looked up on the disc: the entry numbers 0
// to 25.
PSX_VAR(u8[MOVIE_TABLE_ENTRIES], MovieLookupOrder, 0x800a6728);

// Player state.
PSX_VAR(u32, FmvStopRequest, 0x800d1638);    // set by GameFMV_RequestStop; nothing reads it
PSX_VAR(u32, FmvSliceIndex, 0x800d163c);     // slice buffer being filled
PSX_VAR(u32, FmvVlcIndex, 0x800d1640);       // VLC buffer that holds the next frame
PSX_VAR(u32, FmvFrameReady, 0x800d1644);     // a decoded frame waits in that buffer
PSX_VAR(u32, FmvHeld, 0x800d164c);           // held while the game is paused
PSX_VAR(u32, FmvPlaceCountdown, 0x800d1650); // updates to the next sound placement
PSX_VAR(u32, FmvFrameNumber, 0x800d1654);    // of the last frame taken from the ring
PSX_VAR(s16, FmvPictureX, 0x800d1658);       // video-memory position; -1 = no picture target
PSX_VAR(s16, FmvPictureY, 0x800d166e);
PSX_VAR(u16, FmvPictureEndX, 0x800d1670);    // in halfwords
PSX_VAR(u8, FmvSliceCount, 0x800d166c);
PSX_VAR(RECT, FmvSlice, 0x800d1684);         // the slice being decoded
PSX_VAR(u32[2], FmvVlcBuffers, 0x800d168c);
PSX_VAR(u32, FmvRing, 0x800d222c);
PSX_VAR(u32[MOVIE_SLICE_BUFFERS], FmvSliceBuffers, 0x800a6748);
PSX_VAR(u32, FmvScreenCount, 0x800d1678);
PSX_VAR(CVector[MOVIE_SCREENS], FmvScreens, 0x800a6388);

s32 GameFMV_PlayMovie(s32 movie);
u32 GameFMV_SelectStream(s32 n);
void GameFMV_FindFiles();
void GameFMV_StartOnTexture(u32 checksum);
void GameFMV_RetargetFaces(u32 page, Texture* texture);
void GameFMV_AddScreen(const CVector* position);
void GameFMV_StartFMV(s32 allocate);
void GameFMV_StopFMV();
void GameFMV_Restart();
void GameFMV_RequestStop();
void GameFMV_Update(s32 decode);
void strInit();
void strKickCD();
void handleLidOpen();
u32 strNext();
s32 strNextVlc(s32 decode);
void strCallback();

PSX_FN(0x80022c1c, GameFMV_PlayMovie, s32(s32));
PSX_FN(0x80023168, GameFMV_SelectStream, u32(s32));
PSX_FN(0x80022b4c, GameFMV_FindFiles, void());
PSX_FN(0x800229ec, GameFMV_StartOnTexture, void(u32));
PSX_FN(0x800237b4, GameFMV_RetargetFaces, void(u32, Texture*));
PSX_FN(0x80022aec, GameFMV_AddScreen, void(const CVector*));
PSX_FN(0x80023270, GameFMV_StartFMV, void(s32));
PSX_FN(0x800233d0, GameFMV_StopFMV, void());
PSX_FN(0x80023528, GameFMV_Restart, void());
PSX_FN(0x80023260, GameFMV_RequestStop, void());
PSX_FN(0x8002357c, GameFMV_Update, void(s32));
// The stream: start, CD kicks, lid, frames from the ring and their decoding, the MDEC callback.
PSX_FN(0x80023cb8, strInit, void());
PSX_FN(0x80023f44, strKickCD, void());
PSX_FN(0x80023c48, handleLidOpen, void());
PSX_FN(0x80023e88, strNext, u32());
PSX_FN(0x80023edc, strNextVlc, s32(s32));
PSX_FN(0x80023d3c, strCallback, void());
