// Textures by file name with hold and release counting. Every texture user
// of the system (models, cube maps, shadows, 2D pictures, fonts, boxes,
// overlays) goes through these three.
#pragma once

#include "platform/engine/texture_manager.h"

// The texture of that file, type and clamping, loaded on first use; an empty
// handle when the name is blank or the file cannot be found (logged). A name
// without an extension tries ".png", ".jpg", ".gif" and ".bmp" in turn. The
// handle is not held: users hold what they keep.
TextureHandle texture_get_by_name(const char* p_name, int type, bool b_clamp);
void texture_hold(TextureHandle handle);
// Clears the handle and counts down; the last release frees the texture, or
// keeps a scene texture (GL texture and all) for the next user within the
// released textures' budget. A kept-resident texture released below 0 stops
// the program (fatal assert).
void texture_release(TextureHandle* p_handle);
int  texture_get_hold_count(TextureHandle handle);
void texture_set_keep_resident(TextureHandle handle, bool b_keep);

// The most bytes (uploaded sizes with mipmaps, and kept bitmaps) of released
// scene textures (models, shadows, materials and cube-map faces) kept for
// reuse, the least recently released freed first; 0 (the default) frees
// each at its last release. Pictures and other 2D textures are always freed
// at their last release. A kept texture is found again by name while its
// file is unchanged (device, inode, size and modification time); a changed
// file is read again. The game keeps TEXTURE_RELEASED_BUDGET_BYTES, more than
// the textures of all its scenes together.
enum { TEXTURE_RELEASED_BUDGET_BYTES = 48 * 1024 * 1024 };
void texture_set_released_budget(size_t bytes);
// True for the types kept after their last release: scene textures.
bool texture_type_is_kept_after_release(int type);
