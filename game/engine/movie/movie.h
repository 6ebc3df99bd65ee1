// The game's movie player: full-screen movies and movies shown on level textures.
#pragma once

#include "game/engine/math/vector.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct Texture;

// The order in which the movie table's entries (media/data/movie_list.h) are looked up on the
// disc: the entry numbers 0 to 25.
PSX_VAR(u8[26], MovieLookupOrder, 0x800a6728);

PSX_FN(0x80022c1c, GameFMV_PlayMovie, s32(s32));
PSX_FN(0x80022b4c, GameFMV_FindFiles, void());
PSX_FN(0x800233d0, GameFMV_StopFMV, void());
PSX_FN(0x8002357c, GameFMV_Update, void(s32));
PSX_FN(0x80023168, GameFMV_SelectStream, u32(s32));
PSX_FN(0x800229ec, GameFMV_StartOnTexture, void(u32));
PSX_FN(0x800237b4, GameFMV_RetargetFaces, void(u32, Texture*));
PSX_FN(0x80022aec, GameFMV_AddScreen, void(const CVector*));
PSX_FN(0x80023270, GameFMV_StartFMV, void(s32));
PSX_FN(0x80023528, GameFMV_Restart, void());
PSX_FN(0x80023260, GameFMV_RequestStop, void());
// The stream: start, CD kicks, lid, frames from the ring and their decoding.
PSX_FN(0x80023cb8, strInit, void());
PSX_FN(0x80023f44, strKickCD, void());
PSX_FN(0x80023c48, handleLidOpen, void());
PSX_FN(0x80023e88, strNext, u32());
PSX_FN(0x80023edc, strNextVlc, s32(s32));
PSX_FN(0x80023d3c, strCallback, void());
