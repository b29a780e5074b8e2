// Generator "crowd": the spectators of the venues. Each figure is a skinned
// shape of its own (a skeleton of 19 nodes with the same names in every
// figure, a mesh of rigid limbs blended at the joints, a 64-pixel picture of
// skin, face, hair and clothes); the six sequences are files of their own
// that turn the skeleton's nodes by name, so every figure plays them:
// "crowd_idle.dsq" and "crowd_idle2.dsq" (cyclic), "crowd_cheer.dsq" and
// "crowd_clap.dsq" (Good), "crowd_groan.dsq" and "crowd_shrug.dsq" (Bad).
// The object descriptions give every figure the states "Idle", "Good" and
// "Bad"; Good and Bad return to Idle when their animation ends.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_image.h"
#include "tools/datakit/kit_mesh.h"
#include "tools/datakit/kit_og.h"
#include "tools/datakit/kit_scene.h"
#include "tools/datakit/kit_venue_parts.h"
#include "platform/engine/gltf_writer.h"

static const float KIT_CROWD_PI = 3.14159265f;

// ---------------------------------------------------------------------------
// The skeleton

enum CrowdJoint {
    // Parents stand before their children, because both writers look up a parent's node while they
    // create the child's. Shoulder, elbow and wrist follow each other, as do hip, knee and ankle,
    // so code can reach them as `sh + 1` or `hp + 2`. Keep both orders when adding a joint.
    J_ROOT, J_HIPS, J_SPINE, J_CHEST, J_NECK, J_HEAD,
    J_L_SHOULDER, J_L_ELBOW, J_L_WRIST, J_R_SHOULDER, J_R_ELBOW, J_R_WRIST,
    J_L_HIP, J_L_KNEE, J_L_ANKLE, J_R_HIP, J_R_KNEE, J_R_ANKLE,
    J_COUNT
};

struct CrowdJointDef {
    const char* mpName;
    // Index into the same table, or -1 for the joint that has no parent.
    int mParent;
};

// Indexed by CrowdJoint, so the rows must follow the enum. The names are the link between figures
// and sequences: both kinds of file take them from here.
static const CrowdJointDef sJoints[J_COUNT] = {
    { "root", -1 },        { "hips", J_ROOT },        { "spine", J_HIPS },       { "chest", J_SPINE },
    { "neck", J_CHEST },   { "head", J_NECK },        { "l_shoulder", J_CHEST }, { "l_elbow", J_L_SHOULDER },
    { "l_wrist", J_L_ELBOW }, { "r_shoulder", J_CHEST }, { "r_elbow", J_R_SHOULDER }, { "r_wrist", J_R_ELBOW },
    { "l_hip", J_HIPS },   { "l_knee", J_L_HIP },     { "l_ankle", J_L_KNEE },   { "r_hip", J_HIPS },
    { "r_knee", J_R_HIP }, { "r_ankle", J_R_KNEE },
};

// ---------------------------------------------------------------------------
// The figures

enum CrowdHair { HAIR_SHORT, HAIR_LONG, HAIR_BALD, HAIR_BUN };
enum CrowdShirt { SHIRT_PLAIN, SHIRT_STRIPES, SHIRT_NUMBER, SHIRT_CHECKS };

struct CrowdFigure {
    const char* mpName;   // the object's name, as the crowd looks for it
    bool mbFemale;
    float mHeight;        // scale of the 1.75 m figure
    // Multiplied with mHeight before use, so a tall figure also grows wider at the same build.
    float mBuild;         // width factor
    uint32_t mSkin, mHair, mShirt, mPants, mShoes;
    int mHairStyle;
    int mShirtStyle;
    // Adds a cone in the trousers' colour and switches the legs to the skin region.
    bool mbSkirt;
};

