// What the message line shows now, read under its lock: tests compare it
// with the texts the program must show.
#pragma once

#include <string>

namespace test {

std::string informationText();
std::string errorText();

} // namespace test
