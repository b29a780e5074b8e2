// Shared by the test mode and the setup wizard.
#pragma once

struct TestModeGameCalls;

// The installed game calls (never null; members may be).
const TestModeGameCalls* test_mode_game_calls(void);
