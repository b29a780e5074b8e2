// Filling a high-score entry from a finished game: declared with the lists in
// records/high_score.h; this name stays for the play modes that include it.
#pragma once

#include "records/high_score.h"
