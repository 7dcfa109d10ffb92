// Registers the end of run of the facade's tests.
#include "ApoyoFachada.h"

namespace {
[[maybe_unused]] ::testing::Environment* const entorno =
    ::testing::AddGlobalTestEnvironment(new apoyo::EntornoDemo);
} // namespace
