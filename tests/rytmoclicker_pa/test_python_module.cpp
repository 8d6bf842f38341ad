// The built Python module, imported into an embedded Debian python3: argument conversion, type
// errors, signatures, copies, and stopping or releasing from Python while reports want the lock.
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include <cstdlib>

#include "rytmoclicker_pa.h"
#include "support/test_support.h"

namespace py = pybind11;
using namespace py::literals;

namespace {

// Runs once around the whole test program: googletest calls SetUp before the first test and
// TearDown after the last, so all tests share one interpreter and one imported module.
class Interpreter : public ::testing::Environment {
public:
    void SetUp() override {
        // An unpaced null device, so initializeAudio opens a real stream without a sound card.
        rvx::test::use_alsa_default("pcm.!default { type null }");
        // The process id makes the server name one that no running JACK server is likely to have,
        // so opening the audio library does not reach a real server on the host.
        setenv("JACK_DEFAULT_SERVER", ("rvx-absent-" + std::to_string(getpid())).c_str(), 1);
        interpreter_ = std::make_unique<py::scoped_interpreter>();
        // Index 0 puts the build directory ahead of the other import paths, so an installed module
        // of the same name cannot be picked up instead.
        py::module_::import("sys").attr("path").attr("insert")(0, rvx::test::build_dir().toStdString() + "/python");
    }
    // Finalizes Python at a known point. The fixtures, whose members hold Python objects, are gone
    // by then.
    void TearDown() override { interpreter_.reset(); }

private:
    std::unique_ptr<py::scoped_interpreter> interpreter_;
};
// Registration happens during static initialization, before the tests run. googletest takes
// ownership of the pointer, so nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Interpreter);

// Gives each test its own namespace and its own engine, named e, so no setting carries over from
// one test to the next. Statements run through py::exec with ns as their globals, and names one
// statement defines stay visible to later ones in the same test.
class PythonModule : public ::testing::Test {
protected:
    void SetUp() override {
        module = py::module_::import("rytmoclicker_pa");
        ns = py::dict("rytmoclicker_pa"_a = module);
        py::exec("e = rytmoclicker_pa.RytmoclickerPA()", ns);
    }
    // Closes the audio while e is still bound, then drops the name. This runs after tests that
    // never opened a stream too, so destroyAudio has to accept that.
    void TearDown() override { py::exec("e.destroyAudio()\ndel e", ns); }
    // Refers to the object Python owns, without a copy. The reference is valid only while e stays
    // bound in ns.
    rvx::RytmoclickerPA& engine() { return ns["e"].cast<rvx::RytmoclickerPA&>(); }
    // Runs a statement; returns the text of the TypeError it raised, or "" when it raised none.
    std::string type_error_of(const std::string& code) {
        try {
            py::exec(code, ns);
        } catch (py::error_already_set& err) {
            // Any other exception leaves the helper and fails the test, so it cannot pass for a
            // refused argument.
            if (!err.matches(PyExc_TypeError)) throw;
            return py::str(err.value()).cast<std::string>();
        }
        return "";
    }

