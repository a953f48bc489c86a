// velumo-sim: runs Velumo on a simulated desk and prints what happens, one JSON object a line.
#include <iostream>

#include "Replay.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = velumo_sim::ParseArguments(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "velumo-sim: " << *error << "\n";
    return 2;
  }
  velumo_sim::Replay(std::get<velumo_sim::Scenario>(parsed), std::cout);
  return 0;
}
