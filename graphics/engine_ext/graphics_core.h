// The engine services as the game starts them: the graphics library installs
// its extensions into the engine stand-in (platform/engine/engine_ext.h),
// then starts the engine's services in their fixed order.
#pragma once

// Installs the extensions without starting the services (the start-up does
// it first; tools and tests that use the shape runtime alone call it).
void graphics_core_install_extensions(void);

int  graphics_core_startup(void);
void graphics_core_shutdown(void);
bool graphics_core_is_started(void);
