// The light manager: the eight fixed-function GL lights, the global ambient
// colour, and the lighting switch with a stack for passes drawn unlit.
#pragma once

#include "foundation/vec4.h"

enum { GRAPHICS_MAX_LIGHTS = 8, LIGHTING_STACK_SIZE = 32 };

struct Light {
    Vec4 mDirection;  // unit, w 0: where the light shines
    Vec4 mDiffuse;
    Vec4 mSpecular;
    int mIndex;       // GL_LIGHT0 + mIndex
    bool mbInUse;
    bool mbEnabled;
};

struct LightManager {
    Light mLights[GRAPHICS_MAX_LIGHTS];
    Vec4 mAmbient;
    int mNumLightsCreated;
    bool mbLighting;
    bool mLightingStack[LIGHTING_STACK_SIZE];
    int mLightingStackIndex;
};

void   graphics_lights_init(void);
// The first free slot, or null when all eight are in use.
Light* graphics_light_create(void);
void   graphics_light_enable(Light* p_light);
void   graphics_light_disable(Light* p_light);
void   graphics_light_set_diffuse(Light* p_light, const Vec4* p_color);
void   graphics_light_set_specular(Light* p_light, const Vec4* p_color);
void   graphics_light_set_direction(Light* p_light, const Vec4* p_dir);
void   graphics_light_set_ambient(const Vec4* p_color);
void   graphics_lighting_on(void);
void   graphics_lighting_off(void);
void   graphics_lighting_push(void);
void   graphics_lighting_pop(void);
bool   graphics_lighting_is_on(void);
// Through the current modelview: each enabled light as a directional light.
void   graphics_lights_position(void);
const LightManager* graphics_light_manager(void);
