// SHADOW_DYNAMIC_RASTER: stored with its shadow level of detail.
#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/scene/shadow_object.h"

// Makes, fills and frees the record that holds a shadow's raster size. The default is set both on
// creation and before reading, so a record that gives no RasterSize ends up with it.
SHADOW_DYNAMIC_RASTER* shadow_dynamic_raster_initializer_new(void)
{
    SHADOW_DYNAMIC_RASTER* p_raster = MEM_NEW(SHADOW_DYNAMIC_RASTER);
    if (p_raster != nullptr) p_raster->RasterSize = SHADOW_DEFAULT_RASTER_SIZE;
    return p_raster;
}

void shadow_dynamic_raster_initializer_init(SHADOW_DYNAMIC_RASTER* p_dynamic_raster_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_dynamic_raster_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // Set again so that a record filled a second time does not keep the size from the first.
    p_dynamic_raster_init->RasterSize = SHADOW_DEFAULT_RASTER_SIZE;
    parser_var_get_int(&p_dynamic_raster_init->RasterSize, p_init_var, "RasterSize");
    parser_var_report_unused(p_init_var);
}

void shadow_dynamic_raster_initializer_delete(SHADOW_DYNAMIC_RASTER* p_dynamic_raster_init)
{
    ASSERT(p_dynamic_raster_init != NULL);
    if (p_dynamic_raster_init != nullptr) MEM_FREE(p_dynamic_raster_init);
}
