/*
 * Draws the objects of a shape instance through fixed-function OpenGL. A draw saves the GL state,
 * picks an environment mode, walks the objects' meshes and puts the state back. Rigid meshes run
 * display lists under their node's matrix, while skinned meshes are transformed on the processor
 * and drawn from vertex arrays. Both ask for a material per group, and the shared sRender
 * remembers what was last set so that unchanged state isn't sent again. Node matrices must be
 * current before a draw, and one draw has to end before the next begins.
 */
#include "graphics/engine_ext/ts_render.h"

#include <GL/glew.h>
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "graphics/engine_ext/ts_skinning.h"
#include "graphics/render/graphics_camera.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape_instance.h"

// State of the draw in progress. mMaterialIndex, mFlags and mAlpha cache what was last sent to GL;
// mbFlagsValid is false until the first material, since zero is itself a valid set of flags.
// mbEnvUnitOn mirrors the enable of the environment unit's texture target.
struct TSRenderState {
    TSShapeInstance* mpInstance;
    const TSMaterialList* mpMaterials;
    int mMaterialIndex;
    unsigned mFlags;
    bool mbFlagsValid;
    TSEnvMode mEnvMode;
    bool mbEnvUnitOn;
    float mAlpha;
    bool mbLightingAtStart;
    bool mbActive;
};

static TSRenderState sRender;

// One digit is read, so "aa_25" gives 0.2, and "aa_" with nothing after it gives 0.9 because the
// terminator isn't a digit.
float ts_material_alpha_ref(const char* p_name)
{
    if (p_name == nullptr || strncmp(p_name, "aa_", 3) != 0) return 0.25f;
    char c = p_name[3];
    if (c >= '0' && c <= '8') return (float)(c - '0') * 0.1f;
    return 0.9f;
}

// The cube map is preferred; if it has no GL name or the hardware lacks cube maps, the sphere map
// is tried next. An amount of 0.01 or less counts as no reflection.
TSEnvMode ts_render_choose_env(const TSShapeInstance* p_instance, int detail)
{
    if (p_instance == nullptr) return TS_ENV_NONE;
    bool b_applies = detail <= p_instance->mEnvDetailLimit && (p_instance->mbEnvTexture || p_instance->mbCubeMap) &&
                     p_instance->mEnvAmount > 0.01f;
    if (!b_applies || !p_instance->mbSystemEnv) return TS_ENV_NONE;
    if (!gEngineGLCaps.mbTextureCombine || !gEngineGLCaps.mbMultitexture) return TS_ENV_NONE;
    if (p_instance->mbCubeMap && p_instance->mCubeMap != 0 && gEngineGLCaps.mbCubeMap) return TS_ENV_CUBE_MAP;
    if (p_instance->mbEnvTexture && p_instance->mEnvTexture.getGLName() != 0) return TS_ENV_SPHERE_MAP;
    return TS_ENV_NONE;
}

// Colour becomes texture * alpha + previous * (1 - alpha), with alpha taken from the primary
// colour that ts_render_material sets. An alpha of 0.25 therefore shows a quarter reflection over
// three quarters of the base unit's result. Alpha itself passes through from the previous unit.
static void ts_env_combiner(void)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
}

static GLenum ts_env_target(void)
{
    return sRender.mEnvMode == TS_ENV_CUBE_MAP ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Switches just the texture target and leaves the generation modes, matrix and combiner in place,
// so the unit can be turned back on for a later material without setting them again. Unit 0 is
// made active again because the material code binds to it.
static void ts_env_unit_enable(bool b_on)
{
    if (sRender.mEnvMode == TS_ENV_NONE || sRender.mbEnvUnitOn == b_on) return;
    glActiveTextureARB(GL_TEXTURE0_ARB + ENGINE_ENV_TEXTURE_UNIT);
    if (b_on) glEnable(ts_env_target());
    else glDisable(ts_env_target());
    glActiveTextureARB(GL_TEXTURE0_ARB);
    sRender.mbEnvUnitOn = b_on;
}

static void ts_env_begin(const TSShapeInstance* p_instance)
{
    if (sRender.mEnvMode == TS_ENV_NONE) return;
    glActiveTextureARB(GL_TEXTURE0_ARB + ENGINE_ENV_TEXTURE_UNIT);
    GLenum target = ts_env_target();
    glEnable(target);
    glMatrixMode(GL_TEXTURE);
    if (sRender.mEnvMode == TS_ENV_CUBE_MAP) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, p_instance->mCubeMap);
        // Reflection vectors come in eye space; the eye matrix's rotation
        // turns them into world directions (a direction takes no position).
        Mat4 eye = *graphics_eye_matrix();
        eye.mPos = Vec4{ 0.f, 0.f, 0.f, 1.f };
        glLoadMatrixf(&eye.mVx.mX);
        const GLenum coords[] = { GL_S, GL_T, GL_R };
        for (GLenum coord : coords) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_REPEAT);
    } else {
        glBindTexture(GL_TEXTURE_2D, p_instance->mEnvTexture.getGLName());
        glLoadIdentity();
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    glMatrixMode(GL_MODELVIEW);
    ts_env_combiner();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    sRender.mbEnvUnitOn = true;
}

