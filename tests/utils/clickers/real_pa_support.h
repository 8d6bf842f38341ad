// Shared by the tests that drive the real rytmoclicker_pa library.
#pragma once
#include <QLibrary>
#include <gtest/gtest.h>

#include <vector>

#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clickers/modules.h"

namespace rvx::test {
inline QString real_pa_dir() { return QStringLiteral(RVX_RYTMOCLICKER_PA_DIR); }

// Starts engine for a test about a machine without an output: true when it found one after all
// (the engine is then stopped and destroyed, and the caller skips), false when it cannot play.
inline bool starts_with_an_output(RytmoClickerNative& engine, int bpm, const std::vector<int>& clicks, int division) {
    engine.start(bpm, clicks, division);
    if (!engine.output_ok()) return false;
    engine.stop();
    engine.destroy();
    return true;
}
}  // namespace rvx::test

#define RVX_SKIP_WITHOUT_REAL_PA()                                                                        \
    if (!QLibrary(::rvx::test::real_pa_dir() + "/rytmoclicker_pa").load())                                \
    GTEST_SKIP() << "the rytmoclicker_pa library is not built beside the program"

// In a test body: skips without the library, else searches its folder until the test ends.
#define RVX_REQUIRE_REAL_PA()                                                                             \
    RVX_SKIP_WITHOUT_REAL_PA();                                                                           \
    const ::rvx::ScopedModuleFolder rvx_real_pa_folder(::rvx::test::real_pa_dir())
