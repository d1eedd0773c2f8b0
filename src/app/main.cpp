// The holdout executable: parses the command line and hands over to RunApp.
#include <iostream>

#include "app/app.h"

int main(int argc, char** argv) {
  holdout::AppOptions options;
  if (auto exitCode = holdout::ParseCommandLine(argc, argv, &options, std::cout, std::cerr)) return *exitCode;
  return holdout::RunApp(options, holdout::GameBootHooks(), std::cout, std::cerr);
}
