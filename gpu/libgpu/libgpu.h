// The PS1 graphics library as the game calls it, bound at its PS1 addresses. Drawing is
// synchronous: transfers finish inside the call and the waits return at once.
#pragma once

#include "gpu/libgpu/libgpu_types.h"
#include "runtime/bind/psx_call.h"

using DrawDoneCallback = void (*)();

int ResetGraph(int mode);
int SetGraphDebug(int level);
DrawDoneCallback DrawSyncCallback(DrawDoneCallback func);
void SetDispMask(int mask);
int DrawSync(int mode);
u32 GetODE();
int GetVideoMode();

int ClearImage(const RECT* rect, int r, int g, int b);
int ClearImage2(const RECT* rect, int r, int g, int b);
int LoadImage(const RECT* rect, const u32* data);
int StoreImage(const RECT* rect, u32* data);
u16 LoadTPage(const u32* data, int depth, int abr, int x, int y, int w, int h);
u16 LoadClut2(const u32* data, int x, int y);
u16 GetTPage(int depth, int abr, int x, int y);
u16 GetClut(int x, int y);

u32* ClearOTagR(u32* ot, int n);
void DrawOTag(const u32* list);
void DrawPrim(const void* packet);
void AddPrim(u32* entry, void* packet);
void* TermPrim(void* packet);
void SetPolyF4(POLY_F4* packet);
void SetSprt8(SPRT_8* packet);
void SetTile(TILE* packet);
void SetSemiTrans(void* packet, int on);

void SetDrawEnv(DR_ENV* packet, const DRAWENV* env);
void PutDrawEnv(DRAWENV* env);
DRAWENV* SetDefDrawEnv(DRAWENV* env, int x, int y, int w, int h);
DISPENV* PutDispEnv(DISPENV* env);
DISPENV* SetDefDispEnv(DISPENV* env, int x, int y, int w, int h);
void SetDrawArea(DR_AREA* packet, const RECT* rect);
void SetDrawMode(DR_MODE* packet, int dfe, int dtd, int tpage, const RECT* window);
void SetDrawTPage(DR_TPAGE* packet, int dfe, int dtd, int tpage);

void FntLoad(int x, int y);
int FntOpen(int x, int y, int w, int h, int isbg, int n);
// FntPrint(id, format, ...) or FntPrint(format, ...): an id of 0-7 selects a stream.
int FntPrint(u32 id_or_format, ...);
u32* FntFlush(int id);

// Not bound: the game's bitmap loader draws a full-colour picture at display resolution.
void gpu_blit_image15(int x, int y, int w, int h, const u16* pixels, int picture_w, int picture_h);

// The 60 Hz tick's step: runs the draw-done callback that the last DrawOTag left pending.
void libgpu_run_drawsync_callback();

// For tests: the draw queue, the callback and the debug level back to their start.
void libgpu_reset_state();
bool libgpu_drawdone_pending();

// Game code calls the library at its PS1 addresses.
PSX_FN(0x8008C1A0, ResetGraph, int(int));
PSX_FN(0x8008C314, SetGraphDebug, int(int));
PSX_FN(0x8008C370, DrawSyncCallback, DrawDoneCallback(DrawDoneCallback));
PSX_FN(0x8008C3D0, SetDispMask, void(int));
PSX_FN(0x8008C468, DrawSync, int(int));
PSX_FN(0x8008CF04, GetODE, u32());
PSX_FN(0x8008C880, DrawPrim, void(const void*));
PSX_FN(0x8008C5EC, ClearImage, int(const RECT*, int, int, int));
PSX_FN(0x8008C67C, ClearImage2, int(const RECT*, int, int, int));
PSX_FN(0x8008C7D4, ClearOTagR, u32*(u32*, int));
PSX_FN(0x8008C8DC, DrawOTag, void(const u32*));
PSX_FN(0x80099498, AddPrim, void(u32*, void*));
PSX_FN(0x80091F7C, SetPolyF4, void(POLY_F4*));
PSX_FN(0x8008C94C, PutDrawEnv, void(DRAWENV*));
PSX_FN(0x80092E70, SetDefDrawEnv, DRAWENV*(DRAWENV*, int, int, int, int));
PSX_FN(0x8008CA0C, PutDispEnv, DISPENV*(DISPENV*));
PSX_FN(0x800914FC, SetDefDispEnv, DISPENV*(DISPENV*, int, int, int, int));
PSX_FN(0x8008CF34, SetDrawArea, void(DR_AREA*, const RECT*));
PSX_FN(0x80092F30, SetDrawTPage, void(DR_TPAGE*, int, int, int));
PSX_FN(0x8008C714, LoadImage, int(const RECT*, const u32*));
PSX_FN(0x8008C774, StoreImage, int(const RECT*, u32*));
PSX_FN(0x8008F72C, GetTPage, u16(int, int, int, int));
PSX_FN(0x8008F70C, GetClut, u16(int, int));