// The row number is the figure number callers pass in, so inserting a row in the middle renumbers
// those after it. Row 0 also supplies the skeleton that is written into the sequence files.
static const CrowdFigure sFigures[] = {
    { "XXXgirl01", true, 0.94f, 0.95f, 0xf1c6a4, 0x3a2210, 0xd83a6a, 0x24304a, 0x101010, HAIR_LONG, SHIRT_PLAIN, false },
    { "XXXgirl02", true, 0.92f, 0.92f, 0x8d5a3b, 0x120a06, 0xf0d040, 0x3a3a3a, 0x602010, HAIR_BUN, SHIRT_STRIPES, true },
    { "XXXgirl03", true, 0.96f, 0.97f, 0xf6d7bf, 0xd8b060, 0x30a0a0, 0x1a1a2a, 0xe0e0e0, HAIR_LONG, SHIRT_NUMBER, false },
    { "XXXgirl04", true, 0.90f, 1.00f, 0xc99a74, 0x6a2a10, 0x7a3ab0, 0x202020, 0x301a10, HAIR_SHORT, SHIRT_PLAIN, true },
    { "XXXgirl11", true, 0.95f, 0.93f, 0xe8b896, 0x1c1c1c, 0xffffff, 0x30508a, 0x202040, HAIR_LONG, SHIRT_CHECKS, false },
    { "XXXgirl13", true, 0.93f, 0.96f, 0x5a3a28, 0x0a0a0a, 0xe06020, 0x5a4a3a, 0x101010, HAIR_BUN, SHIRT_PLAIN, true },
    { "XXXman01", false, 1.02f, 1.05f, 0xe9bf9c, 0x4a2c12, 0x2a5ab0, 0x2a2a30, 0x3a2412, HAIR_SHORT, SHIRT_PLAIN, false },
    { "XXXman02", false, 1.00f, 1.12f, 0xc08860, 0x141008, 0xb02020, 0x3a3426, 0x101010, HAIR_BALD, SHIRT_NUMBER, false },
    { "XXXman03", false, 1.05f, 1.00f, 0xf4d2b4, 0xb07030, 0x30703a, 0x20304a, 0x5a3a1a, HAIR_SHORT, SHIRT_CHECKS, false },
    { "XXXman04", false, 0.98f, 1.08f, 0x6a4630, 0x0a0a0a, 0xe8e8e0, 0x1a1a1a, 0x2a2a2a, HAIR_SHORT, SHIRT_STRIPES, false },
    { "XXXman12", false, 1.03f, 1.15f, 0xe0b090, 0x8a8a8a, 0x5a4a8a, 0x4a3a2a, 0x1a1008, HAIR_BALD, SHIRT_PLAIN, false },
    { "XXXman14", false, 1.01f, 1.02f, 0xd4a484, 0x2a1a0a, 0xe0a020, 0x30302a, 0x6a1a1a, HAIR_SHORT, SHIRT_NUMBER, false },
    { "XXXman15", false, 1.06f, 0.98f, 0xa87050, 0x1a0a04, 0x207a8a, 0x283040, 0x101010, HAIR_SHORT, SHIRT_STRIPES, false },
    { "XXXMaleH1", false, 1.04f, 1.06f, 0xecc4a0, 0x5a3010, 0x8a1a2a, 0x22222a, 0x2a1a0a, HAIR_SHORT, SHIRT_CHECKS, false },
    { "XXXMaleH2", false, 0.99f, 1.10f, 0x7a4a30, 0x0a0a0a, 0x2a2a2a, 0x4a4030, 0x5a5a5a, HAIR_BALD, SHIRT_NUMBER, false },
    { "XXXGirlH1", true, 0.95f, 0.94f, 0xf0c8a8, 0xa03010, 0x40a050, 0x2a2040, 0x101010, HAIR_LONG, SHIRT_STRIPES, false },
    { "XXXGirlH2", true, 0.92f, 0.95f, 0xb07a58, 0x1a0e08, 0xe0e050, 0x202a3a, 0x8a2020, HAIR_BUN, SHIRT_PLAIN, true },
};
enum { NUM_FIGURES = (int)(sizeof sFigures / sizeof sFigures[0]) };

int kit_crowd_figure_count(void) { return NUM_FIGURES; }

// A number outside the table gives an empty string, never a null pointer.
const char* kit_crowd_figure_name(int figure)
{
    return (figure >= 0 && figure < NUM_FIGURES) ? sFigures[figure].mpName : "";
}

// Regions of the picture (u0, v0, u1, v1), inset by a pixel.
static const float sRegionFace[4] = { 0.02f, 0.02f, 0.48f, 0.48f };
// No rectangle is painted for this region: crowd_paint fills the whole picture with skin first and
// leaves this part as it is. The other regions must agree with the rectangles painted there.
static const float sRegionSkin[4] = { 0.52f, 0.02f, 0.98f, 0.23f };
static const float sRegionHair[4] = { 0.52f, 0.27f, 0.98f, 0.48f };
static const float sRegionShirt[4] = { 0.02f, 0.52f, 0.48f, 0.98f };
static const float sRegionPants[4] = { 0.52f, 0.52f, 0.98f, 0.73f };
static const float sRegionShoes[4] = { 0.52f, 0.77f, 0.98f, 0.98f };

enum { CROWD_PICTURE = 128 };

// Joint positions in the bind pose, shape space.
struct CrowdBody {
    KitVec mJoint[J_COUNT];
};

// Places the joints with y up, the floor at 0 and the left side at positive x. Heights scale with
// s alone, sideways distances of shoulders and hips with w, which already contains s.
static void crowd_body(const CrowdFigure* p_fig, CrowdBody* p_body)
{
    float s = p_fig->mHeight, w = p_fig->mBuild * s;
    // For "XXXman02" w is 1.12 * 1.00, so each shoulder sits 0.195 * 1.12 = 0.218 from the middle.
    float shoulder = (p_fig->mbFemale ? 0.17f : 0.195f) * w;
    float hip = (p_fig->mbFemale ? 0.095f : 0.09f) * w;
    KitVec* j = p_body->mJoint;
    // The root lies on the floor and not in the pelvis, so raising it lifts the whole figure.
    j[J_ROOT] = { 0.f, 0.f, 0.f };
    j[J_HIPS] = { 0.f, 0.95f * s, 0.f };
    j[J_SPINE] = { 0.f, 1.10f * s, 0.f };
    j[J_CHEST] = { 0.f, 1.28f * s, 0.f };
    j[J_NECK] = { 0.f, 1.47f * s, 0.f };
    j[J_HEAD] = { 0.f, 1.56f * s, 0.f };
    j[J_L_SHOULDER] = { shoulder, 1.44f * s, 0.f };
    j[J_L_ELBOW] = { shoulder + 0.01f * s, 1.15f * s, 0.f };
    j[J_L_WRIST] = { shoulder + 0.015f * s, 0.89f * s, 0.f };
    j[J_L_HIP] = { hip, 0.91f * s, 0.f };
    j[J_L_KNEE] = { hip, 0.48f * s, 0.f };
    j[J_L_ANKLE] = { hip, 0.07f * s, 0.f };
    for (int side = 0; side < 2; side++) {
        // The right side mirrors the left.
        int from = side == 0 ? J_L_SHOULDER : J_L_HIP, to = side == 0 ? J_R_SHOULDER : J_R_HIP;
        // Needs the left joints filled in above, and the three joints of a limb next to each other
        // in the enum.
        for (int k = 0; k < 3; k++) j[to + k] = { -j[from + k].mX, j[from + k].mY, j[from + k].mZ };
    }
}

