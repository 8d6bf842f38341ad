// Shared by the tests that drive the real rytmoclicker_pa library.
#pragma once
#include <QFile>
#include <gtest/gtest.h>

#include "appcode/utils/clickers/modules.h"

#define RVX_REQUIRE_REAL_PA()                                                                             \
    do {                                                                                                  \
        if (!QFile::exists(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR "/librytmoclicker_pa.so")))              \
            GTEST_SKIP() << "librytmoclicker_pa.so is not built beside the program";                       \
        ::rvx::ClickerModules::set_search_dir(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR));                    \
    } while (0)
