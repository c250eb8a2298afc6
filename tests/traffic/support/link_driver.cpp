// The simulator link's test driver (tests/sim_link/support) built into this
// suite too, so that the end-to-end test drives the embedded simulator the
// way the link's own tests do.
#include "../../sim_link/support/link_test.cpp"
