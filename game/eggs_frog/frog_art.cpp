// Not built yet: the frog shows its resting picture until its sliding frames are drawn.
#include "game/eggs_frog/frog_art.h"

Sprite frog_come_in_frame(int, std::uint8_t, int) { return FROG_SET_A[0].data(); }
Sprite frog_go_out_frame(int, std::uint8_t, int) { return FROG_SET_A[0].data(); }
