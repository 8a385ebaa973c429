/*
 * Ignores SIGXFSZ for the whole process, so oversized writes return errors.
 */
#include "shell/process_start.h"

#include <csignal>

namespace durazid {

void prepareProcessForWrites() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace durazid
