// The traffic library's first unit: builds the record header on its own, so
// that it stays self-contained.
#include "traffic/ai_aircraft.h"
