// Test helper: replaces the 2D drawing operations with a recorder while an
// instance lives, so tests can check quads, colours and bindings without a
// window. The GL operations come back on destruction.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/2d/draw2d.h"

struct RecordedQuad {
    Draw2dVertex mV[4];
    bool mbTextured;        // texture coordinates sent
    bool mbTexturing;       // 2D texturing on when drawn
    unsigned mTexture;      // last bound GL name
    float mColor[4];        // last colour sent (0..1)
    bool mbAdditive;        // last blend mode
    float left() const;
    float right() const;
    float top() const;
    float bottom() const;
};

class Draw2dRecorder {
public:
    Draw2dRecorder();
    ~Draw2dRecorder();
    Draw2dRecorder(const Draw2dRecorder&) = delete;
    Draw2dRecorder& operator=(const Draw2dRecorder&) = delete;

    void clear();

    std::vector<RecordedQuad> mQuads;
    int mColorCalls = 0;
    int mBindCalls = 0;
    std::vector<unsigned> mBinds;
    bool mbTexturing = false;
    unsigned mTexture = 0;
    float mColor[4] = { 0, 0, 0, 0 };
    bool mbAdditive = false;

private:
    const Draw2dOps* mpPrevious;
};