    py::module_ module;
    // The default constructor already creates a Python dict, so a fixture can only be built once
    // the interpreter runs.
    py::dict ns;
};

struct Conversion {
    const char* code;
    bool accepted;
};
class ArgumentConversion : public PythonModule, public ::testing::WithParamInterface<Conversion> {};

TEST_P(ArgumentConversion, AcceptsOrRaisesTheBindingsTypeError) {
    // Defined anew for each row, because every row starts with a fresh namespace.
    py::exec("import decimal\nclass Index:\n    def __index__(self): return 7\n", ns);
    const std::string error = type_error_of(GetParam().code);
    if (GetParam().accepted) {
        EXPECT_EQ(error, "");
    } else {
        // The wording is checked as well, so a TypeError raised for some other reason does not
        // count as a refusal by the binding.
        EXPECT_NE(error.find("incompatible function arguments"), std::string::npos) << error;
    }
}

// The numeric rows sit on either side of the integer widths: 65535 fits 16 bits and 70000 does
// not, 255 fits 8 bits and 256 or a pattern element of 300 does not. Decimal passes through its
// integer conversion, while a float is refused even when whole. Strings and bytes are refused as
// lists although Python can iterate over them. The last two rows pass a plain object as self.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentConversion,
    ::testing::Values(
        Conversion{"e.setBPM(120)", true}, Conversion{"e.setBPM(65535)", true}, Conversion{"e.setBPM(True)", true},
        Conversion{"e.setBPM(Index())", true}, Conversion{"e.setBPM(decimal.Decimal(90))", true},
        Conversion{"e.setBPM(120.0)", false}, Conversion{"e.setBPM(-1)", false}, Conversion{"e.setBPM(70000)", false},
        Conversion{"e.setBPM('120')", false}, Conversion{"e.setDivision(255)", true},
        Conversion{"e.setDivision(256)", false}, Conversion{"e.setDivision(4.0)", false},
        Conversion{"e.setClicks([2, 1, 1, 1])", true}, Conversion{"e.setClicks((2, 1, 1))", true},
        Conversion{"e.setClicks(range(3))", true}, Conversion{"e.setClicks([])", true},
        Conversion{"e.setClicks([1, 300])", false}, Conversion{"e.setClicks([1, 2.0])", false},
        Conversion{"e.setClicks('2111')", false}, Conversion{"e.setClicks(b'\\x02\\x01')", false},
        Conversion{"e.setClicks(5)", false}, Conversion{"e.assignFloatAudio(1, [0, 1])", true},
        Conversion{"e.assignFloatAudio(1, (0.5, -0.5))", true}, Conversion{"e.assignFloatAudio(256, [0.0])", false},
        Conversion{"e.assignFloatAudio(1, [0.5, 'x'])", false}, Conversion{"e.assignFloatAudio(1, 'ab')", false},
        Conversion{"e.setCallback(print)", true}, Conversion{"e.setCallback(lambda p, s: None)", true},
        Conversion{"e.setCallback(None)", false}, Conversion{"e.setCallback(42)", false},
        Conversion{"e.initializeAudio(False)", true}, Conversion{"e.initializeAudio(None)", true},
        Conversion{"e.initializeAudio(0)", true}, Conversion{"e.initializeAudio('yes')", false},
        Conversion{"rytmoclicker_pa.RytmoclickerPA.startMetronome(object())", false},
        Conversion{"rytmoclicker_pa.RytmoclickerBase.setBPM(object(), 120)", false}));

TEST_F(PythonModule, RefusedValuesLeaveTheEngineUnchanged) {
    // Accepted values go in first, so that the checks below can tell an untouched engine from one
    // that was partly overwritten.
    py::exec("e.setBPM(150)\ne.setClicks([3, 2])\ne.assignFloatAudio(1, [0.25])", ns);
    // Some lists begin with a valid element. Were [1, 300] written element by element, clicks()[0]
    // would become 1 instead of 3, and [0.5, 'x'] would leave 0.5 in the slot instead of 0.25.
    for (const char* code : {"e.setBPM(120.0)", "e.setBPM(-1)", "e.setBPM(70000)", "e.setClicks([1, 300])",
                             "e.setClicks('2111')", "e.assignFloatAudio(256, [0.0])",
                             "e.assignFloatAudio(1, [0.5, 'x'])"}) {
        EXPECT_NE(type_error_of(code), "") << code;
    }
    EXPECT_EQ(engine().framesPerClick(), 19200u);
    EXPECT_EQ(engine().clickCount(), 2);
    EXPECT_EQ(engine().clicks()[0], 3);
    EXPECT_EQ(engine().soundSlot(1)[0], 0.25f);
}