// A limb from joint a downwards to joint b: a tube on bone a, its lower end
// moving over to bone b.
static void crowd_limb(KitMesh* p_mesh, const CrowdBody* p_body, int a, int b, float r_top, float r_bottom, int bone_a,
                       int bone_b)
{
    KitVec pa = p_body->mJoint[a], pb = p_body->mJoint[b];
    float len = sqrtf((pb.mX - pa.mX) * (pb.mX - pa.mX) + (pb.mY - pa.mY) * (pb.mY - pa.mY) +
                      (pb.mZ - pa.mZ) * (pb.mZ - pa.mZ));
    // The angle away from straight down, as the tube is built along negative y. An upper arm going
    // 0.01 * s outwards over a drop of 0.29 * s gets about 2 degrees. A turn about z is enough
    // because all bind joints have z 0.
    float tilt = atan2f(pb.mX - pa.mX, pa.mY - pb.mY) * 180.f / KIT_CROWD_PI;
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, pa.mX, pa.mY, pa.mZ);
    kit_mesh_rotate_z(p_mesh, tilt);
    // The upper four fifths follow bone a alone. The last fifth passes over to bone b, so the tube
    // bends at the joint instead of breaking open.
    kit_mesh_bone_blend(p_mesh, bone_a, bone_b, -len * 0.8f, -len);
    kit_mesh_cylinder(p_mesh, r_top, r_bottom, 0.f, -len, 10, false, false);
    kit_mesh_pop(p_mesh);
}

// The rectangle stays in force for the parts added after it, so it has to be set before the first
// part of each new material area.
static void crowd_region(KitMesh* p_mesh, const float* p_rect)
{
    kit_mesh_uv_rect(p_mesh, p_rect[0], p_rect[1], p_rect[2], p_rect[3]);
}

// Binds the whole ellipsoid to one bone, so it moves rigidly. The second count follows from the
// first: 8 segments give 5, 14 give 8.
static void crowd_ball(KitMesh* p_mesh, KitVec at, float rx, float ry, float rz, int bone, int segments)
{
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, at.mX, at.mY, at.mZ);
    kit_mesh_bone(p_mesh, bone);
    kit_mesh_sphere(p_mesh, rx, ry, rz, segments, segments / 2 + 1);
    kit_mesh_pop(p_mesh);
}

