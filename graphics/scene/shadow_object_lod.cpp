// Shadow levels of detail: the quad's corners and its display list.
#include <GL/glew.h>
#include <cmath>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "graphics/scene/shadow_object.h"
#include "platform/engine/engine_gl.h"

ShadowLod* shadow_lod_new(ShadowObject* p_owner, SHADOW_OBJECT_LOD* p_slod_init, float radius)
{
    ASSERT_OR_RETURN(p_slod_init != NULL, nullptr);
    ShadowLod* p_slod = MEM_NEW(ShadowLod);
    if (p_slod == nullptr) return nullptr;
    p_slod->mpOwner = p_owner;
    p_slod->mpInitializer = p_slod_init;
    p_slod->mCost = SHADOW_LOD_COST;
    float y = 0.f, left = radius, right = radius, front = radius, back = radius;
    if (p_slod_init->mbExtents) {
        y = p_slod_init->HeightOffset;
        left = p_slod_init->Left;
        right = p_slod_init->Right;
        front = p_slod_init->Front;
        back = p_slod_init->Back;
    }
    p_slod->mCorners[0] = Vec4{ -right, y, -back, 1.f };
    p_slod->mCorners[1] = Vec4{ left, y, -back, 1.f };
    p_slod->mCorners[2] = Vec4{ left, y, front, 1.f };
    p_slod->mCorners[3] = Vec4{ -right, y, front, 1.f };
    if (p_slod_init->mbHole) {
        // Held within the quad; a hole with nothing in it draws the whole quad.
        const float x0 = fmaxf(-p_slod_init->HoleRight, -right), x1 = fminf(p_slod_init->HoleLeft, left);
        const float z0 = fmaxf(-p_slod_init->HoleBack, -back), z1 = fminf(p_slod_init->HoleFront, front);
        p_slod->mbHole = x1 > x0 && z1 > z0;
        p_slod->mHoleX0 = x0;
        p_slod->mHoleX1 = x1;
        p_slod->mHoleZ0 = z0;
        p_slod->mHoleZ1 = z1;
    }
    return p_slod;
}

void shadow_lod_delete(ShadowLod* p_slod)
{
    ASSERT_OR_RETURN(p_slod != NULL);
    if (p_slod->mDisplayListIndex != 0 && engine_gl_has_context()) glDeleteLists(p_slod->mDisplayListIndex, 1);
    MEM_FREE(p_slod);
}

// A point of the quad with the texture coordinates the whole quad has there
// (s runs from the back to the front, t from the right to the left).
static void shadow_lod_vertex(const ShadowLod* p_slod, float x, float z)
{
    const Vec4& lo = p_slod->mCorners[0];
    const Vec4& hi = p_slod->mCorners[2];
    const float s = hi.mZ != lo.mZ ? (z - lo.mZ) / (hi.mZ - lo.mZ) : 0.f;
    const float t = hi.mX != lo.mX ? (x - lo.mX) / (hi.mX - lo.mX) : 0.f;
    glTexCoord2f(s, t);
    glVertex3f(x, lo.mY, z);
}

// One rectangle of the quad, corner by corner in the order of mCorners.
static void shadow_lod_cell(const ShadowLod* p_slod, float x0, float x1, float z0, float z1)
{
    shadow_lod_vertex(p_slod, x0, z0);
    shadow_lod_vertex(p_slod, x1, z0);
    shadow_lod_vertex(p_slod, x1, z1);
    shadow_lod_vertex(p_slod, x0, z1);
}

// The whole quad, or without its hole the eight cells of the grid through
// the hole's edges round it. Cells that meet share whole edges (no corner
// of one on the edge of another), so the renderer neither leaves a pixel
// between them nor blends one twice.
static void shadow_lod_draw_quad(const ShadowLod* p_slod)
{
    const float x_lo = p_slod->mCorners[0].mX, x_hi = p_slod->mCorners[2].mX;
    const float z_lo = p_slod->mCorners[0].mZ, z_hi = p_slod->mCorners[2].mZ;
    if (!p_slod->mbHole) {
        glBegin(GL_TRIANGLE_FAN);
        shadow_lod_cell(p_slod, x_lo, x_hi, z_lo, z_hi);
        glEnd();
        return;
    }
    const float xs[4] = { x_lo, p_slod->mHoleX0, p_slod->mHoleX1, x_hi };
    const float zs[4] = { z_lo, p_slod->mHoleZ0, p_slod->mHoleZ1, z_hi };
    glBegin(GL_QUADS);
    for (int cell = 0; cell < 9; cell++) {
        if (cell == 4) continue;  // the hole
        const float x0 = xs[cell % 3], x1 = xs[cell % 3 + 1], z0 = zs[cell / 3], z1 = zs[cell / 3 + 1];
        if (x1 > x0 && z1 > z0) shadow_lod_cell(p_slod, x0, x1, z0, z1);
    }
    glEnd();
}

void shadow_lod_draw(ShadowLod* p_slod)
{
    ASSERT_OR_RETURN(p_slod != NULL);
    if (!engine_gl_has_context()) return;
    SHADOW_OBJECT_LOD* p_slod_init = p_slod->mpInitializer;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(p_slod->mGroundMatrix.mM);
    if (p_slod_init != nullptr && p_slod_init->mbTextureLoaded) {
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
        glEnable(GL_TEXTURE_2D);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_LIGHTING);
        // The quad's corners run clockwise seen from above: it is drawn
        // whichever way it faces.
        glDisable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, p_slod_init->mTexture.getGLName());
        if (p_slod->mDisplayListIndex != 0) {
            glCallList(p_slod->mDisplayListIndex);
        } else {
            p_slod->mDisplayListIndex = glGenLists(1);
            ASSERT(p_slod->mDisplayListIndex != 0);
            if (p_slod->mDisplayListIndex != 0) glNewList(p_slod->mDisplayListIndex, GL_COMPILE_AND_EXECUTE);
            glColor4f(1.f, 1.f, 1.f, 1.f);
            shadow_lod_draw_quad(p_slod);
            if (p_slod->mDisplayListIndex != 0) glEndList();
        }
        glPopAttrib();
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
