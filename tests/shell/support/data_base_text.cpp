// The core suite's data-base builder, built into this suite too, so that the
// start-up tests serve a data base the way the core's own tests write one.
#include "../../core/support/data_base_text.cpp"