// Adds the parts from the torso outwards. Bone numbers are plain CrowdJoint values, which works
// because crowd_write_figure hands the skin its nodes in that same order.
static void crowd_build_mesh(const CrowdFigure* p_fig, const CrowdBody* p_body, KitMesh* p_mesh)
{
    // Must equal the name of the picture that crowd_write_figure saves beside the shape.
    std::string material = std::string(p_fig->mpName) + ".png";
    kit_mesh_material(p_mesh, material.c_str(), 0);
    const KitVec* j = p_body->mJoint;
    float s = p_fig->mHeight, w = p_fig->mBuild * s;
    float hip_r = (p_fig->mbFemale ? 0.165f : 0.155f) * w, chest_r = (p_fig->mbFemale ? 0.165f : 0.19f) * w;

    // Torso: pelvis, waist and chest, each blended into the next.
    crowd_region(p_mesh, sRegionPants);
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, 0.f, j[J_HIPS].mY, 0.f);
    // Flattens the torso to about two thirds of its width from front to back. Only z is scaled, so
    // the heights given to the blends below stay true.
    kit_mesh_scale(p_mesh, 1.f, 1.f, 0.68f);
    // Heights here count from the hips at 0.95 * s. The spine joint is 0.15 * s above them and the
    // chest joint 0.33 * s, so each blend finishes at or close to the joint it leads to.
    kit_mesh_bone_blend(p_mesh, J_HIPS, J_SPINE, 0.08f * s, 0.16f * s);
    kit_mesh_cylinder(p_mesh, hip_r * 0.85f, hip_r, -0.10f * s, 0.10f * s, 12, true, false);
    crowd_region(p_mesh, sRegionShirt);
    kit_mesh_bone_blend(p_mesh, J_SPINE, J_CHEST, 0.24f * s, 0.33f * s);
    // Starts 0.01 * s below the top of the pelvis and ends 0.01 * s above the bottom of the chest;
    // the overlap keeps gaps from showing between the tubes.
    kit_mesh_cylinder(p_mesh, hip_r * 0.95f, chest_r * 0.9f, 0.09f * s, 0.33f * s, 12, false, false);
    kit_mesh_bone(p_mesh, J_CHEST);
    kit_mesh_cylinder(p_mesh, chest_r * 0.9f, chest_r * 0.78f, 0.32f * s, 0.50f * s, 12, false, true);
    kit_mesh_pop(p_mesh);
    if (p_fig->mbSkirt) {
        crowd_region(p_mesh, sRegionPants);
        kit_mesh_push(p_mesh);
        kit_mesh_translate(p_mesh, 0.f, j[J_HIPS].mY, 0.f);
        kit_mesh_scale(p_mesh, 1.f, 1.f, 0.8f);
        // The skirt follows the hips only, not the thighs. Its hem ends at 0.95 - 0.40 = 0.55 * s,
        // above the knees at 0.48 * s, and it widens downwards to leave the legs room.
        kit_mesh_bone(p_mesh, J_HIPS);
        kit_mesh_cylinder(p_mesh, hip_r * 1.05f, hip_r * 1.45f, 0.02f * s, -0.40f * s, 12, false, true);
        kit_mesh_pop(p_mesh);
    }
    // Shoulders, arms and hands.
    for (int side = 0; side < 2; side++) {
        int sh = side == 0 ? J_L_SHOULDER : J_R_SHOULDER;
        crowd_region(p_mesh, sRegionShirt);
        // Bound to the chest and not to the arm: it stays in place as a cap, a little thicker than
        // the arm's top, while the arm turns inside it.
        crowd_ball(p_mesh, j[sh], 0.062f * w, 0.062f * w, 0.062f * w, J_CHEST, 8);
        crowd_limb(p_mesh, p_body, sh, sh + 1, 0.052f * w, 0.044f * w, sh, sh + 1);
        crowd_region(p_mesh, sRegionSkin);
        crowd_limb(p_mesh, p_body, sh + 1, sh + 2, 0.041f * w, 0.032f * w, sh + 1, sh + 2);
        KitVec hand = j[sh + 2];
        // Lowered by exactly the hand's own vertical radius, so its top touches the wrist.
        hand.mY -= 0.07f * s;
        crowd_ball(p_mesh, hand, 0.028f * w, 0.07f * s, 0.04f * w, sh + 2, 8);
    }
    // Legs and shoes (a skirt leaves the legs bare).
    for (int side = 0; side < 2; side++) {
        int hp = side == 0 ? J_L_HIP : J_R_HIP;
        crowd_region(p_mesh, p_fig->mbSkirt ? sRegionSkin : sRegionPants);
        crowd_limb(p_mesh, p_body, hp, hp + 1, 0.075f * w, 0.056f * w, hp, hp + 1);
        crowd_limb(p_mesh, p_body, hp + 1, hp + 2, 0.052f * w, 0.04f * w, hp + 1, hp + 2);
        crowd_region(p_mesh, sRegionShoes);
        // Height is measured from the floor, not from the ankle. The shoe reaches up to 0.075 * s
        // and so covers the ankle at 0.07 * s; the shift along z puts more of it in front, as the
        // figure faces positive z.
        KitVec shoe = { j[hp + 2].mX, 0.035f * s, 0.045f * s };
        crowd_ball(p_mesh, shoe, 0.042f * w, 0.04f * s, 0.115f * s, hp + 2, 8);
    }
    // Neck, head and hair.
    crowd_region(p_mesh, sRegionSkin);
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, 0.f, j[J_NECK].mY, 0.f);
    kit_mesh_bone_blend(p_mesh, J_NECK, J_HEAD, 0.06f * s, 0.1f * s);
    // Runs from 1.43 * s, inside the chest that ends at 1.45 * s, to 1.58 * s, inside the head
    // that begins at 1.54 * s, so nodding opens no gap at either end.
    kit_mesh_cylinder(p_mesh, 0.05f * w, 0.045f * w, -0.04f * s, 0.11f * s, 8, false, false);
    kit_mesh_pop(p_mesh);
    crowd_region(p_mesh, sRegionFace);
    // The centre lies above the head joint, which makes the head nod about its base and not about
    // its middle.
    KitVec head = { 0.f, j[J_HEAD].mY + 0.10f * s, 0.01f * s };
    crowd_ball(p_mesh, head, 0.095f * s, 0.12f * s, 0.108f * s, J_HEAD, 14);
    crowd_region(p_mesh, sRegionHair);
    // Only long hair and a bun get a shape of their own. Short hair exists just as paint on the
    // head, and a bald head has neither.
    if (p_fig->mHairStyle == HAIR_LONG) {
        KitVec back = { 0.f, j[J_HEAD].mY + 0.02f * s, -0.05f * s };
        crowd_ball(p_mesh, back, 0.105f * s, 0.16f * s, 0.07f * s, J_HEAD, 10);
    } else if (p_fig->mHairStyle == HAIR_BUN) {
        KitVec bun = { 0.f, j[J_HEAD].mY + 0.19f * s, -0.08f * s };
        crowd_ball(p_mesh, bun, 0.05f * s, 0.05f * s, 0.05f * s, J_HEAD, 8);
    }
    // Undoes the last region, so it does not carry over to anything added to this mesh later.
    kit_mesh_uv_full(p_mesh);
}

