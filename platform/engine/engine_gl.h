// The engine's view of the GL: the window size it was given and the
// capabilities it detected once the context exists, plus the per-frame
// texture-unit state that a 3D pass resets.
#pragma once

struct EngineGLCaps {
    bool mbDetected;
    bool mbMultitexture;
    bool mbCompiledVertexArray;
    bool mbCubeMap;
    bool mbTextureCombine;
    bool mbEdgeClamp;
    bool mbAnisotropy;
    bool mbNonPowerOfTwo;
    bool mbTextureEnvDot3;
    int mMaxTextureUnits;
    int mMaxTextureSize;
    int mMaxLights;
    float mMaxAnisotropy;
};

extern EngineGLCaps gEngineGLCaps;

void engine_window_set_size(int width, int height);
int engine_window_get_width(void);
int engine_window_get_height(void);

// Needs a current GL context; fills gEngineGLCaps.
void engine_gl_detect_caps(void);
// Forgets the detected capabilities (the context is gone).
void engine_gl_forget_caps(void);
// True between a successful window open and its close.
bool engine_gl_has_context(void);
void engine_gl_set_has_context(bool b_has_context);

// The texture unit the environment pass uses (unit 1 with multitexture).
enum { ENGINE_ENV_TEXTURE_UNIT = 1 };
// Puts every texture unit back to the frame's starting state: unit 0 active,
// 2D texturing, cube mapping and texture generation off on the other units.
void engine_texture_units_reset(void);
