#pragma once
// Numbers written the shortest way that reads back the same ("-1.5", "3.5", "2").
#include <string>

namespace ws {

std::string ShortestNumber(double value);

} // namespace ws
