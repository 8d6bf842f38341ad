// Engine choice: device kind x preference legacy_clicker_engine -> engine, loading only its module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "appcode/utils/clickers/get_best_clicker.h"
#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/clickers/modules.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"

using namespace rvx;
using namespace rvx::test;

namespace {

struct ChoiceCase {
    std::string device;
    bool legacy;
    std::string engine;  // name() of the engine chosen
    std::string module;  // the only module loaded, or empty
};

class EngineChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // A change of folder forgets the modules loaded, so each case starts with none.
    ScopedModuleFolder folder{RVX_FAKE_CLICKER_DIR};
    ScopedSoundPlayerFactory players{[] { return std::make_shared<RecordingSoundPlayer>(); }};
    RecordingSampleReader reader;
};

TEST_P(EngineChoiceTest, ChoosesByPreferenceThenDeviceAndLoadsOnlyThatModule) {
    const ChoiceCase& c = GetParam();
    TestApp app(c.device);
    app.app.preferences = Json{{"legacy_clicker_engine", c.legacy}};
    std::shared_ptr<RytmoClickerBase> engine = get_best_clicker();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->name(), c.engine);
    for (const char* module : {"rytmoclicker_pa", "rytmoclicker_aaudio", "rytmoclicker_apple"})
        EXPECT_EQ(ClickerModules::is_loaded(module), c.module == module) << module;
    // Again while held: the same engine, ready to start at once.
    EXPECT_EQ(get_best_clicker().get(), engine.get());
    engine->start(120, {2, 1, 1, 1}, 4);
    engine->stop();
    engine->destroy();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineChoiceTest,
    ::testing::Values(ChoiceCase{"linux", false, "PortAudio Rytmoclicker", "rytmoclicker_pa"},
                      ChoiceCase{"macos", false, "PortAudio Rytmoclicker", "rytmoclicker_pa"},
                      ChoiceCase{"windows", false, "PortAudio Rytmoclicker", "rytmoclicker_pa"},
                      ChoiceCase{"raspberry", false, "PortAudio Rytmoclicker", "rytmoclicker_pa"},
                      ChoiceCase{"android", false, "AAUDIO Rytmoclicker", "rytmoclicker_aaudio"},
                      ChoiceCase{"ios", false, "IOS Rytmoclicker", "rytmoclicker_apple"},
                      ChoiceCase{"Linux", false, "Legacy Rytmoclicker", ""},
                      ChoiceCase{"", false, "Legacy Rytmoclicker", ""},
                      ChoiceCase{"linux", true, "Legacy Rytmoclicker", ""},
                      ChoiceCase{"android", true, "Legacy Rytmoclicker", ""},
                      ChoiceCase{"raspberry", true, "Legacy Rytmoclicker", ""},
                      ChoiceCase{"ios", true, "Legacy Rytmoclicker", ""}),
    [](const auto& info) {
        std::string device = info.param.device.empty() ? "empty" : info.param.device;
        return device + (info.param.legacy ? "_legacy" : "") + "_" + std::to_string(info.index);
    });

TEST(EngineChoice, MissingModuleReachesTheCallerWithoutFallingBack) {
    TestApp app("linux");
    QTemporaryDir empty;
    const ScopedModuleFolder folder(empty.path());
    StdoutCapture out;
    EXPECT_THROW(get_best_clicker(), BackendLoadError);
    EXPECT_NE(out.text().find("============ no rytmoclicker_pa module ============"), std::string::npos);
}

}  // namespace
