/*
 * Keeps the lighting state in one static manager and mirrors it to the fixed-function GL lights
 * when a context exists, so the setters also work without one. graphics_lights_init puts both
 * sides in a known state; graphics_light_create then hands out slots whose colours and switches
 * reach GL as they are set. A direction is only stored: graphics_lights_position sends it, and has
 * to run once the view is in the modelview matrix.
 */
#include "graphics/render/graphics_light.h"

#include <GL/glew.h>
#include <cstring>

#include "foundation/debug.h"
#include "platform/engine/engine_gl.h"

static LightManager sLightManager;

// Given to the lights as their own ambient colour, so that ambient light comes from the global
// colour of graphics_light_set_ambient alone.
static const GLfloat sBlackAmbient[4] = { 0.f, 0.f, 0.f, 1.f };

static bool gl_ok(void) { return engine_gl_has_context(); }

static void light_clear(Light* p_light, int index)
{
    // The wipe also zeroes the index, which picks the GL light, so it is written back afterwards.
    memset(p_light, 0, sizeof *p_light);
    p_light->mIndex = index;
}

void graphics_lights_init(void)
{
    for (int i = 0; i < GRAPHICS_MAX_LIGHTS; i++) {
        Light* p_light = &sLightManager.mLights[i];
        light_clear(p_light, i);
        if (gl_ok()) {
            glDisable(GL_LIGHT0 + i);
            // The address of mX is read as four floats, so Vec4 must keep its members contiguous.
            // Zero replaces GL's default diffuse, which is white for light 0.
            glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, &p_light->mDiffuse.mX);
            glLightfv(GL_LIGHT0 + i, GL_AMBIENT, sBlackAmbient);
        }
    }
    sLightManager.mNumLightsCreated = 0;
    sLightManager.mbLighting = false;
    memset(&sLightManager.mAmbient, 0, sizeof sLightManager.mAmbient);
    if (gl_ok()) {
        glDisable(GL_LIGHTING);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &sLightManager.mAmbient.mX);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    }
}

Light* graphics_light_create(void)
{
    for (int i = 0; i < GRAPHICS_MAX_LIGHTS; i++) {
        Light* p_light = &sLightManager.mLights[i];
        if (p_light->mbInUse) continue;
        light_clear(p_light, i);
        // A light whose direction is never set shines along +z. It stays dark until
        // graphics_light_enable.
        p_light->mDirection = { 0.f, 0.f, 1.f, 0.f };
        p_light->mbInUse = true;
        sLightManager.mNumLightsCreated++;
        return p_light;
    }
    return NULL;
}

static bool light_ok(const Light* p_light)
{
    // An index outside 0 to 7 would make GL_LIGHT0 + mIndex name no light of this manager.
    return p_light != NULL && p_light->mIndex >= 0 && p_light->mIndex < GRAPHICS_MAX_LIGHTS;
}

void graphics_light_enable(Light* p_light)
{
    ASSERT(p_light != NULL);
    if (!light_ok(p_light)) return;
    p_light->mbEnabled = true;
    if (gl_ok()) glEnable(GL_LIGHT0 + p_light->mIndex);
}

void graphics_light_disable(Light* p_light)
{
    ASSERT(p_light != NULL);
    if (!light_ok(p_light)) return;
    p_light->mbEnabled = false;
    if (gl_ok()) glDisable(GL_LIGHT0 + p_light->mIndex);
}

void graphics_light_set_diffuse(Light* p_light, const Vec4* p_color)
{
    ASSERT(p_light != NULL);
    ASSERT(p_color != NULL);
    if (!light_ok(p_light) || p_color == NULL) return;
    p_light->mDiffuse = *p_color;
    if (gl_ok()) {
        glLightfv(GL_LIGHT0 + p_light->mIndex, GL_AMBIENT, sBlackAmbient);
        glLightfv(GL_LIGHT0 + p_light->mIndex, GL_DIFFUSE, &p_light->mDiffuse.mX);
    }
}

void graphics_light_set_specular(Light* p_light, const Vec4* p_color)
{
    ASSERT(p_light != NULL);
    ASSERT(p_color != NULL);
    if (!light_ok(p_light) || p_color == NULL) return;
    p_light->mSpecular = *p_color;
    if (gl_ok()) {
        glLightfv(GL_LIGHT0 + p_light->mIndex, GL_AMBIENT, sBlackAmbient);
        glLightfv(GL_LIGHT0 + p_light->mIndex, GL_SPECULAR, &p_light->mSpecular.mX);
    }
}

void graphics_light_set_direction(Light* p_light, const Vec4* p_dir)
{
    ASSERT(p_light != NULL);
    ASSERT(p_dir != NULL);
    if (!light_ok(p_light) || p_dir == NULL) return;
    norm3(&p_light->mDirection, p_dir);
    p_light->mDirection.mW = 0.f;
}

void graphics_light_set_ambient(const Vec4* p_color)
{
    ASSERT_OR_RETURN(p_color != NULL);
    sLightManager.mAmbient = *p_color;
    if (gl_ok()) glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &sLightManager.mAmbient.mX);
}

void graphics_lighting_on(void)
{
    sLightManager.mbLighting = true;
    if (gl_ok()) glEnable(GL_LIGHTING);
}

void graphics_lighting_off(void)
{
    sLightManager.mbLighting = false;
    if (gl_ok()) glDisable(GL_LIGHTING);
}

bool graphics_lighting_is_on(void) { return sLightManager.mbLighting; }

// Saves the switch without changing it. With lighting on at depth 0, entry 0 becomes true and the
// depth 1; after graphics_lighting_off, the pop reads entry 0 and turns lighting on again. A push
// at depth 32 stores nothing.
void graphics_lighting_push(void)
{
    int& lighting_stack_index = sLightManager.mLightingStackIndex;
    ASSERT(lighting_stack_index < LIGHTING_STACK_SIZE);
    if (lighting_stack_index >= LIGHTING_STACK_SIZE) return;
    sLightManager.mLightingStack[lighting_stack_index++] = sLightManager.mbLighting;
}

void graphics_lighting_pop(void)
{
    int& lighting_stack_index = sLightManager.mLightingStackIndex;
    ASSERT(lighting_stack_index > 0);
    if (lighting_stack_index <= 0) return;
    if (sLightManager.mLightingStack[--lighting_stack_index]) graphics_lighting_on();
    else graphics_lighting_off();
}

void graphics_lights_position(void)
{
    if (!gl_ok()) return;
    // Brings GL back in line with the flag if it was disabled elsewhere; a false flag leaves GL as
    // it is.
    if (sLightManager.mbLighting) glEnable(GL_LIGHTING);
    for (int i = 0; i < GRAPHICS_MAX_LIGHTS; i++) {
        const Light* p_light = &sLightManager.mLights[i];
        if (!p_light->mbInUse || !p_light->mbEnabled) continue;
        // GL wants the vector towards the light, the opposite of where it shines: direction (0, 0,
        // 1) is sent as z -1. The w of 0 makes it directional, and GL transforms it by the
        // modelview current at this call.
        GLfloat position[4] = { -p_light->mDirection.mX, -p_light->mDirection.mY, -p_light->mDirection.mZ, 0.f };
        glLightfv(GL_LIGHT0 + p_light->mIndex, GL_POSITION, position);
    }
}

const LightManager* graphics_light_manager(void) { return &sLightManager; }
