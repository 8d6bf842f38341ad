// Shared by the tests that drive the real rytmoclicker_pa library.
#pragma once
#include <QLibrary>
#include <gtest/gtest.h>

#include "appcode/utils/clickers/modules.h"

#define RVX_REQUIRE_REAL_PA()                                                                             \
    do {                                                                                                  \
        if (!QLibrary(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR "/rytmoclicker_pa")).load())                  \
            GTEST_SKIP() << "the rytmoclicker_pa library is not built beside the program";                 \
        ::rvx::ClickerModules::set_search_dir(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR));                    \
    } while (0)
