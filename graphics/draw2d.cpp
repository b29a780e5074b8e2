/*
 * Sets up blended, untextured drawing without depth testing, then restores the saved state. The
 * two calls must be paired, as they push and pop the modelview and attribute stacks; the
 * projection is replaced, not pushed.
 */
#include "graphics/draw2d.h"

#include <GL/gl.h>

void draw2d_begin(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
}

void draw2d_end(void)
{
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