// Later shapes cover earlier ones, so the order matters: skin under everything, then hair, then
// the features of the face.
static void crowd_paint(const CrowdFigure* p_fig, KitImage* p_img)
{
    const float n = (float)CROWD_PICTURE, k = n / 64.f;  // sizes below are for a 64-pixel picture
    kit_image_init(p_img, CROWD_PICTURE, CROWD_PICTURE, kit_rgb(p_fig->mSkin));
    KitColor skin = kit_rgb(p_fig->mSkin), hair = kit_rgb(p_fig->mHair);
    KitColor shirt = kit_rgb(p_fig->mShirt), pants = kit_rgb(p_fig->mPants), shoes = kit_rgb(p_fig->mShoes);
    // The head's region: its texture runs round the head, the face at u 0.75.
    auto at = [&](float u, float v, float* p_x, float* p_y) {
        *p_x = (sRegionFace[0] + u * (sRegionFace[2] - sRegionFace[0])) * n;
        *p_y = (sRegionFace[1] + v * (sRegionFace[3] - sRegionFace[1])) * n;
    };
    // Corners filled in by `at`, which takes head coordinates and returns pixels. The middle of
    // the face, u 0.75, lands at (0.02 + 0.75 * 0.46) * 128 = 46.7.
    float x = 0, y = 0, x1 = 0, y1 = 0;
    if (p_fig->mHairStyle != HAIR_BALD) {
        at(0.f, 0.f, &x, &y);
        at(1.f, p_fig->mbFemale ? 0.33f : 0.28f, &x1, &y1);
        kit_image_rect(p_img, x, y, x1, y1, hair);
        // The back of the head, and a fringe over the brow.
        at(0.03f, 0.f, &x, &y);
        // The patch is centred on u 0.25, straight opposite the face at 0.75. It reaches further
        // down the neck for women.
        at(0.47f, p_fig->mbFemale ? 0.78f : 0.55f, &x1, &y1);
        kit_image_rect(p_img, x, y, x1, y1, hair);
        at(0.66f, 0.f, &x, &y);
        // Ends at v 0.34, short of the brows at 0.385, so they remain visible.
        at(0.84f, 0.34f, &x1, &y1);
        kit_image_rect(p_img, x, y, x1, y1, hair);
    }
    KitColor eye_white = kit_rgb(0xf4f0e8), eye = kit_rgb(0x2a1a10), brow = kit_scale(hair, 0.7f);
    KitColor lip = kit_mix(skin, kit_rgb(0x9a2020), 0.45f);
    // The two eyes lie 0.035 to either side of the face's middle line at 0.75.
    for (float u : { 0.715f, 0.785f }) {
        at(u, 0.44f, &x, &y);
        kit_image_disc(p_img, x, y, 1.4f * k, eye_white);
        kit_image_disc(p_img, x, y + 0.2f * k, 0.9f * k, eye);
        at(u, 0.385f, &x, &y);
        kit_image_rect(p_img, x - 1.5f * k, y - 0.4f * k, x + 1.5f * k, y + 0.4f * k, brow);
    }
    at(0.75f, 0.53f, &x, &y);
    kit_image_rect(p_img, x - 0.5f * k, y - 1.2f * k, x + 0.5f * k, y + 0.8f * k, kit_scale(skin, 0.8f));
    at(0.75f, 0.63f, &x, &y);
    kit_image_rect(p_img, x - 1.8f * k, y - 0.5f * k, x + 1.8f * k, y + 0.5f * k, lip);
    // Hair, shirt, trousers and shoes.
    kit_image_rect(p_img, n * 0.5f, n * 0.25f, n, n * 0.5f, hair);
    // Clothes fill their areas right to the edge, beyond the inset regions the mesh uses. Samples
    // taken just outside a region therefore still find the same colour.
    kit_image_rect(p_img, 0.f, n * 0.5f, n * 0.5f, n, shirt);
    // White marks would vanish on a white shirt, so that one colour gets dark blue marks instead.
    KitColor mark = kit_mix(shirt, p_fig->mShirt == 0xffffff ? kit_rgb(0x202060) : kit_rgb(0xffffff), 0.75f);
    switch (p_fig->mShirtStyle) {
    case SHIRT_STRIPES:
        // The step of 2 leaves every other band plain: with k = 2 the stripes start 0, 16, 32 and
        // 48 pixels down the shirt and are 4 pixels thick.
        for (int i = 0; i < 8; i += 2)
            kit_image_rect(p_img, 0.f, n * 0.5f + (float)i * 4.f * k, n * 0.5f, n * 0.5f + ((float)i * 4.f + 2.f) * k, mark);
        break;
    case SHIRT_NUMBER: {
        char number[4];
        // The remainder is taken before 3 is added, so the result lies between 3 and 42 and fits
        // the buffer. Height 1.00 gives 100 % 40 = 20 and the number 23.
        snprintf(number, sizeof number, "%d", 3 + (int)(p_fig->mHeight * 100.f) % 40);
        // The front of the torso lies three quarters of the way round.
        kit_image_text(p_img, number, n * 0.5f * 0.75f, n * 0.72f, 8.f * k, mark, KIT_FACE_SANS_BOLD);
        break;
    }
    case SHIRT_CHECKS:
        // Eight cells of 4 * k = 8 pixels fill the shirt's 64 pixels exactly. The squares darken
        // the shirt and do not use the mark colour.
        for (int cy = 0; cy < 8; cy++)
            for (int cx = 0; cx < 8; cx++)
                if ((cx + cy) % 2 == 0)
                    kit_image_rect(p_img, (float)cx * 4.f * k, n * 0.5f + (float)cy * 4.f * k, (float)(cx + 1) * 4.f * k,
                                   n * 0.5f + (float)(cy + 1) * 4.f * k, kit_rgb(0x000000, 0.25f));
        break;
    default:
        break;
    }
    kit_image_rect(p_img, n * 0.5f, n * 0.5f, n, n * 0.75f, pants);
    kit_image_rect(p_img, n * 0.5f, n * 0.75f, n, n, shoes);
    // Comes last so that the grain lies over skin, hair and clothes alike.
    kit_image_noise(p_img, 0.08f, 4.f * k, 41);
}

// Writes the shape and its picture. A failed shape does not keep the picture from being written,
// but the result is true only if both succeed.
static bool crowd_write_figure(DatakitContext* p_ctx, const CrowdFigure* p_fig)
{
    CrowdBody body;
    crowd_body(p_fig, &body);
    KitShape shape;
    kit_shape_init(&shape);
    int nodes[J_COUNT];
    for (int i = 0; i < J_COUNT; i++) {
        const KitVec& at = body.mJoint[i];
        KitVec parent = sJoints[i].mParent >= 0 ? body.mJoint[sJoints[i].mParent] : KitVec{ 0.f, 0.f, 0.f };
        // Nodes are placed relative to their parent. The bind pose has no rotations, so a plain
        // difference is enough: the left elbow gets (0.01 * s, -0.29 * s, 0).
        float t[3] = { at.mX - parent.mX, at.mY - parent.mY, at.mZ - parent.mZ };
        nodes[i] = kit_shape_node(&shape, sJoints[i].mpName, sJoints[i].mParent >= 0 ? nodes[sJoints[i].mParent] : -1, t,
                                  nullptr);
    }
    int skin = kit_shape_skin(&shape, nodes, J_COUNT);
    // The mesh sits on a node beside the skeleton, not below it, since the joints of the skin
    // already move its vertices.
    int mesh_node = kit_shape_node(&shape, "body", -1, nullptr, nullptr);
    KitMesh mesh;
    kit_mesh_init(&mesh, true);
    crowd_build_mesh(p_fig, &body, &mesh);
    bool b_ok = kit_shape_mesh(&shape, mesh_node, "body", &mesh, skin);
    std::string path = std::string(KIT_DIR_CROWD) + p_fig->mpName + ".dts";
    // Skipped if the mesh could not be added; the shape is freed in either case.
    b_ok = b_ok && kit_shape_write(p_ctx, &shape, path.c_str());
    kit_shape_free(&shape);
    KitImage img;
    crowd_paint(p_fig, &img);
    std::string picture = std::string(KIT_DIR_CROWD) + p_fig->mpName + ".png";
    return kit_image_write(p_ctx, picture.c_str(), &img, false) && b_ok;
}