TEST_F(PythonModule, ConvertedValuesReachTheEngine) {
    // Covers conversions that change the type on the way: True arrives as 1, Index() as 8, a tuple
    // as three clicks and integers as floats.
    py::exec("class Index:\n    def __index__(self): return 8\n"
             "e.setBPM(True)\ne.setDivision(Index())\ne.setClicks((2, 1, 1))\ne.assignFloatAudio(1, [0, 1])",
             ns);
    EXPECT_EQ(engine().bpm(), 1);
    EXPECT_EQ(engine().division(), 8);
    EXPECT_EQ(engine().clickCount(), 3);
    EXPECT_EQ(engine().soundSlot(1)[0], 0.0f);
    EXPECT_EQ(engine().soundSlot(1)[1], 1.0f);
    EXPECT_EQ(engine().framesPerClick(), 144000u);  // 1 bpm × 8: the longest click

    py::exec("e.initializeAudio(None)", ns);
    EXPECT_FALSE(engine().debugEnabled());
    EXPECT_TRUE(engine().streamOpen());
    // Initializes a second time while the first stream is open. 2 counts as true, so the debug
    // flag has to follow the newer argument.
    py::exec("e.initializeAudio(2)", ns);
    EXPECT_TRUE(engine().debugEnabled());
}

TEST_F(PythonModule, ListsAreCopiedAndTheCallableKept) {
    // Each list is altered after it was handed over. An engine that still looked at the Python
    // list would show 3 as its first click and a count of 5.
    py::exec("clicks = [2, 1, 1, 1]\ne.setClicks(clicks)\nclicks[0] = 3\nclicks.append(3)\n"
             "wave = [0.5]\ne.assignFloatAudio(2, wave)\nwave[0] = 0.9\n"
             "def cb(p, s): pass\ne.setCallback(cb)\n",
             ns);
    EXPECT_EQ(engine().clicks()[0], 2);
    EXPECT_EQ(engine().clickCount(), 4);
    EXPECT_EQ(engine().soundSlot(2)[0], 0.5f);
    // Taken before the refused None and compared only at the end, so one check covers both the
    // refusal and the repeated callable.
    const auto before = engine().callback();
    EXPECT_NE(type_error_of("e.setCallback(None)"), "");
    py::exec("e.setCallback(cb)", ns);  // the same callable again changes nothing
    EXPECT_EQ(engine().callback(), before);
}

TEST_F(PythonModule, ClassesSignaturesAndConstructors) {
    EXPECT_TRUE(module.doc().is_none());
    // dir() returns sorted names, so the exact comparison does not depend on the order in which
    // the module registers its classes.
    py::list names = py::eval("[n for n in dir(rytmoclicker_pa) if not n.startswith('__')]", ns);
    EXPECT_EQ(names.cast<std::vector<std::string>>(), (std::vector<std::string>{"RytmoclickerBase", "RytmoclickerPA"}));

    const std::string no_ctor = type_error_of("rytmoclicker_pa.RytmoclickerBase()");
    EXPECT_NE(no_ctor.find("No constructor defined!"), std::string::npos) << no_ctor;
    // The value of an engine nobody has configured, which makes this a check of the defaults.
    EXPECT_EQ(engine().framesPerClick(), 24000u);
    EXPECT_TRUE(py::eval("issubclass(rytmoclicker_pa.RytmoclickerPA, rytmoclicker_pa.RytmoclickerBase)", ns)
                    .cast<bool>());

    // pybind11 2.10's wording: List[int], List[float] and function.
    const std::vector<std::pair<std::string, std::string>> docs{
        {"RytmoclickerBase.setBPM", "setBPM(self: rytmoclicker_pa.RytmoclickerBase, arg0: int) -> None"},
        {"RytmoclickerBase.setClicks", "setClicks(self: rytmoclicker_pa.RytmoclickerBase, arg0: List[int]) -> None"},
        {"RytmoclickerBase.setDivision", "setDivision(self: rytmoclicker_pa.RytmoclickerBase, arg0: int) -> None"},
        {"RytmoclickerBase.assignFloatAudio",
         "assignFloatAudio(self: rytmoclicker_pa.RytmoclickerBase, arg0: int, arg1: List[float]) -> None"},
        {"RytmoclickerBase.setCallback",
         "setCallback(self: rytmoclicker_pa.RytmoclickerBase, arg0: function) -> None"},
        {"RytmoclickerPA.__init__", "__init__(self: rytmoclicker_pa.RytmoclickerPA) -> None"},
        {"RytmoclickerPA.initializeAudio", "initializeAudio(self: rytmoclicker_pa.RytmoclickerPA, arg0: bool) -> None"},
        {"RytmoclickerPA.destroyAudio", "destroyAudio(self: rytmoclicker_pa.RytmoclickerPA) -> None"},
        {"RytmoclickerPA.startMetronome", "startMetronome(self: rytmoclicker_pa.RytmoclickerPA) -> None"},
        {"RytmoclickerPA.stopMetronome", "stopMetronome(self: rytmoclicker_pa.RytmoclickerPA) -> None"},
    };
    for (const auto& [name, doc] : docs) {
        // pybind11 ends a generated signature with a newline. Exact equality therefore also shows
        // that no further help text follows it.
        EXPECT_EQ(py::eval("rytmoclicker_pa." + name + ".__doc__", ns).cast<std::string>(), doc + "\n") << name;
    }
    const std::string error = type_error_of("e.setBPM(120.0)");
    // The signature names the base class although e is the derived one, because setBPM is bound on
    // the base. The expected text stops at "Invoked with: ", since the representation of the
    // arguments varies from run to run.
    EXPECT_NE(error.find("setBPM(): incompatible function arguments. The following argument types are supported:\n"
                         "    1. (self: rytmoclicker_pa.RytmoclickerBase, arg0: int) -> None\n\nInvoked with: "),
              std::string::npos)
        << error;
}

