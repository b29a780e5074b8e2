// The shape runtime's per-frame work on the processor: reading a shape,
// animating the nodes of an instance (one thread, two blended threads, with
// the saved-pose blend) and skinning the test shape's arm.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/engine_ext/graphics_core.h"
#include "graphics/engine_ext/ts_pose.h"
#include "graphics/engine_ext/ts_skinning.h"
#include "graphics/render/graphics_test_shape.h"
#include "platform/engine/ts_shape.h"
#include "platform/engine/ts_shape_instance.h"

// Both benchmarks work on one test shape, built in memory on the first call and kept for the rest
// of the run, so its construction stays out of their timed loops. That first call also installs
// the engine extensions before building the shape, so code that needs either one goes through here
// first.
static std::vector<unsigned char>& bench_shape_bytes(void)
{
    static std::vector<unsigned char> s_bytes;
    if (s_bytes.empty()) {
        graphics_core_install_extensions();
        graphics_test_shape_build(&s_bytes);
    }
    return s_bytes;
}

static void BM_ShapeRead(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = bench_shape_bytes();
    for (auto _ : state) {
        // The free is inside the loop, so the figure is for a read and a free together.
        TSShape* p_shape = ts_shape_read(bytes.data(), bytes.size(), "data/models/test/test_shape.dts");
        benchmark::DoNotOptimize(p_shape);
        ts_shape_free(p_shape);
    }
}
BENCHMARK(BM_ShapeRead);

static void BM_AnimateAndSkin(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = bench_shape_bytes();
    TSShape* p_shape = ts_shape_read(bytes.data(), bytes.size(), "data/models/test/test_shape.dts");
    TSShapeInstance* p_inst = ts_instance_new(p_shape, false);
    int threads = (int)state.range(0);
    TSThread* p_threads[2] = { nullptr, nullptr };
    for (int t = 0; t < threads; t++) {
        p_threads[t] = ts_instance_add_thread(p_inst);
        ts_thread_set_sequence(p_inst, p_threads[t], 0);
        // Two threads share the weight equally, 0.5 each; a lone thread takes all of it.
        ts_thread_set_weight(p_threads[t], threads == 2 ? 0.5f : 1.f);
    }
    // The pose is animated once before it is saved, so that the save has a computed pose to take.
    if (threads == 2) {
        ts_instance_animate(p_inst);
        ts_pose_save(p_inst);
        ts_pose_set_blend(p_inst, 0.3f);
    }
    const TSMesh* p_arm = &p_shape->mpMeshes[0];
    float time = 0.f;
    for (auto _ : state) {
        time += 1.f / 60.f;
        // Both threads play sequence 0, the second at twice the time: 1/60 and 2/60 s in the first
        // pass.
        for (int t = 0; t < threads; t++) ts_thread_set_time(p_inst, p_threads[t], time * (float)(t + 1));
        ts_instance_animate(p_inst);
        const float* p_verts = nullptr;
        const float* p_normals = nullptr;
        ts_skin_mesh(p_inst, p_arm, &p_verts, &p_normals);
        benchmark::DoNotOptimize(p_verts);
    }
    // The instance and p_arm refer to the shape, so the shape goes last.
    ts_instance_delete(p_inst);
    ts_shape_free(p_shape);
}
BENCHMARK(BM_AnimateAndSkin)->Arg(1)->Arg(2);

BENCHMARK_MAIN();
