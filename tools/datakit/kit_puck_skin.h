// The pucks' cap skins ("textures/<COLOUR><decal + 1>.png"), painted at any
// size: the team colour with its decal. The colour choice shows them too.
#pragma once

struct KitImage;

void kit_puck_skin_paint(KitImage* p_img, int colour, int decal, int size);
