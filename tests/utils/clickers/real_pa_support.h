// Shared by the tests that drive the real rytmoclicker_pa library.
#pragma once
#include <QLibrary>
#include <gtest/gtest.h>

#include "appcode/utils/clickers/modules.h"

namespace rvx::test {
inline QString real_pa_dir() { return QStringLiteral(RVX_RYTMOCLICKER_PA_DIR); }
}  // namespace rvx::test

#define RVX_SKIP_WITHOUT_REAL_PA()                                                                        \
    if (!QLibrary(::rvx::test::real_pa_dir() + "/rytmoclicker_pa").load())                                \
    GTEST_SKIP() << "the rytmoclicker_pa library is not built beside the program"

// In a test body: skips without the library, else searches its folder until the test ends.
#define RVX_REQUIRE_REAL_PA()                                                                             \
    RVX_SKIP_WITHOUT_REAL_PA();                                                                           \
    const ::rvx::ScopedModuleFolder rvx_real_pa_folder(::rvx::test::real_pa_dir())
