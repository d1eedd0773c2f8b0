// The holdout executable: parses the command line and hands over to RunApp.
#include <exception>
#include <iostream>

#include "app/app.h"

int main(int argc, char** argv) {
  holdout::AppOptions options;
  if (auto exitCode = holdout::ParseCommandLine(argc, argv, &options, std::cout, std::cerr)) return *exitCode;
  try {
    return holdout::RunApp(options, holdout::GameBootHooks(), std::cout, std::cerr);
  } catch (const std::exception& e) {
    // A run that dies of an error must not look like one that passed.
    std::cerr << "holdout: stopped by an error: " << e.what() << "\n";
    return 1;
  }
}