// ---------------------------------------------------------------------------
// The sequences

struct CrowdPose {
    // Turns away from the bind pose. A joint that stays at zero in all keys gets no channel in the
    // file.
    float mEuler[J_COUNT][3];  // degrees about x, y, z
    float mLift;               // the root's rise, metres
};

// Called once per key with t from 0 to duration and a pose already set to zero, so a function sets
// only the joints it moves.
typedef void (*CrowdPoseFn)(float t, float duration, CrowdPose* p_pose);

// Rises from 0 to 1 over the first `in` seconds and falls back over the
// last `out`: one-shot sequences start and end in the rest pose.
static float crowd_envelope(float t, float duration, float in, float out)
{
    // The smaller of the two ramps wins, is held within 0 and 1 and then smoothed. For the cheer
    // (2.4 s, in 0.35, out 0.5) t = 0.175 gives 0.5, the full value holds from 0.35 to 1.9, and
    // 2.4 gives 0 again. Neither time may be zero.
    float a = t / in, b = (duration - t) / out;
    float e = a < b ? a : b;
    e = e < 0.f ? 0.f : (e > 1.f ? 1.f : e);
    return e * e * (3.f - 2.f * e);
}

// The phase counts whole cycles, not radians: 0.25 starts the wave at its peak.
static float crowd_wave(float t, float period, float phase = 0.f)
{
    return sinf(2.f * KIT_CROWD_PI * (t / period + phase));
}

// The waves have the length of the sequence or half of it, so the last key equals the first and
// the loop closes without a jump. Any new period here must divide the duration as well.
static void pose_idle(float t, float duration, CrowdPose* p)
{
    float w = crowd_wave(t, duration);
    p->mEuler[J_CHEST][0] = 2.f * crowd_wave(t, duration / 2.f);
    p->mEuler[J_HIPS][2] = 2.f * w;
    p->mEuler[J_HIPS][1] = 4.f * crowd_wave(t, duration, 0.25f);
    p->mEuler[J_HEAD][1] = 12.f * w;
    p->mEuler[J_HEAD][0] = 3.f * crowd_wave(t, duration / 2.f, 0.1f);
    // A positive turn about z swings the left arm outwards; the right arm needs the opposite sign
    // to mirror it. A negative turn about x brings a limb forward, as at the elbows below.
    p->mEuler[J_L_SHOULDER][2] = 5.f + 2.f * w;
    p->mEuler[J_R_SHOULDER][2] = -5.f - 2.f * w;
    p->mEuler[J_L_SHOULDER][0] = 3.f * w;
    p->mEuler[J_R_SHOULDER][0] = -3.f * w;
    p->mEuler[J_L_ELBOW][0] = -12.f;
    p->mEuler[J_R_ELBOW][0] = -12.f;
}

static void pose_idle2(float t, float duration, CrowdPose* p)
{
    float w = crowd_wave(t, duration);
    // Hands on the hips, looking round the room.
    p->mEuler[J_L_SHOULDER][2] = 38.f;
    p->mEuler[J_R_SHOULDER][2] = -38.f;
    // The elbow turns back past the upper arm's 38 degrees: 38 - 95 = -57, so the forearm points
    // in towards the body.
    p->mEuler[J_L_ELBOW][2] = -95.f;
    p->mEuler[J_R_ELBOW][2] = 95.f;
    p->mEuler[J_HEAD][1] = 28.f * w;
    // The head inherits this turn from the chest, so it looks up to 28 + 8 = 36 degrees to the
    // side.
    p->mEuler[J_CHEST][1] = 8.f * w;
    p->mEuler[J_HIPS][2] = 2.5f * crowd_wave(t, duration, 0.25f);
}

static void pose_cheer(float t, float duration, CrowdPose* p)
{
    float e = crowd_envelope(t, duration, 0.35f, 0.5f);
    float pump = crowd_wave(t, 0.55f);
    // Swings between 148 and 172 degrees, almost straight up. Each angle is multiplied by e, so
    // the figure leaves the rest pose and returns to it smoothly.
    p->mEuler[J_L_SHOULDER][2] = (160.f + 12.f * pump) * e;
    p->mEuler[J_R_SHOULDER][2] = -(160.f + 12.f * pump) * e;
    // Stays between 0 and 40 degrees of bend, so the elbow never folds backwards.
    p->mEuler[J_L_ELBOW][0] = -(20.f + 20.f * pump) * e;
    p->mEuler[J_R_ELBOW][0] = -(20.f + 20.f * pump) * e;
    p->mEuler[J_HEAD][0] = -12.f * e;
    p->mEuler[J_CHEST][0] = -8.f * e;
    float hop = crowd_wave(t, 0.8f);
    // The negative half of the wave is cut off, or the figure would sink into the floor. The
    // result is a hop of 0.4 s, then 0.4 s standing.
    p->mLift = 0.07f * e * (hop > 0.f ? hop : 0.f);
}

