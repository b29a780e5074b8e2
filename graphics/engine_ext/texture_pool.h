// The pool of GL texture names that the system generates itself (cube maps),
// and the texture statistics prints. The pool functions themselves are
// TextureManager::preGeneratedTextures, ::generateTexture and
// ::freePreGeneratedTextures (platform/engine/texture_manager.h).
#pragma once

enum { TEXTURE_POOL_SIZE = 1024 };

struct SimpleTexture {
    unsigned mTexId;
    bool mbInUse;
};

// Deletes the GL texture and frees its slot; a name not in the pool is
// reported. The count goes down by one in both cases.
void texture_delete_generated(unsigned gl_name);
// Names handed out and not deleted.
int  texture_pool_get_count(void);
bool texture_pool_is_initialised(void);

int  texture_stats_print(void);
void texture_residency_print(void);
