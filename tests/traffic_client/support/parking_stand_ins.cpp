// The traffic suite's stand-ins of the parking functions not yet in the
// program, built into this suite too: the Traffic Reader's tests link the
// intake, which reaches the motion.
#include "../../traffic/support/parking_stand_ins.cpp"
