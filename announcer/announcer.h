// The spoken announcer: a queue of speech clips played by its own thread.
#pragma once

void announcer_startup(void);
