# The simulation benchmark runs the same eight-disc break in Box2D beside our
# own physics when Debian's libbox2d-dev is installed (benchmarks only).
find_package(box2d QUIET)
if(box2d_FOUND)
  target_link_libraries(bench_sim PRIVATE box2d::box2d)
  target_compile_definitions(bench_sim PRIVATE SIM_BENCH_BOX2D=1)
endif()
