// Start-up, main loop and shutdown of the cabinet program.
#pragma once
int main_run(int argc, char** argv);
