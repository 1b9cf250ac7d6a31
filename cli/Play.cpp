#include "cli/Commands.h"

#include <iostream>

namespace velkaro::cli {

int PlayMovie(const std::string& swfPath, const PlayOptions&) {
    std::cerr << "velkaro: error: playing movies is not built yet (" << swfPath << ")\n";
    return 1;
}

} // namespace velkaro::cli