// The reports take the interpreter lock on their own thread; a caller holding that lock while the
// engine stops, is destroyed or released must not wait forever for a report that waits for it.
TEST_F(PythonModule, StopDestroyAndReleaseWhileReportsWaitForTheLock) {
    // Each wait is relative to the hits so far. The 7th and 8th reports raise, yet the first wait
    // needs 10 hits, so it ends only if reporting outlives the exceptions. Odd runs destroy e
    // while it clicks; even runs drop a second running engine by its last reference and leave e
    // running into the next initializeAudio. A deadlock would show as a hang, not as a failed
    // check.
    py::exec(R"(
import gc
hits = []
def busy_until(n):
    # Holds the interpreter lock most of the time while reports pile up.
    while len(hits) < n:
        sum(range(2000))
def cb(position, strength):
    hits.append((position, strength))
    if len(hits) in (7, 8):
        raise RuntimeError("a failing callable must not end the reports")
for run in range(20):
    e.initializeAudio(False)
    e.setCallback(cb)
    e.assignFloatAudio(1, [0.5] * 64)
    e.setClicks([1, 0])
    e.setBPM(300)
    e.setDivision(16)
    e.startMetronome()
    busy_until(len(hits) + 10)
    e.stopMetronome()
    e.startMetronome()
    busy_until(len(hits) + 10)
    if run % 2:
        e.destroyAudio()
    else:
        other = rytmoclicker_pa.RytmoclickerPA()
        other.initializeAudio(False)
        other.setCallback(cb)
        other.startMetronome()
        busy_until(len(hits) + 5)
        del other
        gc.collect()
)",
             ns);
    EXPECT_GE(py::len(ns["hits"]), 20u * 25u);
}

TEST_F(PythonModule, TheCallableMayStopTheEngineFromItsOwnReport) {
    // The append follows stopMetronome, so an entry proves that the call returned on the reporting
    // thread; a stop that waited for that thread to finish would never get there. The sleep gives
    // up the interpreter lock so the report can run, and the deadline ends the wait after 5
    // seconds.
    py::exec(R"(
import time
stopped = []
def cb(position, strength):
    if not stopped:
        e.stopMetronome()
        stopped.append(position)
e.initializeAudio(False)
e.setCallback(cb)
e.startMetronome()
deadline = time.monotonic() + 5
while not stopped and time.monotonic() < deadline:
    time.sleep(0.001)
)",
             ns);
    EXPECT_EQ(py::len(ns["stopped"]), 1u);
    EXPECT_FALSE(engine().streamRunning());
}

}  // namespace