static void pose_clap(float t, float duration, CrowdPose* p)
{
    float e = crowd_envelope(t, duration, 0.3f, 0.4f);
    // Runs between 0 and 1. At 0 the arms are furthest in, at -10 degrees, and at 1 they are open
    // at 8 degrees.
    float clap = 0.5f + 0.5f * crowd_wave(t, 0.33f);
    p->mEuler[J_L_SHOULDER][0] = -60.f * e;
    p->mEuler[J_R_SHOULDER][0] = -60.f * e;
    p->mEuler[J_L_SHOULDER][2] = (-10.f + 18.f * clap) * e;
    p->mEuler[J_R_SHOULDER][2] = (10.f - 18.f * clap) * e;
    p->mEuler[J_L_ELBOW][0] = -55.f * e;
    p->mEuler[J_R_ELBOW][0] = -55.f * e;
    p->mEuler[J_L_ELBOW][2] = -25.f * e;
    p->mEuler[J_R_ELBOW][2] = 25.f * e;
    p->mEuler[J_HEAD][0] = 6.f * crowd_wave(t, 0.66f) * e;
}

static void pose_groan(float t, float duration, CrowdPose* p)
{
    float e = crowd_envelope(t, duration, 0.4f, 0.6f);
    // Hands to the head, slumping, shaking it.
    p->mEuler[J_L_SHOULDER][2] = 140.f * e;
    p->mEuler[J_R_SHOULDER][2] = -140.f * e;
    p->mEuler[J_L_SHOULDER][0] = -35.f * e;
    p->mEuler[J_R_SHOULDER][0] = -35.f * e;
    // Adds to the raised upper arm: 140 + 115 = 255 degrees, which points the forearm inwards to
    // the head. The sign is the opposite of the one used for hands on the hips.
    p->mEuler[J_L_ELBOW][2] = 115.f * e;
    p->mEuler[J_R_ELBOW][2] = -115.f * e;
    p->mEuler[J_CHEST][0] = 14.f * e;
    p->mEuler[J_HEAD][0] = 18.f * e;
    p->mEuler[J_HEAD][1] = 12.f * crowd_wave(t, 0.9f) * e;
}

static void pose_shrug(float t, float duration, CrowdPose* p)
{
    float e = crowd_envelope(t, duration, 0.3f, 0.5f);
    p->mEuler[J_L_SHOULDER][2] = 32.f * e;
    p->mEuler[J_R_SHOULDER][2] = -32.f * e;
    p->mEuler[J_L_ELBOW][0] = -80.f * e;
    p->mEuler[J_R_ELBOW][0] = -80.f * e;
    p->mEuler[J_CHEST][0] = 6.f * e;
    p->mEuler[J_HEAD][1] = 22.f * crowd_wave(t, 0.7f) * e;
    // A steady tilt to one side, while the turn about y swings back and forth.
    p->mEuler[J_HEAD][2] = 9.f * e;
}

struct CrowdSequence {
    // Serves as both file name and name of the animation inside it.
    const char* mpFile;
    float mDuration;
    bool mbCyclic;
    CrowdPoseFn mpPose;
};

// kit_crowd_add_member repeats these file names in its state lists, so a renamed file has to be
// changed there too.
static const CrowdSequence sSequences[] = {
    { "crowd_idle.dsq", 4.0f, true, pose_idle },
    { "crowd_idle2.dsq", 5.0f, true, pose_idle2 },
    { "crowd_cheer.dsq", 2.4f, false, pose_cheer },
    { "crowd_clap.dsq", 2.0f, false, pose_clap },
    { "crowd_groan.dsq", 2.6f, false, pose_groan },
    { "crowd_shrug.dsq", 2.0f, false, pose_shrug },
};

// Combines the turns as qz * qy * qx: x acts first and z last. The arm poses depend on this; in
// the clap the arm is lifted forward before it swings sideways.
static void crowd_euler_quat(const float* p_deg, float* p_q)
{
    float qx[4], qy[4], qz[4], t[4];
    kit_quat_axis(qx, 1.f, 0.f, 0.f, p_deg[0]);
    kit_quat_axis(qy, 0.f, 1.f, 0.f, p_deg[1]);
    kit_quat_axis(qz, 0.f, 0.f, 1.f, p_deg[2]);
    kit_quat_mul(t, qy, qx);
    kit_quat_mul(p_q, qz, t);
}

