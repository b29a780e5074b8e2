/*
 * Keeps the window size, a flag for the GL context and the capabilities read from that context as
 * plain shared state. The flag is set from outside and gates the GL work: detection and the
 * texture-unit reset make no GL call while it is false. Detection has to come after the flag is
 * set and before the reset, because the reset takes its unit count and cube-map support from the
 * detected values.
 */
#include "platform/engine/engine_gl.h"

#include <GL/glew.h>
#include <cstring>

EngineGLCaps gEngineGLCaps;

static int sWindowWidth = 0;
static int sWindowHeight = 0;
static bool sbHasContext = false;

void engine_window_set_size(int width, int height)
{
    sWindowWidth = width;
    sWindowHeight = height;
}

int engine_window_get_width(void) { return sWindowWidth; }
int engine_window_get_height(void) { return sWindowHeight; }

bool engine_gl_has_context(void) { return sbHasContext; }
void engine_gl_set_has_context(bool b_has_context) { sbHasContext = b_has_context; }

// Whole-word search in the GL extension string.
static bool engine_gl_has_extension(const char* p_extensions, const char* p_name)
{
    if (p_extensions == nullptr) return false;
    size_t len = strlen(p_name);
    // A hit inside a longer name does not count, so the search resumes one character on.
    // GL_ARB_texture_cube_map found within GL_ARB_texture_cube_map_array is followed by '_' and is
    // rejected.
    for (const char* p = strstr(p_extensions, p_name); p != nullptr; p = strstr(p + 1, p_name)) {
        // The first test shields p[-1], which would read before the string when the match is at
        // its very start.
        bool b_start = (p == p_extensions) || p[-1] == ' ';
        bool b_end = p[len] == '\0' || p[len] == ' ';
        if (b_start && b_end) return true;
    }
    return false;
}

void engine_gl_detect_caps(void)
{
    // Clearing first means that a call without a context leaves mbDetected false and every limit
    // 0.
    memset(&gEngineGLCaps, 0, sizeof gEngineGLCaps);
    if (!sbHasContext) return;
    const char* p_ext = (const char*)glGetString(GL_EXTENSIONS);
    struct CapName { bool* mpFlag; const char* mpName; const char* mpAltName; };
    const CapName caps[] = {
        { &gEngineGLCaps.mbMultitexture, "GL_ARB_multitexture", nullptr },
        { &gEngineGLCaps.mbCompiledVertexArray, "GL_EXT_compiled_vertex_array", nullptr },
        { &gEngineGLCaps.mbCubeMap, "GL_ARB_texture_cube_map", "GL_EXT_texture_cube_map" },
        { &gEngineGLCaps.mbTextureCombine, "GL_ARB_texture_env_combine", "GL_EXT_texture_env_combine" },
        { &gEngineGLCaps.mbEdgeClamp, "GL_EXT_texture_edge_clamp", "GL_SGIS_texture_edge_clamp" },
        { &gEngineGLCaps.mbAnisotropy, "GL_EXT_texture_filter_anisotropic", nullptr },
        { &gEngineGLCaps.mbNonPowerOfTwo, "GL_ARB_texture_non_power_of_two", nullptr },
        { &gEngineGLCaps.mbTextureEnvDot3, "GL_ARB_texture_env_dot3", "GL_EXT_texture_env_dot3" },
    };
    for (const CapName& cap : caps) {
        *cap.mpFlag = engine_gl_has_extension(p_ext, cap.mpName) ||
                      (cap.mpAltName != nullptr && engine_gl_has_extension(p_ext, cap.mpAltName));
    }
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
    gEngineGLCaps.mMaxTextureUnits = value;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    gEngineGLCaps.mMaxTextureSize = value;
    glGetIntegerv(GL_MAX_LIGHTS, &value);
    gEngineGLCaps.mMaxLights = value;
    // This limit may be queried only where the extension exists; otherwise mMaxAnisotropy stays 0
    // from the clearing above.
    if (gEngineGLCaps.mbAnisotropy) {
        GLfloat max_aniso = 1.f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_aniso);
        gEngineGLCaps.mMaxAnisotropy = max_aniso;
    }
    // The extension may be listed with a single unit, but the flag promises that unit 1 can be
    // used.
    if (gEngineGLCaps.mMaxTextureUnits < 2) gEngineGLCaps.mbMultitexture = false;
    gEngineGLCaps.mbDetected = true;
}

void engine_gl_forget_caps(void)
{
    memset(&gEngineGLCaps, 0, sizeof gEngineGLCaps);
}

void engine_texture_units_reset(void)
{
    if (!sbHasContext) return;
    if (gEngineGLCaps.mbMultitexture) {
        // Counts down to unit 1, so 4 units are visited as 3, 2, 1. Unit 0 is selected afterwards
        // and its enables are left alone.
        for (int unit = gEngineGLCaps.mMaxTextureUnits - 1; unit >= 1; unit--) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glDisable(GL_TEXTURE_2D);
            if (gEngineGLCaps.mbCubeMap) glDisable(GL_TEXTURE_CUBE_MAP);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
