// Drawing a shape instance's detail level with the system's per-draw
// settings: material set-up per material group, display lists for rigid
// meshes, processor skinning for skinned ones, and the environment modes
// (cube-map reflection through texture unit 1, or a sphere map).
#pragma once

struct TSShapeInstance;

enum TSEnvMode { TS_ENV_NONE = 0, TS_ENV_CUBE_MAP = 1, TS_ENV_SPHERE_MAP = 2 };

// The engine's render of one detail level (this runtime has one per file).
void ts_render_detail(TSShapeInstance* p_instance, int detail, float intra_detail, float scale);

// The steps of a draw, for drawing code and tests: begin sets the module
// state and the environment mode, material sets one material up (only when
// it differs from the last), end switches the environment unit off and puts
// back the GL state saved at begin.
void ts_render_begin(TSShapeInstance* p_instance, int detail);
void ts_render_material(int material_index);
void ts_render_end(void);
TSEnvMode ts_render_env_mode(void);

// The environment mode a draw of that detail level would use.
TSEnvMode ts_render_choose_env(const TSShapeInstance* p_instance, int detail);
// Alpha-test reference of a material name: "aa_0".."aa_8" give 0 to 0.8,
// another "aa_" name 0.9, any other name 0.25.
float ts_material_alpha_ref(const char* p_name);