static void ts_env_end(void)
{
    if (sRender.mEnvMode == TS_ENV_NONE) return;
    glActiveTextureARB(GL_TEXTURE0_ARB + ENGINE_ENV_TEXTURE_UNIT);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    // glPopAttrib doesn't bring matrix contents back, so a reflection matrix left here would
    // distort later users of this unit.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    sRender.mbEnvUnitOn = false;
}

void ts_render_begin(TSShapeInstance* p_instance, int detail)
{
    // Clearing first means that an early return leaves the draw inactive: material and end calls
    // then do nothing and the environment mode reads as none.
    memset(&sRender, 0, sizeof sRender);
    if (p_instance == nullptr || !engine_gl_has_context()) return;
    sRender.mpInstance = p_instance;
    sRender.mpMaterials = p_instance->mpMaterialList;
    sRender.mMaterialIndex = -1;
    sRender.mAlpha = -1.f;
    sRender.mbActive = true;
    // These groups cover what the materials change: enables, blending, alpha test, depth mask,
    // texture state, lighting material and colour. The matching pop is in ts_render_end.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT |
                 GL_LIGHTING_BIT | GL_CURRENT_BIT);
    sRender.mbLightingAtStart = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    sRender.mEnvMode = ts_render_choose_env(p_instance, detail);
    ts_env_begin(p_instance);
}

void ts_render_end(void)
{
    if (!sRender.mbActive) return;
    ts_env_end();
    glPopAttrib();
    sRender.mbActive = false;
}

// The mode stays readable after ts_render_end, until the next begin.
TSEnvMode ts_render_env_mode(void) { return sRender.mEnvMode; }

void ts_render_material(int material_index)
{
    if (!sRender.mbActive || material_index == sRender.mMaterialIndex) return;
    const TSShapeInstance* p_instance = sRender.mpInstance;
    const TSMaterialList* p_list = sRender.mpMaterials;
    if (p_list == nullptr || material_index < 0 || material_index >= p_list->mCount) return;
    const TSMaterial* p_mat = &p_list->mpMaterials[material_index];
    sRender.mMaterialIndex = material_index;

    unsigned flags = p_mat->mFlags;
    // Fading needs blending, so materials are treated as translucent while it is on, which also
    // keeps the override texture from being used below.
    if (p_instance->mbFadeOn) flags |= TS_MAT_TRANSLUCENT;
    bool b_translucent = (flags & TS_MAT_TRANSLUCENT) != 0;

    TextureHandle texture = p_mat->mTexture;
    if (p_instance->mbOverrideTexture && !b_translucent && p_instance->mOverrideTexture.isValid())
        texture = p_instance->mOverrideTexture;
    unsigned gl_name = texture.getGLName();
    if (gl_name != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, gl_name);
    } else {
        glDisable(GL_TEXTURE_2D);  // no texture: drawn in the material colour
    }

    if (!sRender.mbFlagsValid || flags != sRender.mFlags) {
        ts_env_unit_enable((flags & TS_MAT_NEVER_ENV_MAP) == 0);
        if (flags & TS_MAT_TRANSLUCENT) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        } else {
            if (!(flags & (TS_MAT_ADDITIVE | TS_MAT_SUBTRACTIVE))) glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        // Additive adds source * alpha to the target. Subtractive darkens by the source colour:
        // source 0.25 over 0.8 leaves 0.8 * 0.75 = 0.6.
        if (flags & TS_MAT_ADDITIVE) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else if (flags & TS_MAT_SUBTRACTIVE) glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Lighting is turned on just when the caller had it on at begin, so an unlit draw stays
        // unlit.
        if ((flags & TS_MAT_SELF_ILLUMINATING) || !sRender.mbLightingAtStart) glDisable(GL_LIGHTING);
        else glEnable(GL_LIGHTING);
        sRender.mFlags = flags;
        sRender.mbFlagsValid = true;
    }
    // The alpha reference and the specular values belong to the material,
    // so they are set for every material change, not only on new flags.
    if (flags & TS_MAT_AUX_ALPHA_TEST) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, ts_material_alpha_ref(p_mat->mName));
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (flags & TS_MAT_SPECULAR) {
        GLfloat specular[4] = { p_mat->mFloat, p_mat->mFloat, p_mat->mFloat, 1.f };
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMateriali(GL_FRONT, GL_SHININESS, p_mat->mInt < 0 ? 0 : (p_mat->mInt > 128 ? 128 : p_mat->mInt));
    } else {
        GLfloat none[4] = { 0.f, 0.f, 0.f, 0.f };
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    }

    if (gl_name != 0) {
        // Wrap modes are stored in the texture object, so they're set again on a material change:
        // two materials may share a texture but wrap it differently.
        GLint clamp = gEngineGLCaps.mbEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & TS_MAT_S_WRAP) ? GL_REPEAT : clamp);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & TS_MAT_T_WRAP) ? GL_REPEAT : clamp);
    }

    // This alpha carries both the reflection amount and the fade. With a reflection of 0.5 and a
    // fade of 0.5 it is 0.25; with none of the factors in use it stays 1.
    float env = 1.f;
    if (sRender.mEnvMode != TS_ENV_NONE && !(flags & TS_MAT_NEVER_ENV_MAP)) env = p_instance->mEnvAmount;
    float a = env;
    if (p_instance->mbFadeOn) a *= p_instance->mFade;
    if (p_instance->mbAlphaFactor2) a *= p_instance->mAlphaFactor2;
    if (fabsf(a - sRender.mAlpha) > 0.001f) {
        GLfloat color[4] = { 1.f, 1.f, 1.f, a };
        glColor4fv(color);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, color);
        sRender.mAlpha = a;
    }
}