// A sequence file: the skeleton's nodes (bind translations of the first
// figure; only rotations and the root's rise are animated) and one
// animation sampled 15 times a second.
static bool crowd_write_sequence(DatakitContext* p_ctx, const CrowdSequence* p_seq)
{
    CrowdBody body;
    crowd_body(&sFigures[0], &body);
    KitShape shape;
    kit_shape_init(&shape);
    int nodes[J_COUNT];
    for (int i = 0; i < J_COUNT; i++) {
        KitVec parent = sJoints[i].mParent >= 0 ? body.mJoint[sJoints[i].mParent] : KitVec{ 0.f, 0.f, 0.f };
        float t[3] = { body.mJoint[i].mX - parent.mX, body.mJoint[i].mY - parent.mY, body.mJoint[i].mZ - parent.mZ };
        // Uses the same names and the same unrotated bind pose as the figures, so a rotation
        // recorded here means the same on each of them.
        nodes[i] = kit_shape_node(&shape, sJoints[i].mpName, sJoints[i].mParent >= 0 ? nodes[sJoints[i].mParent] : -1, t,
                                  nullptr);
    }
    GltfWriter* p_w = kit_shape_writer(&shape);
    int anim = gltf_writer_add_animation(p_w, p_seq->mpFile, p_seq->mbCyclic);
    // One key more than there are intervals, so that the last key falls on the end: 4.0 s gives 61
    // keys, 2.6 s gives 40. Rounding protects against products that land just under a whole
    // number.
    int keys = (int)lroundf(p_seq->mDuration * 15.f) + 1;
    std::vector<float> times((size_t)keys);
    std::vector<CrowdPose> poses((size_t)keys);
    for (int k = 0; k < keys; k++) {
        times[(size_t)k] = p_seq->mDuration * (float)k / (float)(keys - 1);
        // Clears the pose first, because pose functions leave the joints they do not move
        // untouched.
        poses[(size_t)k] = CrowdPose();
        p_seq->mpPose(times[(size_t)k], p_seq->mDuration, &poses[(size_t)k]);
    }
    bool b_ok = true;
    for (int i = 0; i < J_COUNT; i++) {
        bool b_moves = false;
        for (const CrowdPose& pose : poses)
            b_moves = b_moves || pose.mEuler[i][0] != 0.f || pose.mEuler[i][1] != 0.f || pose.mEuler[i][2] != 0.f;
        // A joint at rest throughout is left out, and its node keeps the bind rotation.
        if (!b_moves) continue;
        std::vector<float> rot((size_t)keys * 4);
        for (int k = 0; k < keys; k++) crowd_euler_quat(poses[(size_t)k].mEuler[i], &rot[(size_t)k * 4]);
        // The call stands before `&& b_ok`, so the remaining channels are still added after one
        // has failed.
        b_ok = gltf_writer_add_channel(p_w, anim, nodes[i], GLTF_PATH_ROTATION, times.data(), keys, rot.data(), false) &&
               b_ok;
    }
    // The channel replaces the root's translation. That works with the bare rise because the
    // root's bind position is zero.
    std::vector<float> lift((size_t)keys * 3, 0.f);
    bool b_lifts = false;
    for (int k = 0; k < keys; k++) {
        lift[(size_t)k * 3 + 1] = poses[(size_t)k].mLift;
        b_lifts = b_lifts || poses[(size_t)k].mLift != 0.f;
    }
    // Of the poses here only the cheer sets a rise, so the other files carry no translation
    // channel.
    if (b_lifts) {
        b_ok = gltf_writer_add_channel(p_w, anim, nodes[J_ROOT], GLTF_PATH_TRANSLATION, times.data(), keys, lift.data(),
                                       false) && b_ok;
    }
    std::string path = std::string(KIT_DIR_CROWD) + p_seq->mpFile;
    b_ok = kit_shape_write(p_ctx, &shape, path.c_str()) && b_ok;
    kit_shape_free(&shape);
    return b_ok;
}

// Writes all figures, then all sequences. Each call comes before `&& b_ok`, so one failure is
// reported at the end without stopping the files that follow.
static bool datakit_crowd(DatakitContext* p_ctx)
{
    bool b_ok = true;
    for (const CrowdFigure& figure : sFigures) b_ok = crowd_write_figure(p_ctx, &figure) && b_ok;
    for (const CrowdSequence& seq : sSequences) b_ok = crowd_write_sequence(p_ctx, &seq) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(crowd, datakit_crowd);

// Puts one spectator into a scene by referring to files the generator writes. A figure number
// outside the table adds nothing and reports nothing.
void kit_crowd_add_member(ParserVar* p_scene, int figure, float x, float z, float yaw_degrees, float speed)
{
    if (figure < 0 || figure >= NUM_FIGURES) return;
    const CrowdFigure* p_fig = &sFigures[figure];
    // The shape's origin is between the feet, so the object can stand directly at floor height.
    ParserVar* p_object = kit_scene_object(p_scene, p_fig->mpName, x, KIT_FLOOR_Y, z, 0.f, yaw_degrees, 0.f);
    ParserVar* p_kind = kit_scene_kind(p_object);
    std::string shape = std::string(p_fig->mpName) + ".dts";
    ParserVar* p_graphics = kit_scene_graphics(p_kind, KIT_DATA(KIT_DIR_CROWD), shape.c_str(), nullptr);
    // About half the figure's height: the top of the head is at 1.56 + 0.10 + 0.12 = 1.78 times
    // mHeight.
    kit_og_vector(p_graphics, "PivotToVisualCenter", 0.f, 0.9f * p_fig->mHeight, 0.f);
    kit_shadow_add_blob(p_kind, 0.38f);
    // Each list ends with a null pointer in place of a count.
    static const char* const sIdle[] = { "crowd_idle.dsq", "crowd_idle2.dsq", nullptr };
    static const char* const sGood[] = { "crowd_cheer.dsq", "crowd_clap.dsq", nullptr };
    static const char* const sBad[] = { "crowd_groan.dsq", "crowd_shrug.dsq", nullptr };
    // The caller's speed affects only the idle loop. Good and Bad run at speed 1 and so keep the
    // durations given in sSequences; they name "Idle" as the state that follows, while Idle itself
    // names none.
    kit_scene_state(p_kind, "Idle", KIT_DATA(KIT_DIR_CROWD), sIdle, speed, 1, nullptr, 0.f);
    kit_scene_state(p_kind, "Good", KIT_DATA(KIT_DIR_CROWD), sGood, 1.f, 0, "Idle", 0.5f);
    kit_scene_state(p_kind, "Bad", KIT_DATA(KIT_DIR_CROWD), sBad, 1.f, 0, "Idle", 0.5f);
    kit_og_string(p_object, "StartState", "Idle");
}
