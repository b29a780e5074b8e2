// Fades through black or white that hide every mode and submode change.
#pragma once

#define FADE_STEP 0.05f

void fade_out_start(int type);
void fade_out_step(void);
bool fade_out_done(void);
void fade_in_start(int type);
void fade_in_step(void);
bool fade_in_done(void);
// Inside the second 2D pass, after the submode's 2D draw.
void fade_draw(void);

// Current strength of the fade quad (0 clear, 1 full) and phase (1 out, 2 in).
float fade_get_alpha(void);
int fade_get_phase(void);