// Keeps one display list per group, built on first use and replayed afterwards. Later changes to
// the vertex data don't show until the list number is back at 0. A failed glGenLists skips the
// group and is tried again on the next draw.
static void ts_draw_rigid_mesh(TSMesh* p_mesh)
{
    for (int mat_index = 0; mat_index < p_mesh->mGroupCount; mat_index++) {
        const TSMeshGroup* p_group = &p_mesh->mpGroups[mat_index];
        // Set before glNewList, so material state isn't recorded into the list, which can then be
        // replayed under another fade or override texture.
        ts_render_material(p_group->mMaterial);
        unsigned* mDisplayListIndices = p_mesh->mDisplayListIndices;
        if (mDisplayListIndices == nullptr) return;
        if (mDisplayListIndices[mat_index] == 0) {
            mDisplayListIndices[mat_index] = glGenLists(1);
            ASSERT(mDisplayListIndices[mat_index] != 0);
            if (mDisplayListIndices[mat_index] == 0) continue;
            glNewList(mDisplayListIndices[mat_index], GL_COMPILE);
            glBegin(p_group->mDrawType);
            for (int k = 0; k < p_group->mCount; k++) {
                unsigned v = p_mesh->mpIndices[p_group->mStart + k];
                glNormal3fv(&p_mesh->mpNormals[v * 3]);
                glTexCoord2fv(&p_mesh->mpUVs[v * 2]);
                glVertex3fv(&p_mesh->mpVerts[v * 3]);
            }
            glEnd();
            glEndList();
        }
        glCallList(mDisplayListIndices[mat_index]);
    }
}

// No node matrix is applied, since the skinned vertices already include the bones' node
// transforms. The vertex pointers refer to shared scratch memory, so the drawing is finished
// before another mesh is skinned.
static void ts_draw_skinned_mesh(const TSShapeInstance* p_instance, const TSMesh* p_mesh)
{
    const float* p_verts = nullptr;
    const float* p_normals = nullptr;
    if (!ts_skin_mesh(p_instance, p_mesh, &p_verts, &p_normals)) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (gEngineGLCaps.mbMultitexture) glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, p_verts);
    glNormalPointer(GL_FLOAT, 0, p_normals);
    glTexCoordPointer(2, GL_FLOAT, 0, p_mesh->mpUVs);
    bool b_lock = gEngineGLCaps.mbCompiledVertexArray && glLockArraysEXT != nullptr;
    if (b_lock) glLockArraysEXT(0, p_mesh->mVertCount);
    for (int g = 0; g < p_mesh->mGroupCount; g++) {
        const TSMeshGroup* p_group = &p_mesh->mpGroups[g];
        ts_render_material(p_group->mMaterial);
        glDrawElements(p_group->mDrawType, p_group->mCount, GL_UNSIGNED_INT, p_mesh->mpIndices + p_group->mStart);
    }
    if (b_lock) glUnlockArraysEXT();
    // glPushAttrib doesn't cover client array state, so it's undone by hand.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The level affects just the choice of environment mode; the walk draws the meshes of all objects.
void ts_render_detail(TSShapeInstance* p_instance, int detail, float intra_detail, float scale)
{
    (void)intra_detail;
    (void)scale;
    ASSERT_OR_RETURN(p_instance != NULL);
    if (p_instance->mpShape == nullptr || !engine_gl_has_context()) return;
    TSShape* p_shape = p_instance->mpShape;
    ts_render_begin(p_instance, detail);
    glMatrixMode(GL_MODELVIEW);
    for (int o = 0; o < p_shape->mObjectCount; o++) {
        const TSObject* p_obj = &p_shape->mpObjects[o];
        for (int k = 0; k < p_obj->mMeshCount; k++) {
            TSMesh* p_mesh = &p_shape->mpMeshes[p_obj->mStartMesh + k];
            if (p_mesh->mbSkinned) {
                ts_draw_skinned_mesh(p_instance, p_mesh);
                continue;
            }
            int node = p_obj->mNodeIndex;
            glPushMatrix();
            // The row-vector matrix has its position in the last four floats, the layout
            // glMultMatrixf expects. A rigid object without a valid node is drawn in the caller's
            // space.
            if (node >= 0 && node < p_shape->mNodeCount && p_instance->mpNodeTransforms != nullptr)
                glMultMatrixf(&p_instance->mpNodeTransforms[node].mVx.mX);
            ts_draw_rigid_mesh(p_mesh);
            glPopMatrix();
        }
    }
    ts_render_end();
}
